# The scenarios of the virtual-machine test, one per line: the name (what
# vm_hidscenario runs; text after "@" only tells runs apart) and the list of
# simulated devices (QZR07_SIM_DEVICES) the scenario starts with.
QZR07_VM_SCENARIOS=(
    "open-cable kx860"
    "open-cable@unnumbered kx860:unnumbered"
    "open-receiver kx860-receiver"
    "open-receiver@unnumbered kx860-receiver:unnumbered"
    "cpi kx860"
    "load kx860"
    "pair kx860-receiver"
    "replug kx860"
    "quick-replug kx860"
    "resting-poller kx860"
    "firmware kx860"
    "kx810 kx810"
)
