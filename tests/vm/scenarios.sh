# The scenarios of the virtual-machine test, one per entry: the name (what
# vm_hidscenario runs; text after "@" only tells runs apart) and the list of
# simulated devices (QZR07_SIM_DEVICES) the scenario runs against.
#
# Entries in a row with the same device list are one run: the devices start
# once and one vm_hidscenario process runs the scenarios in the order
# listed, each with a controller of its own and a HID trace of its own,
# finding the devices as the scenario before left them (on the simulated bus
# the same, so the traces still compare). To add a scenario: write its case
# in run() of vm_hidscenario.cpp, then add its entry here, in the run of its
# device list (its trace becomes <name>.trace, compared like the others). A
# scenario that needs the devices as they start goes first in a run: an
# empty entry ("") ends the run before it. A scenario that leaves the
# devices changed for good (a firmware update) goes last in its run.
QZR07_VM_SCENARIOS=(
    "open-cable kx860"
    "cpi kx860"
    "load kx860"
    "replug kx860"
    "quick-replug kx860"
    "resting-poller kx860"
    "firmware kx860"
    "open-cable@unnumbered kx860:unnumbered"
    "open-receiver kx860-receiver"
    "pair kx860-receiver"
    "open-receiver@unnumbered kx860-receiver:unnumbered"
    "kx810 kx810"
    "stalled-open kx860:stalled"
    "lookalike lookalike"
)

# The runs, one line each: "<run> <devices>|<scenario> <scenario>...", the
# run numbered from 1 (its files are run<n>.*).
vm_scenario_runs() {
    local entry name devices previous="" names="" run=0
    for entry in "${QZR07_VM_SCENARIOS[@]}" ""; do
        read -r name devices <<< "$entry"
        if [[ -n "$names" && ( -z "$entry" || "$devices" != "$previous" ) ]]; then
            run=$((run + 1))
            echo "run$run $previous|$names"
            names=""
        fi
        [[ -z "$entry" ]] && continue
        previous="$devices"
        names="${names:+$names }$name"
    done
}
