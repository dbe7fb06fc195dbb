#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   ./test.sh          the normal build, in build/
#   ./test.sh --asan   the same tests under AddressSanitizer, in build-asan/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$root/tools/setup.sh"

install_missing_packages
build_dir="$root/build"
extra=()
if [[ "${1:-}" == "--asan" ]]; then
    build_dir="$root/build-asan"
    extra=(-DQZR07_ASAN=ON)
    export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
configure_and_build "$build_dir" "${extra[@]}"
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${QZR07_JOBS:-$(nproc)}"
