#!/usr/bin/env bash
# Makes the disk image of the test guest, or finds the one made before:
# a Debian amd64 system from this machine's own Debian mirror, with the
# 32-bit Wine beside the 64-bit one, so that the 32-bit product runs as on
# 64-bit Windows even where this machine runs no 32-bit programs.
#
#   image.sh        prints the folder that holds disk.img, vmlinuz and initrd.img
#
# The folder sits in a cache outside the checkout, named by a hash of what
# builds it (this script, the mirror, the release), so a change to any of
# them makes a new image and an unchanged machine reuses the old one. An
# image is built in a folder of its own and renamed into place only when it
# is complete: a run that fails or is killed leaves nothing a later run
# would take for good.
set -euo pipefail

cache=${KAL_GUEST_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kalventra-guest}
# Space the build needs at most: the system folder and its disk image side by side.
needed_mib=9000

fail() {
  echo "guest image: $*" >&2
  exit 1
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

for tool in debootstrap mkfs.ext4 sha256sum flock; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || [ -x "/sbin/$tool" ] ||
    fail "$tool is missing; install it with: apt-get install debootstrap e2fsprogs coreutils util-linux"
done
export PATH="$PATH:/usr/sbin:/sbin"

# This machine's release and the Debian archive its apt reads.
scripts=$(dirname "${BASH_SOURCE[0]}")/../../scripts
. "$scripts/debian-archive.sh"
. "$scripts/cache-dir.sh"
kal_debian_archive || fail "cannot tell which Debian archive to use"
release=$kal_release sources=$kal_sources mirror=$kal_mirror

key=$(kal_cache_key "${BASH_SOURCE[0]}" "$scripts/debian-archive.sh" -- "$release" "$sources") ||
  fail "cannot tell which image this checkout makes"
kal_cache_sudo=$sudo
mounted=""
kal_cache_on_failure() {
  [ -z "$mounted" ] || $sudo umount -l "$root/proc" 2>/dev/null
}
# One build at a time; a second run waits for it and then takes its image.
kal_cache_open "$cache" "$release-$key" && { echo "$kal_cache_made"; exit 0; }
[ $? -eq 1 ] || fail "cannot keep images in $cache (set KAL_GUEST_CACHE to a folder of yours)"
image=$kal_cache_made
work=$kal_cache_work
root="$work/root"

free_mib=$(df -Pm "$cache" | awk 'NR == 2 { print $4 }')
[ "$free_mib" -ge "$needed_mib" ] ||
  fail "building the guest image needs about $needed_mib MiB free in $cache; there are $free_mib MiB (free some, or set KAL_GUEST_CACHE to a folder with room)"

echo "guest image: building $image from $mirror ($release); this takes a while, once" >&2
# The guest's packages: its kernel, both Wines with an X server for their
# windows, CTest, and what the Linux side of the hand-over tests uses.
packages=(linux-image-amd64 initramfs-tools kmod procps cmake
  wine wine32:i386 wine64 xvfb xauth x11-utils xdotool
  xdg-utils shared-mime-info desktop-file-utils libglib2.0-bin)

$sudo debootstrap --arch=amd64 --variant=minbase "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 15 "$work/debootstrap.log" >&2
  fail "debootstrap could not make the system from $mirror (above: its last words; all of them in $cache/last-failure.log); check that this machine reaches its Debian archive (apt-get update)"
}

# Only the initramfs modules the guest boots with: a short list builds in
# seconds where "most" takes minutes.
$sudo mkdir -p "$root/etc/initramfs-tools/conf.d"
echo "MODULES=list" | $sudo tee "$root/etc/initramfs-tools/conf.d/kal-guest" >/dev/null
$sudo tee "$root/etc/initramfs-tools/modules" >/dev/null <<'EOF'
virtio_pci
virtio_blk
virtio_console
ext4
9p
9pnet_virtio
EOF
printf '%s\n' "$sources" | $sudo tee "$root/etc/apt/sources.list" >/dev/null
# Nothing is started while packages are installed.
printf '#!/bin/sh\nexit 101\n' | $sudo tee "$root/usr/sbin/policy-rc.d" >/dev/null
$sudo chmod 755 "$root/usr/sbin/policy-rc.d"

$sudo mount -t proc proc "$root/proc"
mounted=yes
in_root() { $sudo env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"; }
{
  in_root dpkg --add-architecture i386 &&
    in_root apt-get update -q &&
    in_root apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-confold \
      -o Dpkg::Options::=--force-confdef "${packages[@]}" &&
    in_root apt-get clean
} >"$work/packages.log" 2>&1 || {
  tail -n 15 "$work/packages.log" >&2
  fail "the guest's packages could not be installed (above: apt's last words; all of them in $cache/last-failure.log); check that this machine reaches its Debian archive"
}
$sudo umount "$root/proc"
mounted=""
$sudo rm -f "$root/usr/sbin/policy-rc.d"

# The guest's first process: mounts what programs need, the job's folders
# from the host, runs the job and powers off.
$sudo tee "$root/sbin/kal-guest-init" >/dev/null <<'EOF'
#!/bin/sh
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
# The initramfs leaves some of these mounted already.
mounted() { mountpoint -q "$1"; }
mounted /proc || mount -t proc proc /proc
mounted /sys || mount -t sysfs sysfs /sys
mounted /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mounted /dev/pts || mount -t devpts devpts /dev/pts
mounted /dev/shm || mount -t tmpfs tmpfs /dev/shm
mounted /run || mount -t tmpfs tmpfs /run
mount -t tmpfs -o mode=1777 tmpfs /tmp
hostname kalventra-guest
# The host's control folder: where the checkout is, the job, and where its
# exit code goes.
mkdir -p /kal/control
mount -t 9p -o trans=virtio,version=9p2000.L control /kal/control
checkout=$(cat /kal/control/checkout)
mkdir -p "$checkout"
# A loose cache: without one, large files reached Wine as zeros.
mount -t 9p -o trans=virtio,version=9p2000.L,cache=loose,msize=262144 checkout "$checkout"
cd "$checkout" && sh /kal/control/job </dev/null >/dev/console 2>&1
echo $? >/kal/control/exit-code
sync
umount /kal/control "$checkout" 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 60
EOF
$sudo chmod 755 "$root/sbin/kal-guest-init"

# A disk image made from the folder, without mounting anything, and the
# kernel and initramfs to boot it with.
$sudo cp "$(ls "$root"/boot/vmlinuz-* | tail -n 1)" "$work/vmlinuz"
$sudo cp "$(ls "$root"/boot/initrd.img-* | tail -n 1)" "$work/initrd.img"
$sudo mkfs.ext4 -q -L kal-guest -d "$root" "$work/disk.img" 8G >"$work/mkfs.log" 2>&1 || {
  tail -n 5 "$work/mkfs.log" >&2
  fail "mkfs.ext4 could not make the disk image"
}
$sudo rm -rf --one-file-system "$root"
$sudo chown -R "$(id -u):$(id -g)" "$work"
# Into place; older images of this machine are of no further use.
kal_cache_close
