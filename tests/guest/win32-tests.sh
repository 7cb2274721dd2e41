#!/bin/sh
# The job of the emulated-machine lane, run in the guest from the checkout's
# root: the shipped 32-bit build's tests under the 32-bit Wine in a 64-bit
# prefix, as the product runs on 64-bit Windows (WoW64: "Program Files
# (x86)", Wow6432Node, SysWOW64); then the Linux launcher handing launches
# to the 32-bit Windows launcher that the 32-bit installer put there.
set -u
# The prefix lives on the guest's own disk, not on the shared checkout.
export KAL_WINEPREFIX=/root/kalventra-wine
. scripts/wine-env.sh
kal_wine_choose || exit 1
if [ "$KAL_WIN_PRESET" != win32 ]; then
  echo "guest: the 32-bit Wine does not run here; the lane tests nothing" >&2
  exit 1
fi
trap kal_wine_stop EXIT
kal_wine_start
if [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "guest: $WINEPREFIX is no 64-bit prefix (no SysWOW64)" >&2
  exit 1
fi
# A crash shows no dialog that nobody would ever close.
"$KAL_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
export KAL_WINDOWS_BINDIR="$PWD/build/win32/bin"
echo "guest: $(wine --version), $(uname -m), prefix $WINEPREFIX (64-bit)"

status=0
echo "=== test: win32 under the 32-bit Wine (guest)"
ctest --preset win32 || status=1
echo "=== test: the Linux launcher handing over to the 32-bit Windows launcher (guest)"
ctest --preset dev -R '^wine_handover_e2e_test$' || status=1
exit $status
