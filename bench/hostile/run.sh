#!/usr/bin/env bash
# The launcher on hostile identifier files against the same launch with a
# normal one: median wall time and peak resident memory of the launcher
# process, natively and (with --wine) the Windows build under Wine.
#   bash bench/hostile/run.sh [--wine] [RUNS]
#   (after: cmake --preset bench && cmake --build --preset bench; for --wine
#    also the win32 preset, and the Wine environment of scripts/wine-env.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
wine_too=0
if [ "${1:-}" = "--wine" ]; then wine_too=1; shift; fi
runs=${1:-10}
bin=build/bench/bin
[ -x "$bin/Start_Kalventra" ] && [ -x "$bin/MakeIdTable" ] || {
  echo "Build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
}
if [ "$wine_too" = 1 ]; then
  [ -x build/win32/bin/Start_Kalventra.exe ] || { echo "Build the win32 preset first" >&2; exit 1; }
  . scripts/wine-env.sh
  kal_wine_start
fi
work=$(mktemp -d)
trap 'rm -rf "$work"; [ "$wine_too" = 1 ] && kal_wine_stop || true' EXIT

# One project folder a case.
make_case() { mkdir -p "$work/$1"; }
make_case empty
make_case normal-bin; printf '\x06\x04\x00\x00' >"$work/normal-bin/DBID.BIN"
# A 16-byte table whose header claims 2^31 records.
make_case db-2g-records; printf '\x00\x40\x00\x08\x02\x01\xff\xff\xff\x7f\x01\x00\xff\xff\x01\x00' >"$work/db-2g-records/DBID.DB"
for size in 2G 5G; do
  make_case bin-$size; printf '\x06\x04\x00\x00' >"$work/bin-$size/DBID.BIN"; truncate -s $size "$work/bin-$size/DBID.BIN"
done
# A FIFO nothing writes to, beside a table that is never reached.
make_case bin-fifo; mkfifo "$work/bin-fifo/DBID.BIN"; "$bin/MakeIdTable" "$work/bin-fifo/DBID.DB" 1030

python3 - "$work" "$runs" "$wine_too" "$PWD" <<'PY'
import os, statistics, subprocess, sys, time
work, runs, wine_too, root = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4]
# Hostile case, and the normal launch it is weighed against.
# A DBID.BIN that cannot be read is no identifier, like no file at all.
cases = [("db-2g-records", "empty"), ("bin-2G", "normal-bin"), ("bin-5G", "normal-bin"), ("bin-fifo", "empty")]

def measure(argv, env):
    times, peaks = [], []
    for _ in range(runs):
        start = time.monotonic()
        child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        times.append(time.monotonic() - start)
        peaks.append(usage.ru_maxrss / 1024)
    return statistics.median(times), max(peaks)

def report(title, argv_of, env):
    print(f"\n{title} ({runs} runs a case; time: median, peak: the largest resident set)")
    print("| case | time (s) | peak (MB) | normal | time (s) | peak (MB) | time ratio | peak ratio |")
    print("|---|---|---|---|---|---|---|---|")
    normals = {}
    for hostile, normal in cases:
        if normal not in normals: normals[normal] = measure(argv_of(normal), env)
        t, p = measure(argv_of(hostile), env)
        nt, np_ = normals[normal]
        print(f"| {hostile} | {t:.4f} | {p:.1f} | {normal} | {nt:.4f} | {np_:.1f} | {t / nt:.2f} | {p / np_:.2f} |")

# No display and no terminal: a message goes to stderr and is answered at once.
env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
launcher = os.path.join(root, "build/bench/bin/Start_Kalventra")
report("native", lambda case: [launcher, os.path.join(work, case)], env)

if wine_too:
    # The .exe with settings of its own beside it: 1030 starts the stand-in suite program.
    import shutil
    suite = os.path.join(work, "suite")
    os.makedirs(suite)
    for name in ("Start_Kalventra.exe", "SuiteHelper.exe"):
        shutil.copy(os.path.join(root, "build/win32/bin", name), suite)
    with open(os.path.join(suite, "Start_Kalventra.ini"), "w") as f:
        f.write("1030=Z:" + os.path.join(suite, "SuiteHelper.exe").replace("/", "\\") + "\r\n")
    # A launch that ends in a message waits in its box under Wine: those
    # cases are left out there.
    cases[:] = [c for c in cases if c[1] != "empty"]
    exe = os.path.join(suite, "Start_Kalventra.exe")
    report("Wine", lambda case: ["wine", exe, "Z:" + os.path.join(work, case).replace("/", "\\")], os.environ)
PY
