#!/bin/sh
# Runs a 64-bit Windows test program under the 64-bit Wine as on a system
# without Wine's 32-bit part: in a mount namespace of its own, where Wine's
# 32-bit loader is an empty file. Needs root and unshare (CI has both);
# otherwise the test is skipped (exit 77).
loader=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null 2>&1 || [ ! -x "$wine64" ]; then
  echo "Skipped: hiding Wine's 32-bit part takes root, unshare and $wine64." >&2
  exit 77
fi
export KAL_WINE32_HIDDEN=1
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# shellcheck disable=SC2016
exec unshare -m sh -c '[ ! -e "$0" ] || mount --bind /dev/null "$0" || exit 1; exec "$@"' "$loader" "$wine64" "$@"
