#!/usr/bin/env bash
# Installs what is missing, builds the native launcher and opens the bundled
# example project with it. The demo suite program shows what it received.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh native
cmake --preset dev >/dev/null
cmake --build --preset dev --target Start_Kalventra SuiteHelper

record=build/dev/bin/received.txt
rm -f "$record"
build/dev/bin/Start_Kalventra "$PWD/examples/Harbour/DBID.BIN"
# The launcher does not wait for the program it starts.
for _ in $(seq 100); do
  [ -f "$record" ] && exit 0
  sleep 0.1
done
echo "The demo suite program did not report within 10 seconds." >&2
exit 1
