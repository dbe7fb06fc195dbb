#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the Debian packages that are
# missing (quietly, only when something is missing), then configures and
# builds into the given build folder: everything, or the program alone.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_missing_packages() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done <"$root/tools/debian-packages.txt"
    ((${#missing[@]} == 0)) && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# Configures the given build folder (further arguments go to CMake).
configure() {
    local build_dir="$1"
    shift
    local launcher=()
    # A compiler cache, where the machine has one, shared by every checkout of
    # the project (paths are taken relative to the checkout).
    if command -v ccache >/dev/null; then
        export CCACHE_BASEDIR="$root"
        # Debug information names the build folder; leave it out of the hash
        # so that another checkout reuses the objects.
        export CCACHE_NOHASHDIR=1
        # A precompiled header's object is cached with the header's content.
        export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        # On a miss, take the headers from the compiler's dependency file
        # instead of running the preprocessor once more: a fresh machine's
        # builds miss on every file.
        export CCACHE_DEPEND=1
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # Clang for a new build folder where it is installed (it compiles this
    # tree in about a third of GCC's time with the precompiled headers); a
    # folder configured before keeps its compiler.
    local compiler=()
    if [[ ! -f "$build_dir/CMakeCache.txt" && -z "${CXX:-}" ]] && command -v clang++ >/dev/null; then
        compiler=(-DCMAKE_CXX_COMPILER=clang++)
    fi
    # Ninja for a new build folder where it is installed: it schedules the
    # whole tree at once, where make recurses into every target, and costs
    # far less processor time around the compiles.
    local generator=()
    if [[ ! -f "$build_dir/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$root" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "${compiler[@]}" "${launcher[@]}" "$@" >/dev/null
}

# Configures and builds everything: the program, its tests and benchmarks.
configure_and_build() {
    configure "$@"
    cmake --build "$1" -j"${QZR07_JOBS:-$(nproc)}"
}

# Configures and builds the program alone, with what it starts and reads
# (the restart helper, the pictures, the translation file).
configure_and_build_program() {
    configure "$@"
    cmake --build "$1" -j"${QZR07_JOBS:-$(nproc)}" --target IronmantisQZR07Driver
}
