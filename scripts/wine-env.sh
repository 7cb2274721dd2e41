# Sourced by the scripts that run Windows programs: one Wine prefix for the
# project, one wineserver for the whole run, and an X display for dialogs.
export WINEPREFIX="${KAL_WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kalventra-wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

kal_wine_start() {
  # The Windows build is 32-bit, and so is the Wine that runs it: a kernel
  # without 32-bit support (or with it turned off) refuses every program of
  # it, and each Windows test would fail for a reason it cannot tell.
  if ! wine --version >/dev/null 2>&1; then
    echo "kal_wine_start: Wine cannot run here: $(wine --version 2>&1 | tail -n 1)" >&2
    echo "kal_wine_start: the Windows build's tests need a kernel that runs 32-bit programs" >&2
    return 1
  fi
  if [ -z "${DISPLAY:-}" ]; then
    # The first display number no X server holds.
    local number=90
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    KAL_XVFB_PID=$!
    export DISPLAY=":$number"
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$number" ] && break
      sleep 0.1
    done
  fi
  mkdir -p "$WINEPREFIX"
  # A persistent server first; it refuses to start when one already runs.
  wineserver -p 2>/dev/null || true
  wineboot -i >/dev/null 2>&1 || true
  # Start the prefix's services now, so they do not hold a test's output open.
  wine cmd /c exit >/dev/null 2>&1 || true
}

kal_wine_stop() {
  wineserver -k 2>/dev/null || true
  [ -n "${KAL_XVFB_PID:-}" ] && kill "$KAL_XVFB_PID" 2>/dev/null || true
}
