#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test:
# natively, natively with sanitizers, the Windows build under this machine's
# Wine, what a release ships built twice and compared (scripts/test-release.sh),
# and the shipped 32-bit build in an emulated machine with the 32-bit
# Wine in a 64-bit prefix, as on 64-bit Windows (scripts/test-guest.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all

. scripts/wine-env.sh
kal_wine_choose
# The emulated machine's image is mostly downloads: made (or found) while
# the builds run. scripts/test-guest.sh then finds it.
mkdir -p build
guest_image_log=build/guest-image.log
tests/guest/image.sh >"$guest_image_log" 2>&1 &
guest_image_pid=$!
# So is the clean Debian system the package's test installs into.
package_root_log=build/package-root.log
tests/package/root.sh >"$package_root_log" 2>&1 &
package_root_pid=$!

# The win32 build also makes the installer (Kalventra-Launcher-<version>-setup.exe);
# its test runs with the other win32 tests, in a Wine prefix of its own.
for preset in dev asan win32; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

# Wine first: the native tests also compare the Linux profile writer with
# the Windows one running under Wine.
if [ "$KAL_WIN_PRESET" != win32 ]; then
  echo "=== build: $KAL_WIN_PRESET (the Windows code for the Wine that runs here)"
  cmake --preset "$KAL_WIN_PRESET" >/dev/null
  cmake --build --preset "$KAL_WIN_PRESET"
fi
export KAL_INI_HELPER="$PWD/build/$KAL_WIN_PRESET/bin/IniWriteHelper.exe"
# The Windows launcher's installer and the stand-in, for the hand-over to Wine.
export KAL_WINDOWS_BINDIR="$PWD/build/$KAL_WIN_PRESET/bin"
trap kal_wine_stop EXIT
kal_wine_start

for preset in dev asan; do
  echo "=== test: $preset"
  ctest --preset "$preset"
done

# The 64-bit twin is the quick lane where the 32-bit Wine does not run
# here; the 32-bit build's own tests run in the emulated machine below, and
# running them here as well would only repeat them.
if [ "$KAL_WIN_PRESET" != win32 ]; then
  echo "=== test: $KAL_WIN_PRESET under Wine"
  ctest --preset "$KAL_WIN_PRESET"
fi
# Where the 32-bit Wine runs, the 64-bit build still shows what it foresees
# of a 32-bit suite program on a system whose Wine has no 32-bit part (that
# part hidden for the test); where it does not run, the run above did.
if [ "$KAL_WIN_PRESET" = win32 ]; then
  echo "=== build and test: win64, a 32-bit program where Wine has no 32-bit part"
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 --target platform_test
  ctest --preset win64 -R '^platform_wine32_hidden_test$'
fi
kal_wine_stop
trap - EXIT

# Two builds of what a release ships, in folders of their own, compared.
KAL_DEPS_DONE=1 bash scripts/test-release.sh

status=0
wait "$package_root_pid" || status=$?
cat "$package_root_log"
[ "$status" -eq 0 ] || exit "$status"
KAL_DEPS_DONE=1 bash scripts/test-package.sh

wait "$guest_image_pid" || status=$?
cat "$guest_image_log"
[ "$status" -eq 0 ] || exit "$status"
KAL_DEPS_DONE=1 bash scripts/test-guest.sh
