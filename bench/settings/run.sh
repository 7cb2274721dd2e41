#!/usr/bin/env bash
# Peak memory and time of a launch whose settings file is huge, against the
# same launch with a one-line settings file. The matching line is the last.
#   bash bench/settings/run.sh [BUILD-BIN-FOLDER]   (default: build/dev/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=$(realpath "${1:-build/dev/bin}")
[ -x "$bin/Start_Kalventra" ] && [ -x "$bin/SuiteHelper" ] || { echo "Build the launcher first." >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/Start_Kalventra" "$bin/SuiteHelper" "$work/"
project=$PWD/examples/Harbour

measure() {  # label: one launch, its peak resident memory and wall time
  python3 - "$1" "$work/Start_Kalventra" "$project" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run([sys.argv[2], sys.argv[3]], check=True, stdout=subprocess.DEVNULL)
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"{sys.argv[1]:<28} peak {peak:8.1f} MB   {took * 1000:8.1f} ms")
PY
}

echo "1030=$work/SuiteHelper" > "$work/Start_Kalventra.ini"
measure "one line"
for size in 100 400; do
  python3 - "$work/Start_Kalventra.ini" "$size" "$work/SuiteHelper" <<'PY'
import sys
path, megabytes, program = sys.argv[1], int(sys.argv[2]), sys.argv[3]
line = b"garbage line of the settings file=" + b"x" * 60 + b"\r\n"
with open(path, "wb") as out:
    block = line * 10000
    for _ in range(megabytes * 1024 * 1024 // len(block)):
        out.write(block)
    out.write(b"1030=" + program.encode() + b"\r\n")
PY
  measure "$size MB, match on last line"
done
