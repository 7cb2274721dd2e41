#!/usr/bin/env bash
# Peak resident memory of opening a table of 1,000,000 records of 20 bytes.
#   bash bench/paradox/run.sh     (after: cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bench/bin
[ -x "$bin/MakeTable" ] || { echo "Build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2; exit 1; }
table=$(mktemp --suffix=.db)
trap 'rm -f "$table"' EXIT
"$bin/MakeTable" "$table" 1000000
echo "table: $(stat -c %s "$table") bytes"
python3 - "$bin/PdxDump" "$table" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
out = subprocess.run([sys.argv[1], sys.argv[2], "--count"], check=True, capture_output=True, text=True).stdout
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(out.strip().splitlines()[-1])
print(f"open and read: {took:.2f} s, peak resident memory {peak:.1f} MB")
PY
