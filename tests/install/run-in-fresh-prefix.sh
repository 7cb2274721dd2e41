#!/bin/sh
# Runs a Windows program under Wine in a prefix made for this run, then ends
# that prefix's server and removes it: the installer's tests start from a
# system nothing was installed in, and leave nothing behind.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/kalventra-installer-XXXXXX") || exit 1
export WINEPREFIX="$root/prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No menu entries: they would only hold the installed folder open.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
# The Wine that scripts/wine-env.sh chose, and its server.
wine=${KAL_WINE:-wine}
wineserver=wineserver
[ "${KAL_WIN_PRESET:-win32}" = win64 ] && wineserver=/usr/lib/wine/wineserver64
cleanup() {
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
"$wine" wineboot -i >/dev/null 2>&1
"$wine" "$@"
