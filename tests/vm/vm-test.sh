#!/usr/bin/env bash
# The hidraw path against a real kernel. Boots Debian's kernel under QEMU's
# software emulation (no kvm is needed) with a small initramfs, this
# machine's root read-only over 9p under a tmpfs overlay and a writable share
# for the results; in the guest (guest.sh) the simulated devices are the
# kernel's HID devices through uhid (qzr07-sim-uhid) and every scenario runs
# on QZR07_HID=real. The same scenarios run here on the simulated bus, and
# each pair of HID traces must be equal line by line (time stamps aside).
#
#   vm-test.sh <build dir> <qzr07-sim-uhid> <vm_hidscenario> <program> <translate.json>
#
# The kernel package (linux-image-amd64's current dependency) is fetched with
# apt-get download into a cache folder ($QZR07_VM_CACHE, default
# ~/.cache/qzr07-vm, else <build dir>/vm-cache) and unpacked there, never
# installed; only the kernel and the modules the guest loads are kept. Without QEMU,
# busybox or the kernel package the test fails and says what is missing.
set -uo pipefail
build="$1" uhid="$2" runner="$3" program="$4" translations="$5"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in qemu-system-x86_64 busybox apt-get dpkg timeout; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/debian-packages.txt lists its package)"
done
busybox_bin="$(command -v busybox)"
ldd "$busybox_bin" >/dev/null 2>&1 &&
    fail "$busybox_bin is not the static busybox (package busybox-static)"

# ---- the kernel, from the package cache: outside the checkout, so that
# every checkout and build folder of this user shares one download
cache="${QZR07_VM_CACHE:-}"
if [[ -z "$cache" ]]; then
    cache="$build/vm-cache"
    [[ -n "${HOME:-}" ]] && mkdir -p "$HOME/.cache/qzr07-vm" 2>/dev/null &&
        [[ -w "$HOME/.cache/qzr07-vm" ]] && cache="$HOME/.cache/qzr07-vm"
fi
mkdir -p "$cache" || fail "cannot make the cache folder $cache"
# One download and unpacking at a time (other checkouts may run this test too).
exec 9>"$cache/.lock" && flock -w 600 9 || fail "the cache folder $cache stays locked"
modules="virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci 9pnet 9pnet_virtio netfs fscache 9p overlay hid uhid hid-generic"
kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ {print $2; exit}'
}
# The package lists may be missing or older than the archive: read anew
# once (as root; CI runs as root) before giving up.
refresh_lists() { [[ $(id -u) == 0 ]] && apt-get update -qq >/dev/null 2>&1; }
pkg="$(kernel_package)"
[[ -n "$pkg" ]] || pkg="$(ls "$cache" 2>/dev/null | grep '^linux-image-.*-amd64$' | tail -1)"
[[ -n "$pkg" ]] || { refresh_lists && pkg="$(kernel_package)"; }
[[ -n "$pkg" ]] || fail "no kernel package known (apt-get update, then linux-image-amd64's dependency)"
kdir="$cache/$pkg"
download() { (cd "$cache" && rm -f "${pkg}"_*.deb && apt-get download -q "$pkg" >/dev/null 2>&1); }
if [[ ! -d "$kdir/boot" ]]; then
    download || { refresh_lists && download; } || fail "apt-get download $pkg failed"
    kver="${pkg#linux-image-}"
    # Only what the machine boots is kept: the kernel and the modules of the list.
    rm -rf "$kdir.part" "$kdir.new" && dpkg -x "$cache/${pkg}"_*.deb "$kdir.part" ||
        fail "dpkg -x of $pkg failed"
    mkdir -p "$kdir.new/boot" "$kdir.new/lib/modules/$kver"
    cp "$kdir.part/boot/vmlinuz-$kver" "$kdir.new/boot/" || fail "$pkg has no vmlinuz-$kver"
    for m in $modules; do
        find "$kdir.part/lib/modules/$kver" \( -name "$m.ko" -o -name "${m//-/_}.ko" \) \
            -exec cp {} "$kdir.new/lib/modules/$kver/" \;
    done
    rm -rf "$kdir.part" "$cache/${pkg}"_*.deb && mv "$kdir.new" "$kdir" || fail "cannot keep $pkg"
