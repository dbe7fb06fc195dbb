#!/bin/bash
# Runs in the virtual machine, as root in a chroot of the host's root: every
# scenario of scenarios.sh on the kernel's hidraw nodes of the uhid devices,
# then the window on the uhid QZR07, then a user without rights on the node.
# Results go to /vmresults; guest-done marks the end.
set -u
out=/vmresults
source "$out/params.sh"
here="$(dirname "$guest")"
source "$here/scenarios.sh"
export QT_QPA_PLATFORM=offscreen HOME=/tmp XDG_RUNTIME_DIR= DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null
checks="$out/checks.txt"
: > "$checks"
check() { echo "$1 $2" >> "$checks"; }
step() { echo "$(date +%s.%N | cut -c1-14) s: $*"; }

uhid_pid=
# Starts the uhid devices of a list; waits for their hidraw nodes.
start_devices() { # <list> <control file> <log>
    QZR07_SIM_DEVICES="$1" QZR07_SIM_CONTROL="$2" "$uhid" > "$3" 2>&1 &
    uhid_pid=$!
    for _ in $(seq 600); do
        grep -q '^ready' "$3" && ls /dev/hidraw* >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
stop_devices() {
    kill "$uhid_pid" 2>/dev/null
    wait "$uhid_pid" 2>/dev/null
    for _ in $(seq 100); do ls /dev/hidraw* >/dev/null 2>&1 || return 0; sleep 0.1; done
}

for entry in "${QZR07_VM_SCENARIOS[@]}"; do
    read -r name devices <<< "$entry"
    step "$name"
    app="/tmp/$name.app"
    mkdir -p "$app"
    if ! start_devices "$devices" "/tmp/$name.ctl" "$out/$name.uhid"; then
        echo 1 > "$out/$name.rc"; stop_devices; continue
    fi
    QZR07_HID=real QZR07_APP_DIR="$app" QZR07_HID_TRACE="$out/$name.trace" \
        timeout 120 "$runner" "${name%%@*}" "/tmp/$name.ctl" > "$out/$name.out" 2>&1
    echo $? > "$out/$name.rc"
    stop_devices
done

step window
# The window on the uhid QZR07: configuration 1 stored from the mouse first,
# so that the page fills without a question; -d writes the log.
win=/tmp/window.app
mkdir -p "$win/Language"
cp "$translations" "$win/Language/translate.json"
if start_devices kx860 /tmp/window.ctl "$out/window.uhid"; then
    QZR07_HID=real QZR07_APP_DIR="$win" timeout 120 "$runner" save /tmp/window.ctl > "$out/window-save.out" 2>&1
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

# A user without rights on the node (devtmpfs makes it root's, mode 0600):
# the mouse is seen and the open says what is missing, in the controller
# (warning 60) and in the window's log; with rights on the node, as the
# udev rule's uaccess gives them, it opens.
step rights
user=65534
as_user() { setpriv --reuid=$user --regid=$user --clear-groups -- "$@"; }
# The checkout may lie in a folder only its owner may enter (root's home in
# CI): the user may pass through its parents here, in the overlay only.
for path in "$build" "$here"; do
    while [[ "$path" != / && -n "$path" ]]; do chmod o+x "$path" 2>/dev/null; path="$(dirname "$path")"; done
done
if start_devices kx860 /tmp/rights.ctl "$out/rights.uhid"; then
    chmod 0666 /tmp/rights.ctl
    mkdir -p /tmp/user.app/Language && cp "$translations" /tmp/user.app/Language/translate.json
    chown -R $user:$user /tmp/user.app
    node="$(ls /dev/hidraw* | head -1)"
    echo "$node: $(stat -c '%U %a' "$node")" > "$out/rights.out"
    QZR07_HID=real QZR07_APP_DIR=/tmp/user.app as_user timeout 120 "$runner" no-rights /tmp/rights.ctl \
        >> "$out/rights.out" 2>&1
    if [[ $? == 0 ]]; then check no-rights "ok, warning 60"; else check no-rights "failed: $(tail -1 "$out/rights.out")"; fi
    QZR07_HID=real QZR07_APP_DIR=/tmp/user.app as_user "$program" -d > "$out/rights-window.out" 2>&1 &
    window_pid=$!
    said=
    for _ in $(seq 900); do
        if grep -qs "Warning: Cannot open the mouse 3f7c:4130: .* rights on /dev/hidraw.*70-ironmantis-qzr07.rules" /tmp/user.app/Log/*.txt; then
            said=yes; break
        fi
        sleep 0.1
    done
    kill $window_pid 2>/dev/null; wait $window_pid 2>/dev/null
    cat /tmp/user.app/Log/*.txt > "$out/rights-window-log.txt" 2>/dev/null
    if [[ -n "$said" ]]; then check no-rights-window "ok, the log says what to do"; else check no-rights-window "failed: nothing said"; fi
    chown $user /dev/hidraw*
    QZR07_HID=real QZR07_APP_DIR=/tmp/user.app as_user timeout 120 "$runner" open-cable /tmp/rights.ctl \
        > "$out/rights-granted.out" 2>&1
    if [[ $? == 0 ]]; then check with-rights "ok, opened"; else check with-rights "failed: $(tail -1 "$out/rights-granted.out")"; fi
else
    check no-rights "failed: no uhid device"
fi
stop_devices
step done
touch "$out/guest-done"
