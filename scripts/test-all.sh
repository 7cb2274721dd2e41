#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test:
# natively, natively with sanitizers, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all

for preset in dev asan win32; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

# Wine first: the native tests also compare the Linux profile writer with
# the Windows one running under Wine.
. scripts/wine-env.sh
trap kal_wine_stop EXIT
wine_ready=1
kal_wine_start || wine_ready=0

for preset in dev asan; do
  echo "=== test: $preset"
  ctest --preset "$preset"
done

echo "=== test: win32 under Wine"
# The native results above stand; the Windows ones cannot be had here.
[ "$wine_ready" = 1 ] || { echo "FAILED: the Windows tests cannot run: Wine does not start (see above)" >&2; exit 1; }
ctest --preset win32
