#!/usr/bin/env bash
# The shipped 32-bit product's tests in an emulated machine: a Debian guest
# with the 32-bit Wine, for machines that run no 32-bit programs
# themselves. Installs what is missing (not where KAL_DEPS_DONE=1 says
# scripts/test-all.sh did), builds what the guest runs (the win32 build,
# and the native launcher for the hand-over), makes or reuses the guest
# image and runs the lane's tests in it.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KAL_DEPS_DONE:-}" = 1 ] || scripts/install-deps.sh all
for preset in dev win32; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
echo "=== guest image"
image=$(tests/guest/image.sh)
echo "guest image: $image"
echo "=== test: win32 in the emulated machine"
# Generous: a busy machine without KVM emulates every instruction.
exec tests/guest/run.sh "$image" "${KAL_GUEST_MINUTES:-50}" tests/guest/win32-tests.sh
