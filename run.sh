#!/usr/bin/env bash
# Builds the program and starts it: on the attached mouse when there is one,
# else on a simulated mouse. Without a display it runs under a virtual X server
# and saves a screenshot of its window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$root/tools/setup.sh"

install_missing_packages
configure_and_build "$root/build"

app="$root/build/app/IronmantisQZR07Driver"
export QZR07_HID="${QZR07_HID:-auto}"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    exec "$app" "$@"
fi

shot="$root/screenshot.png"
echo "No display: running under a virtual X server; the screenshot goes to $shot"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" "${@:3}" &
    pid=$!
    sleep "${QZR07_SCREENSHOT_DELAY:-4}"
    import -window root -crop 960x640+0+0 +repage "$2" && echo "Screenshot saved: $2"
    wait $pid
' _ "$app" "$shot" "$@"
