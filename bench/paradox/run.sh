#!/usr/bin/env bash
# The Paradox reader's two goals, with every field of every record converted:
#  1. a table of 1,000,000 records of 20 bytes: peak resident memory of reading it and of PdxDump
#     --sqlite writing it into a SQLite database (goal: below 100 MB each);
#  2. a table of 200,000 records (Long, Number, Alpha, Timestamp) written by pxlib:
#     the reader against pxlib doing the same work, and against reading the file's bytes once;
#     PdxDump --sqlite writing it into a new SQLite database (goal: within 2x of PdxDump's own JSON
#     dump of it, and faster than pxlib reading it);
#  3. a table of 100,000 records with memos, binary blobs and BCD, and its blob file, written by
#     pxlib: every value read, blobs included, and PdxDump's whole output, against pxlib.
#   bash bench/paradox/run.sh     (after: cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/bench/bin
[ -x "$bin/MakeTable" ] && [ -x "$bin/PdxReadBench" ] && [ -x "$bin/PdxDump" ] ||
  { echo "Build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/MakeTable" "$work/million.db" 1000000
echo "1,000,000 records of 20 bytes: $(stat -c %s "$work/million.db") bytes"
python3 - "$bin/PdxReadBench" "$work/million.db" <<'PY'
import resource, subprocess, sys
out = subprocess.run([sys.argv[1], sys.argv[2], "1"], check=True, capture_output=True, text=True).stdout
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(out.strip())
print(f"peak resident memory {peak:.1f} MB (goal: below 100 MB)")
PY
python3 - "$bin/PdxDump" "$work/million.db" "$work/million.sqlite" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run([sys.argv[1], "--sqlite", sys.argv[3], sys.argv[2]], check=True)
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"PdxDump --sqlite of it: {took * 1000:.0f} ms, peak resident memory {peak:.1f} MB (goal: below 100 MB)")
PY

if [ -x "$bin/PxlibBench" ]; then
  "$bin/PxlibBench" write "$work/px200k.db" 200000
  echo "200,000 records written by pxlib: $(stat -c %s "$work/px200k.db") bytes"
  "$bin/PdxReadBench" "$work/px200k.db" 7 --floor
  "$bin/PdxReadBench" "$work/px200k.db" 7 --by-hand
  "$bin/PdxReadBench" "$work/px200k.db" 7
  "$bin/PxlibBench" read "$work/px200k.db" 7
  "$bin/PdxReadBench" "$work/px200k.db" 7 --json
  "$bin/PdxReadBench" "$work/px200k.db" 7 --sqlite

  "$bin/PxlibBench" write-memos "$work/memos.db" 100000
  echo "100,000 records with memos written by pxlib: $(stat -c %s "$work/memos.db") + $(stat -c %s "$work/memos.mb") bytes"
  "$bin/PdxReadBench" "$work/memos.db" 7 --blobs
  "$bin/PdxReadBench" "$work/memos.db" 7 --dump
  "$bin/PxlibBench" read-memos "$work/memos.db" 7
else
  echo "pxlib is not installed: no comparison (apt-get install pxlib-dev, then rebuild the bench preset)"
fi
