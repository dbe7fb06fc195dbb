#!/bin/bash
# Runs in the virtual machine, as root in a chroot of the host's root: the
# scenarios of scenarios.sh on the kernel's hidraw nodes of the uhid devices,
# then the window on the uhid QZR07, then a user without rights on the node.
# Results go to /vmresults; guest-done marks the end.
set -u
out=/vmresults
source "$out/params.sh"
here="$(dirname "$guest")"
source "$here/scenarios.sh"
export QT_QPA_PLATFORM=offscreen HOME="$scratch" TMPDIR="$scratch" XDG_RUNTIME_DIR= DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null
checks="$out/checks.txt"
check() { echo "$1 $2" >> "$checks"; }
# vm-test.sh stages this script and the scenario runner in a checkout under
# the host's /tmp: their running here shows that the guest sees it.
if [[ "$guest" == /tmp/* && -x "$runner" ]]; then
    check tmp-checkout "ok, the guest runs its scripts and runner from $(dirname "$(dirname "$here")")"
else
    check tmp-checkout "failed: no runner at $runner, or $guest is not under /tmp"
fi
step() { echo "$(date +%s.%N | cut -c1-14) s: $*"; }

# Waits until the command succeeds, for at most the given seconds.
wait_for() { # <seconds> <command>...
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}
have_hidraw() { ls /dev/hidraw* >/dev/null 2>&1; }
no_hidraw() { ! have_hidraw; }
devices_ready() { grep -q '^ready' "$1" && have_hidraw; } # <uhid log>
uhid_pid=
# Starts the uhid devices of a list; waits for their hidraw nodes.
start_devices() { # <list> <control file> <log>
    QZR07_SIM_DEVICES="$1" QZR07_SIM_CONTROL="$2" "$uhid" > "$3" 2>&1 &
    uhid_pid=$!
    wait_for 60 devices_ready "$3"
}
stop_devices() {
    kill "$uhid_pid" 2>/dev/null
    wait "$uhid_pid" 2>/dev/null
    wait_for 10 no_hidraw
}

# Each run of scenarios.sh: its devices started once, its scenarios in one
# runner, each scenario's trace in $out/<name>.trace.
while IFS='|' read -r run names; do
    devices="${run#* }" run="${run%% *}"
    step "$run ($devices): $names"
    app="$scratch/$run.app"
    mkdir -p "$app"
    if start_devices "$devices" "$scratch/$run.ctl" "$out/$run.uhid"; then
        # shellcheck disable=SC2086 # the names are one word each
        QZR07_HID=real QZR07_APP_DIR="$app" timeout $((120 * $(wc -w <<< "$names"))) \
            "$runner" "$scratch/$run.ctl" "$out" $names > "$out/$run.out" 2>&1
    else
        echo "the uhid devices did not start" > "$out/$run.out"
    fi
    stop_devices
done <<< "$(vm_scenario_runs)" # (the guest's /dev has no /dev/fd for a "< <(...)")

step window
# The window on the uhid QZR07: configuration 1 stored from the mouse first,
# so that the page fills without a question; -d writes the log.
win="$scratch/window.app"
mkdir -p "$win/Language"
cp "$translations" "$win/Language/translate.json"
if start_devices kx860 "$scratch/window.ctl" "$out/window.uhid"; then
    QZR07_HID=real QZR07_APP_DIR="$win" timeout 120 "$runner" "$scratch/window.ctl" "$win" save \
        > "$out/window-save.out" 2>&1
    QZR07_HID=real QZR07_APP_DIR="$win" QZR07_SCREENSHOT="$out/window.png" \
        timeout 120 "$program" -d > "$out/window.out" 2>&1
    status=$?
    cat "$win"/Log/*.txt > "$out/window-log.txt" 2>/dev/null
    if [[ $status == 0 && -s "$out/window.png" ]] && grep -q "Window shown" "$out/window.out"; then
        check window "ok, the filled page was shown"
    else
        check window "failed: status $status, $(tail -3 "$out/window.out" | tr '\n' ' ')"
    fi
    if grep -q ": Info: HID collection .*usage ff00" "$out/window-log.txt"; then
        check log "ok, the HID collection lines are in the log with their text"
    else
        check log "failed: no HID collection line with its text in the log"
    fi
fi
stop_devices

# The window on a uhid QZR07 that takes the requests and answers none,
# twice. Let be: the cover says "Mouse not responding" while the open waits
# and after it gave up (never "No mouse found" again), and the open gives up
# within seconds (its result in the log); a close then ends the program at
# once. Closed while the open of the mouse plugged in after the window came
# up waits (the kernel holding a request 5 s): it ends within 3 s, the
# request interrupted.
step stalled-window
# Starts the window on the devices; its status goes to a file once it ended
# (a zombie would still answer kill -0).
start_window() { # <app dir> <output>
    rm -f "$scratch/window.pid" "$scratch/window.status"
    mkdir -p "$1/Language"
    cp "$translations" "$1/Language/translate.json"
    (
        QZR07_HID=real QZR07_APP_DIR="$1" QZR07_SCREENSHOT= "$program" -d > "$2" 2>&1 &
        echo $! > "$scratch/window.pid"
        wait $!
        echo $? > "$scratch/window.status"
    ) &
    keeper_pid=$!
    wait_for 10 test -s "$scratch/window.pid"
    window_pid="$(cat "$scratch/window.pid")"
}
# Ends the window with SIGTERM; the seconds it took in $closed_after.
close_window() {
    local closing=$SECONDS
    kill -TERM "$window_pid" 2>/dev/null
    wait_for 10 test -e "$scratch/window.status"
    closed_after=$((SECONDS - closing))
    kill -KILL "$window_pid" 2>/dev/null
    wait "$keeper_pid" 2>/dev/null
}
if start_devices kx860:stalled "$scratch/stalled.ctl" "$out/stalled-window.uhid"; then
    app="$scratch/stalled.app"
    start_window "$app" "$out/stalled-window.out"
    started=$SECONDS
    gave_up() { grep -qs "slot_OpenDeviceResult" "$app"/Log/*.txt; }
    if wait_for 60 gave_up; then
        gave_up_after=$((SECONDS - started))
        sleep 1 # the window takes the result
        last_cover="$(grep -hs "The cover says:" "$app"/Log/*.txt | tail -1)"
        close_window
        if [[ "$last_cover" == *"Mouse not responding"* ]] && ((closed_after < 10)); then
            check stalled-window "ok, gave up within ${gave_up_after} s of the start, the cover says Mouse not responding, closed in ${closed_after} s"
        else
            check stalled-window "failed: the cover's last words: ${last_cover:-none}; closed in ${closed_after} s"
        fi
    else
        close_window
        check stalled-window "failed: the open did not give up within 60 s"
    fi
    cat "$app"/Log/*.txt > "$out/stalled-window-log.txt" 2>/dev/null
    stop_devices

    # Closed while the open waits: the window is built first, on no device
    # (its cover asks for a mouse), then the silent mouse is plugged in, so
    # that the close meets the open's first request held by the kernel, on a
    # slow machine as on a fast one (a window still being built when the
    # open gave up would close nothing that waits).
    app="$scratch/stalled-close.app"
    start_window "$app" "$out/stalled-close.out"
    asks_for_mouse() { grep -qs "The cover says: No mouse found" "$app"/Log/*.txt; }
    # The open under way: the cover says a mouse was found, or that it does
    # not respond once the open has waited its second.
    open_waits() { grep -qs -E "The cover says: (Mouse found|Mouse not responding)" "$app"/Log/*.txt; }
    if wait_for 60 asks_for_mouse && start_devices kx860:stalled "$scratch/stalled.ctl" "$out/stalled-close.uhid" &&
        wait_for 60 open_waits; then
        if grep -qs "slot_OpenDeviceResult" "$app"/Log/*.txt; then
            close_window
            check stalled-close "failed: the open was over before the close"
        else
            close_window
            if ((closed_after < 3)) && [[ "$(cat "$scratch/window.status" 2>/dev/null)" == 0 ]]; then
                check stalled-close "ok, closed while the open waited, in ${closed_after} s, status 0"
            else
                check stalled-close "failed: closed in ${closed_after} s, status $(cat "$scratch/window.status" 2>/dev/null)"
            fi
        fi
    else
        close_window
        check stalled-close "failed: the cover never said that the mouse plugged in is being opened"
    fi
    cat "$app"/Log/*.txt > "$out/stalled-close-log.txt" 2>/dev/null
else
    check stalled-window "failed: no uhid device"
fi
stop_devices

# A user without rights on the node (devtmpfs makes it root's, mode 0600):
# the mouse is seen and the open says what is missing, in the controller
# (warning 60) and in the window's log; with rights on the node, as the
# udev rule's uaccess gives them, it opens.
step rights
user=65534
as_user() { setpriv --reuid=$user --regid=$user --clear-groups -- "$@"; }
# The checkout may lie in a folder only its owner may enter (root's home in
# CI): the user may pass through its parents here, in the overlay only.
for path in "$build" "$here" "$(dirname "$runner")" "$(dirname "$program")" "$scratch"; do
    while [[ "$path" != / && -n "$path" ]]; do chmod o+x "$path" 2>/dev/null; path="$(dirname "$path")"; done
done
user_app="$scratch/user.app"
rights_ctl="$scratch/rights.ctl"
if start_devices kx860 "$rights_ctl" "$out/rights.uhid"; then
    chmod 0666 "$rights_ctl"
    mkdir -p "$user_app/Language" && cp "$translations" "$user_app/Language/translate.json"
    chown -R $user:$user "$user_app"
    node="$(ls /dev/hidraw* | head -1)"
    echo "$node: $(stat -c '%U %a' "$node")" > "$out/rights.out"
    QZR07_HID=real QZR07_APP_DIR="$user_app" as_user timeout 120 "$runner" "$rights_ctl" "$user_app" \
        no-rights >> "$out/rights.out" 2>&1
    if [[ $? == 0 ]]; then check no-rights "ok, warning 60"; else check no-rights "failed: $(tail -1 "$out/rights.out")"; fi
    QZR07_HID=real QZR07_APP_DIR="$user_app" as_user "$program" -d > "$out/rights-window.out" 2>&1 &
    window_pid=$!
    said=
    told_rights() {
        grep -qs "Warning: Cannot open the mouse 3f7c:4130: .* rights on /dev/hidraw.*70-ironmantis-qzr07.rules" \
            "$user_app"/Log/*.txt
    }
    wait_for 90 told_rights && said=yes
    kill $window_pid 2>/dev/null; wait $window_pid 2>/dev/null
    cat "$user_app"/Log/*.txt > "$out/rights-window-log.txt" 2>/dev/null
    if [[ -n "$said" ]]; then check no-rights-window "ok, the log says what to do"; else check no-rights-window "failed: nothing said"; fi
    chown $user /dev/hidraw*
    QZR07_HID=real QZR07_APP_DIR="$user_app" as_user timeout 120 "$runner" "$rights_ctl" "$user_app" \
        open-cable > "$out/rights-granted.out" 2>&1
    if [[ $? == 0 ]]; then check with-rights "ok, opened"; else check with-rights "failed: $(tail -1 "$out/rights-granted.out")"; fi
else
    check no-rights "failed: no uhid device"
fi
stop_devices
step done
touch "$out/guest-done"
