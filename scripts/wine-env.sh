# Sourced by the scripts that run Windows programs: one Wine prefix for the
# project, one wineserver for the whole run, and an X display for dialogs.
export WINEPREFIX="${KAL_WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kalventra-wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# The Windows build is 32-bit. Where the kernel runs no 32-bit programs, the
# 32-bit Wine cannot start, and the Windows tests run on a 64-bit build of
# the same code (preset win64) under the 64-bit Wine instead. KAL_WINE and
# KAL_WIN_PRESET say which.
kal_wine_choose() {
  if wine --version >/dev/null 2>&1; then
    export KAL_WINE=wine KAL_WINESERVER=wineserver KAL_WIN_PRESET=win32
  elif [ -x /usr/lib/wine/wine64 ] && /usr/lib/wine/wine64 --version >/dev/null 2>&1; then
    export KAL_WINE=/usr/lib/wine/wine64 WINELOADER=/usr/lib/wine/wine64 KAL_WINESERVER=/usr/lib/wine/wineserver64
    export KAL_WIN_PRESET=win64
    echo "kal_wine_choose: this system runs no 32-bit programs; the Windows tests run on a 64-bit build under 64-bit Wine" >&2
  else
    echo "kal_wine_choose: no Wine runs here: $(wine --version 2>&1 | tail -n 1)" >&2
    return 1
  fi
}

# Call kal_wine_choose first.
kal_wine_start() {
  if [ -z "${DISPLAY:-}" ]; then
    # The first display number no X server holds.
    local number=90
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    KAL_XVFB_PID=$!
    export DISPLAY=":$number"
    # A minute at most: a busy machine can be slow to start it.
    for _ in $(seq 600); do
      [ -e "/tmp/.X11-unix/X$number" ] && break
      sleep 0.1
    done
  fi
  mkdir -p "$WINEPREFIX"
  # A persistent server first; it refuses to start when one already runs.
  kal_wineserver -p 2>/dev/null || true
  "$KAL_WINE" wineboot -i >/dev/null 2>&1 || true
  # Start the prefix's services now, so they do not hold a test's output open.
  "$KAL_WINE" cmd /c exit >/dev/null 2>&1 || true
}

# The server that belongs to the chosen Wine.
kal_wineserver() {
  "${KAL_WINESERVER:-wineserver}" "$@"
}

kal_wine_stop() {
  kal_wineserver -k 2>/dev/null || true
  [ -n "${KAL_XVFB_PID:-}" ] && kill "$KAL_XVFB_PID" 2>/dev/null || true
}
