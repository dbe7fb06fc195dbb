#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   ./test.sh          the normal build, in build/
#   ./test.sh --asan   the same tests under AddressSanitizer, in build-asan/
#   ./test.sh --tsan   the same tests under ThreadSanitizer, in build-tsan/
# and, after any of these, --build-only to build without running the tests
# (.ci/run builds the next build folder beside a test run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$root/tools/setup.sh"

build_dir="$root/build"
extra=()
run_tests=yes
for arg in "$@"; do
    case "$arg" in
    --asan)
        build_dir="$root/build-asan"
        extra=(-DQZR07_ASAN=ON)
        export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        ;;
    --tsan)
        build_dir="$root/build-tsan"
        extra=(-DQZR07_TSAN=ON)
        # Any report fails its test; tools/tsan.supp says why each of its lines
        # is there (Qt's own internals only).
        export TSAN_OPTIONS="suppressions=$root/tools/tsan.supp:halt_on_error=1:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1"
        ;;
    --build-only) run_tests= ;;
    *)
        echo "usage: ./test.sh [--asan | --tsan] [--build-only]" >&2
        exit 2
        ;;
    esac
done
install_missing_packages
configure_and_build "$build_dir" "${extra[@]}"
[[ -n "$run_tests" ]] || exit 0
cd "$build_dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${QZR07_JOBS:-$(nproc)}"