fi
kver="${pkg#linux-image-}"
bzimage="$kdir/boot/vmlinuz-$kver"
[[ -f "$bzimage" ]] || fail "$bzimage is missing"
# The unpacked vmlinux boots through PVH, seconds sooner than the bzImage.
vmlinux="$kdir/vmlinux"
if [[ ! -f "$vmlinux" ]]; then
    offset="$(grep -abo -m1 $'\xfd7zXZ\x00' "$bzimage" | head -1 | cut -d: -f1)"
    if [[ -n "$offset" ]]; then
        tail -c +$((offset + 1)) "$bzimage" | xz -dc 2>/dev/null > "$vmlinux.part"
        if [[ "$(head -c 4 "$vmlinux.part" | od -An -tx1 | tr -d ' ')" == "7f454c46" ]]; then
            mv "$vmlinux.part" "$vmlinux"
        fi
        rm -f "$vmlinux.part"
    fi
fi
kernel="$bzimage"
[[ -f "$vmlinux" ]] && kernel="$vmlinux"
exec 9>&-

# ---- the initramfs: static busybox, the modules in load order, init
work="$(mktemp -d "$build/vm-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT
initrd="$work/initrd"
mkdir -p "$initrd"/{bin,dev,proc,sys,mnt/lower,mnt/rw,mnt/root,mnt/results,modules}
cp "$busybox_bin" "$initrd/bin/busybox"
for m in $modules; do
    ko="$(find "$kdir/lib/modules/$kver" -name "$m.ko" -o -name "${m//-/_}.ko" | head -1)"
    [[ -n "$ko" ]] || continue # built into this kernel
    cp "$ko" "$initrd/modules/$m.ko"
    echo "$m" >> "$initrd/modules/order"
done
cp "$here/init.sh" "$initrd/init"
chmod +x "$initrd/init" "$initrd/bin/busybox"
(cd "$initrd" && find . | "$busybox_bin" cpio -o -H newc 2>/dev/null) | gzip -1 > "$work/initrd.gz"

# ---- what the guest reads: the paths of this build
# The guest's scripts and scenario runner run from a checkout staged under
# the host's /tmp (not $TMPDIR: /tmp is where a checkout is most often
# hidden), so that every run checks that the guest sees the host's /tmp as
# it is; the uhid program and the window run from the build folder, wherever
# that lies.
stage="$(mktemp -d /tmp/qzr07-vm-checkout.XXXXXX)" || fail "cannot make a folder under /tmp"
trap 'rm -rf "$work" "$stage"' EXIT
mkdir -p "$stage/tests/vm" "$stage/build"
cp "$here/guest.sh" "$here/scenarios.sh" "$stage/tests/vm/" &&
    { ln -f "$runner" "$stage/build/vm_hidscenario" 2>/dev/null ||
        cp "$runner" "$stage/build/vm_hidscenario"; } || fail "cannot stage the guest's checkout in $stage"
# The guest's scratch space: a tmpfs over this empty folder, so that it hides
# no path of the host.
scratch="$work/scratch"
mkdir -p "$scratch"
results="$work/results"
mkdir -p "$results"
: > "$results/checks.txt"
cat > "$results/params.sh" <<PARAMS
build='$build'
uhid='$uhid'
runner='$stage/build/vm_hidscenario'
program='$program'
translations='$translations'
guest='$stage/tests/vm/guest.sh'
scratch='$scratch'
PARAMS

boot_start=$SECONDS
# One boot for every scenario; QEMU runs on one core, the simulated runs
# below beside it. QEMU ends 0 whatever happened inside: the verdict is in
# the shared folder.
timeout 400 qemu-system-x86_64 -machine pc -cpu max,-avx2 -smp 1 -m 1024 \
    -nographic -no-reboot -nic none -monitor none -serial "file:$results/console.txt" \
    -kernel "$kernel" -initrd "$work/initrd.gz" \
    -append "console=ttyS0 panic=-1 quiet loglevel=4" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$results,mount_tag=results,security_model=none" \
    > "$work/qemu.out" 2>&1 &
qemu=$!

source "$here/scenarios.sh"
sim="$work/sim"
mkdir -p "$sim"
while IFS='|' read -r run names; do
    devices="${run#* }" run="${run%% *}"
    mkdir -p "$sim/$run.app"
    # shellcheck disable=SC2086 # the names are one word each
    QZR07_HID=sim QZR07_SIM_DEVICES="$devices" QZR07_SIM_CONTROL="$sim/$run.ctl" \
        QZR07_APP_DIR="$sim/$run.app" QT_QPA_PLATFORM=offscreen \
        timeout $((120 * $(wc -w <<< "$names"))) "$runner" "$sim/$run.ctl" "$sim" $names \
        > "$sim/$run.out" 2>&1
done < <(vm_scenario_runs)

wait "$qemu"
qemu_status=$?
echo "the guest's run took $((SECONDS - boot_start)) s (QEMU status $qemu_status)"
# Kept for a look (the window's picture, the logs, the traces): build/vm-results.
rm -rf "$build/vm-results" && cp -r "$results" "$build/vm-results" && cp -r "$sim" "$build/vm-results/sim"
status=0
verdict() { echo "$1: $2"; [[ "$2" == ok* ]] || status=1; }
if [[ ! -f "$results/guest-done" ]]; then
    echo "--- checks:"; cat "$results/checks.txt"
    echo "--- QEMU ($qemu_status):"; cat "$work/qemu.out"
    echo "--- console:"; tail -40 "$results/console.txt"
    fail "the guest did not finish its scenarios"
fi
# Time stamps aside, and the pairing address, which the program draws from
# the time of day (the receiver's 0xA1 0x8F command).
strip() { sed -E 's/^[0-9]+ //; s/( out baa18f)[0-9a-f]{8}/\1xxxxxxxx/' "$1" 2>/dev/null; }
# A scenario passed where its runner says so.
passed() { grep -qx "scenario $1: passed" "$2" 2>/dev/null; }
said() { grep -m1 "^scenario $1: " "$2" 2>/dev/null || tail -3 "$2" 2>/dev/null; }
while IFS='|' read -r run names; do
    run="${run%% *}"
    for name in $names; do
        if ! passed "$name" "$sim/$run.out"; then
            verdict "$name" "failed on the simulated bus"; said "$name" "$sim/$run.out"; continue
        fi
        if ! passed "$name" "$results/$run.out"; then
            verdict "$name" "failed in the guest"; said "$name" "$results/$run.out"
            tail -5 "$results/$run.uhid" 2>/dev/null; continue
        fi
        if ! diff <(strip "$sim/$name.trace") <(strip "$results/$name.trace") > "$work/diff" ||
            [[ ! -s "$sim/$name.trace" ]]; then
            verdict "$name" "the HID traces differ (simulated bus <, hidraw >)"; head -20 "$work/diff"; continue
        fi
        verdict "$name" "ok, $(wc -l < "$sim/$name.trace") trace lines equal"
    done
done < <(vm_scenario_runs)
grep -q '^tmp-checkout ' "$results/checks.txt" || verdict tmp-checkout "failed: the guest did not check it"
while read -r name result; do
    verdict "$name" "$result"
done < "$results/checks.txt"
if (( status != 0 )); then
    echo "--- guest log:"; cat "$results/guest-log.txt" 2>/dev/null | tail -40
fi
exit $status
