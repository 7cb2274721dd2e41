#!/usr/bin/env bash
# The Paradox reader's and PdxDump's goals, with every field of every record converted:
#  1. a table of 1,000,000 records of 20 bytes: peak resident memory of the launcher's reader
#     keeping it (goal: below 100 MB); a table of 5,000,000 such records: peak resident memory of
#     PdxDump's CSV, JSON, --sql and --sqlite of it (goal: below 50 MB each, whatever the size);
#  2. a table of 200,000 records (Long, Number, Alpha, Timestamp, Date) written by pxlib:
#     the reader against pxlib doing the same work, and against reading the file's bytes once;
#     PdxDump's JSON and CSV against pxlib reading the table and printing the same (goal: 10
#     times faster); PdxDump --sqlite writing it into a new SQLite database (goal: within 1.5
#     times PdxDump's own JSON dump of it), and SQLite alone making that database from values made
#     before (the least --sqlite can take);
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
rm -f "$work/million.db"
"$bin/MakeTable" "$work/five.db" 5000000
echo "5,000,000 records of 20 bytes: $(stat -c %s "$work/five.db") bytes"
for output in csv json sql sqlite; do
  python3 - "$bin/PdxDump" "$work/five.db" "$work/five.sqlite" "$output" <<'PY'
import os, resource, subprocess, sys, time
dump, table, database, output = sys.argv[1:]
arguments = {"csv": [], "json": ["--json"], "sql": ["--sql"], "sqlite": ["--sqlite", database]}[output]
if os.path.exists(database):
    os.remove(database)
start = time.monotonic()
with open(os.devnull, "wb") as nowhere:
    subprocess.run([dump, *arguments, table], check=True, stdout=nowhere)
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"PdxDump {' '.join(arguments[:1]) or '(CSV)'} of it: {took * 1000:.0f} ms, peak resident memory {peak:.1f} MB (goal: below 50 MB)")
PY
done
rm -f "$work/five.db" "$work/five.sqlite"

if [ -x "$bin/PxlibBench" ]; then
  "$bin/PxlibBench" write "$work/px200k.db" 200000
  echo "200,000 records written by pxlib: $(stat -c %s "$work/px200k.db") bytes"
  "$bin/PdxReadBench" "$work/px200k.db" 7 --floor
  "$bin/PdxReadBench" "$work/px200k.db" 7 --by-hand
  "$bin/PdxReadBench" "$work/px200k.db" 7
  "$bin/PxlibBench" read "$work/px200k.db" 7
  # Ratios of medians, each from its own line ("median N ms").
  median() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p'; }
  ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$1" "$2"; }
  line=$("$bin/PdxReadBench" "$work/px200k.db" 9 --json); echo "$line"; json=$(median <<<"$line")
  line=$("$bin/PdxReadBench" "$work/px200k.db" 9 --dump); echo "$line"; csv=$(median <<<"$line")
  line=$("$bin/PxlibBench" print-json "$work/px200k.db" 9); echo "$line"; pxjson=$(median <<<"$line")
  line=$("$bin/PxlibBench" print-csv "$work/px200k.db" 9); echo "$line"; pxcsv=$(median <<<"$line")
  line=$("$bin/PdxReadBench" "$work/px200k.db" 9 --sqlite); echo "$line"; sqlite=$(median <<<"$line")
  line=$("$bin/PdxReadBench" "$work/px200k.db" 9 --sqlite-floor); echo "$line"; floor=$(median <<<"$line")
  "$bin/PdxReadBench" "$work/px200k.db" 9 --sql
  echo "JSON: pxlib printing it takes $(ratio "$pxjson" "$json") times PdxDump's time (goal: 10 or more)"
  echo "CSV: pxlib printing it takes $(ratio "$pxcsv" "$csv") times PdxDump's time (goal: 10 or more)"
  echo "--sqlite takes $(ratio "$sqlite" "$json") times PdxDump's JSON dump (goal: 1.5 at most)"
  echo "SQLite alone, with the values made before, takes $(ratio "$floor" "$json") times the JSON dump: the least --sqlite can take"

  "$bin/PxlibBench" write-memos "$work/memos.db" 100000
  echo "100,000 records with memos written by pxlib: $(stat -c %s "$work/memos.db") + $(stat -c %s "$work/memos.mb") bytes"
  "$bin/PdxReadBench" "$work/memos.db" 7 --blobs
  "$bin/PdxReadBench" "$work/memos.db" 7 --dump
  "$bin/PxlibBench" read-memos "$work/memos.db" 7
else
  echo "pxlib is not installed: no comparison (apt-get install pxlib-dev, then rebuild the bench preset)"
fi
