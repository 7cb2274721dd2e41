#!/usr/bin/env bash
# Times a whole launch of the example project (launcher start to launcher
# exit, the demo suite program started) against the floor: a program that
# only starts the same suite program with the same arguments.
#   bash bench/launch/run.sh            (after: cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bench/bin
project=$PWD/examples/Harbour
[ -x "$bin/Start_Kalventra" ] && [ -x "$bin/MinimalStarter" ] || {
  echo "Build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
}
# The suite program's output is not what is timed.
hyperfine --warmup 20 --runs 300 -N --export-markdown /tmp/kalventra-launch.md \
  -n launcher "$bin/Start_Kalventra $project" \
  -n floor "$bin/MinimalStarter $PWD/$bin/SuiteHelper $PWD/$bin /OPEN=$project" >/dev/null
cat /tmp/kalventra-launch.md
