#!/usr/bin/env bash
# Builds the program (not its tests) and starts it: on the attached mouse
# when there is one, else on a simulated mouse. With a display it runs until
# the user quits it.
# Without one it runs under a virtual X server, saves a screenshot of its
# window once the mouse is open and its main page filled, then ends by
# itself (nobody can close a window there); its exit status is the
# program's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$root/tools/setup.sh"

install_missing_packages
configure_and_build_program "$root/build"

app="$root/build/app/IronmantisQZR07Driver"
export QZR07_HID="${QZR07_HID:-auto}"
# A simulated mouse keeps its memory from one start to the next, and takes
# commands (plug, unplug, pair...) appended to the control file; see the
# simulated devices of docs/simulator.md.
appdir="${QZR07_APP_DIR:-$root/build/app}"
export QZR07_SIM_STATE="${QZR07_SIM_STATE:-$appdir/SimDevices.json}"
export QZR07_SIM_CONTROL="${QZR07_SIM_CONTROL:-$appdir/SimControl.txt}"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$app" "$@"
fi

shot="$root/screenshot.png"
echo "No display: running under a virtual X server until the mouse is shown; the screenshot goes to $shot"
# The program saves the picture and quits (or gives up after 30 s).
rm -f "$shot"
QZR07_SCREENSHOT="$shot" exec xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"
