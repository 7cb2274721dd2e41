#!/usr/bin/env bash
# One process snapshot, and a whole launch of the example project (the
# running-session guard included, no session running), against ps -e.
#   bash bench/process/run.sh     (after: cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bench/bin
[ -x "$bin/ProcessBench" ] || { echo "Build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "processes running: $(ps -e --no-headers | wc -l)"
hyperfine --warmup 10 --runs 100 -N --export-markdown "$out" \
  -n snapshot "$bin/ProcessBench" \
  -n launch "$bin/Start_Kalventra $PWD/examples/Harbour" \
  -n "ps -e" "ps -e" >/dev/null
cat "$out"
