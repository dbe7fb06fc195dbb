#!/bin/busybox sh
# The init of the virtual machine's initramfs: the modules in load order,
# the host's root read-only over 9p under a tmpfs overlay, the writable
# results share, the guest's scratch space, then the guest script in a
# chroot. It powers the machine off whatever happened (QEMU then ends).
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for m in $(cat /modules/order); do
    insmod /modules/$m.ko || echo "init: insmod $m failed"
done
end() {
    echo "init: $*"
    sync
    poweroff -f
}
# Large messages, and the page cache for the read-only root (nothing there
# changes while the guest runs): the libraries load in a fraction of the time.
mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /mnt/lower ||
    end "no host root"
mount -t tmpfs -o size=512m tmpfs /mnt/rw || end "no tmpfs"
mkdir -p /mnt/rw/upper /mnt/rw/work
mount -t overlay overlay -o lowerdir=/mnt/lower,upperdir=/mnt/rw/upper,workdir=/mnt/rw/work /mnt/root ||
    end "no overlay"
mkdir -p /mnt/root/vmresults
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 results /mnt/root/vmresults || end "no results share"
mount -t proc proc /mnt/root/proc
mount -t sysfs sysfs /mnt/root/sys
mount -t devtmpfs devtmpfs /mnt/root/dev
. /mnt/root/vmresults/params.sh
# The guest's scratch space is a fresh tmpfs over the empty folder the host
# made for it: every other host path, /tmp and the host's temporary folder
# included, stays as the host has it (a checkout or build folder may lie
# anywhere).
mount -t tmpfs -o mode=1777 tmpfs "/mnt/root$scratch" || end "no scratch space at $scratch"
[ -f "/mnt/root$guest" ] ||
    echo "tmp-checkout failed: the guest does not see $guest" >> /mnt/root/vmresults/checks.txt
chroot /mnt/root /bin/bash "$guest" > /mnt/root/vmresults/guest-log.txt 2>&1
echo "init: guest script ended with $?"
umount /mnt/root/vmresults
end "done"
