#!/usr/bin/env bash
# Runs a job in the test guest and prints what it prints:
#
#   run.sh IMAGE-FOLDER MINUTES JOB-SCRIPT
#
# The guest boots from the image made by image.sh; what it writes to its
# disk goes to a throwaway overlay, so the image stays as it was made. The
# checkout is shared at its own path, so build trees and their absolute
# paths work in the guest as on the host. The job runs from the checkout's
# root. Exit code: the job's; 1 when the guest ended without one (it
# crashed, or ran past MINUTES and was stopped).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: run.sh IMAGE-FOLDER MINUTES JOB-SCRIPT" >&2; exit 2; }
image=$1 minutes=$2 job=$3
checkout=$(cd "$(dirname "$0")/../.." && pwd)
command -v qemu-system-x86_64 >/dev/null ||
  { echo "guest: qemu-system-x86_64 is missing; install it with: apt-get install qemu-system-x86" >&2; exit 1; }
for file in vmlinuz initrd.img disk.img complete; do
  [ -f "$image/$file" ] || { echo "guest: $image holds no complete image (no $file); make one with tests/guest/image.sh" >&2; exit 1; }
done

control=$(mktemp -d "${TMPDIR:-/tmp}/kalventra-guest-XXXXXX")
trap 'rm -rf "$control"' EXIT
cp "$job" "$control/job"
printf '%s\n' "$checkout" >"$control/checkout"

# Software emulation, one host thread a processor. KVM only when asked
# (KAL_GUEST_ACCEL=kvm): on these machines /dev/kvm opens, but a guest
# started with it never prints a line. Without SMAP: qemu's emulation of it
# killed every 32-bit Wine process.
accel=(-accel tcg,thread=multi)
[ "${KAL_GUEST_ACCEL:-tcg}" = kvm ] && accel=(-accel kvm)
cpus=$(nproc)
[ "$cpus" -le 4 ] || cpus=4

status=0
timeout -k 30 "${minutes}m" qemu-system-x86_64 "${accel[@]}" -cpu max,smap=off -smp "$cpus" -m 8192 \
  -nodefaults -display none -no-reboot -serial stdio \
  -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
  -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=-1 init=/sbin/kal-guest-init" \
  -drive "file=$image/disk.img,format=raw,if=virtio,snapshot=on" \
  -virtfs "local,path=$control,mount_tag=control,security_model=none" \
  -virtfs "local,path=$checkout,mount_tag=checkout,security_model=none" \
  </dev/null || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "guest: the job did not end within $minutes minutes and was stopped; what it printed is above" >&2
  exit 1
fi
if [ ! -s "$control/exit-code" ]; then
  echo "guest: it ended (qemu's exit code $status) without the job's exit code; what it printed is above" >&2
  exit 1
fi
exit "$(cat "$control/exit-code")"
