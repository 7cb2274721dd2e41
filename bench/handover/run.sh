#!/usr/bin/env bash
# Times the Linux launcher's hand-over to the Windows launcher in a Wine
# prefix (native launcher start to its exit: Wine runs the Windows launcher,
# which starts the suite program) against what it cannot do without:
#   windows-launcher  the Windows launcher run directly with the same Wine
#                     (goal: the hand-over costs it 5 % more at most);
#   floor             one Windows program that sets the busy cursor and
#                     starts the same windowed suite program, nothing else
#                     (goal, warm: the Windows launcher within 1.15x of it);
#   busy-cursor-only  that program setting the cursor only;
#   direct            the suite program started directly with Wine.
# Both cold (no wineserver: every run pays for starting it and the prefix's
# services) and warm (a persistent wineserver already running); the goals
# are judged on launches taken in turns (the median ratio of pairs).
#   bash bench/handover/run.sh
# Builds nothing: needs build/dev and the Windows build this system's Wine
# runs: build/win32 (the shipped 32-bit product) where the 32-bit Wine runs,
# else build/win64 under the 64-bit Wine.
# Runs in a prefix of its own under a temporary folder, with an X display of
# its own, and removes both at the end. Takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$PWD/build/dev/bin
project=$PWD/examples/Harbour
if wine --version >/dev/null 2>&1 && [ -d build/win32/bin ]; then
  windows=$PWD/build/win32/bin wine=wine wineserver=wineserver compiler=i686-w64-mingw32-g++
  program_files='Program Files (x86)'
else
  windows=$PWD/build/win64/bin wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
  compiler=x86_64-w64-mingw32-g++ program_files='Program Files'
fi
installer=$windows/Kalventra-Launcher-1.0.0-setup.exe
warm_runs=40
cold_runs=15
[ -x "$native/Start_Kalventra" ] && [ -f "$windows/SuiteHelper.exe" ] && [ -f "$installer" ] || {
  echo "Build the dev preset and the Windows one first (cmake --build --preset dev; cmake --build --preset win32, or win64 where the 32-bit Wine does not run)." >&2
  exit 1
}

work=$(mktemp -d /tmp/bench-wine-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No mono or gecko prompts, no menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
xvfb_pid=
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of our own: a launch on a desktop loads Wine's X11 driver.
number=140
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$number"
for _ in $(seq 600); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done

echo "Making the prefix and installing the Windows launcher ..." >&2
"$wine" wineboot -i >/dev/null 2>&1
"$wine" "$installer" /S >/dev/null 2>&1
# The registry reaches system.reg when the server ends; the hand-over reads it there.
"$wineserver" -w
suite_dir=$WINEPREFIX/drive_c/Suite
mkdir -p "$suite_dir"
cp "$windows/SuiteHelper.exe" "$suite_dir/KALVENTRA.EXE"
printf '1030=C:\\Suite\\KALVENTRA.EXE\r\n' >>"$WINEPREFIX/drive_c/$program_files/Kalventra Launcher/Start_Kalventra.ini"
mkdir "$work/native"
cp "$native/Start_Kalventra" "$work/native/"
printf 'wineprefix=%s\nwine=%s\n' "$WINEPREFIX" "$wine" >"$work/native/Start_Kalventra.ini"
windows_project="Z:${project//\//\\}"

# The launcher returns once the suite program is started, not ended. A suite
# program still running when the next launch looks would be a running session
# (a question that waits for an answer), so each hand-over waits first for the
# previous suite program of this prefix to end; that wait is not timed.
cat >"$work/settle.sh" <<EOF
while true; do
  running=
  for pid in \$(pgrep -f '^C:\\\\Suite\\\\KALVENTRA\\.EXE'); do
    tr '\\0' '\\n' 2>/dev/null <"/proc/\$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && running=yes
  done
  [ -z "\$running" ] && exit 0
  sleep 0.01
done
EOF
cat >"$work/cold.sh" <<EOF
bash "$work/settle.sh"
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
exit 0
EOF

# The floor program, built here: it is no product.
"$compiler" -O2 -municode -mwindows -static -o "$work/BusyCursorStart.exe" bench/handover/BusyCursorStart.cpp

handover=("$work/native/Start_Kalventra" "$project")
direct=("$wine" 'C:\Suite\KALVENTRA.EXE' "/OPEN=$windows_project")
windows_launcher=("$wine" "C:\\$program_files\\Kalventra Launcher\\Start_Kalventra.exe" "$windows_project")
floor=("$wine" "$work/BusyCursorStart.exe" 'C:\Suite\KALVENTRA.EXE' "/OPEN=$windows_project")
busy_cursor=("$wine" "$work/BusyCursorStart.exe")

# Each launch must reach the suite program, with the project as the argument.
reaches_suite() {  # name, command...
  rm -f "$suite_dir/received.txt"
  "${@:2}" >/dev/null
  bash "$work/settle.sh"
  grep -qF "/OPEN=" "$suite_dir/received.txt" && grep -qF "$windows_project" "$suite_dir/received.txt" || {
    echo "The $1 launch did not reach the suite program." >&2
    exit 1
  }
}
reaches_suite hand-over "${handover[@]}"
reaches_suite direct "${direct[@]}"
reaches_suite "Windows launcher" "${windows_launcher[@]}"
reaches_suite floor "${floor[@]}"
# hyperfine -N splits its commands as a shell would.
handover=$(printf '%q ' "${handover[@]}")
direct=$(printf '%q ' "${direct[@]}")
windows_launcher=$(printf '%q ' "${windows_launcher[@]}")
floor=$(printf '%q ' "${floor[@]}")
busy_cursor=$(printf '%q ' "${busy_cursor[@]}")

echo "Warm ..." >&2
# A persistent server in place of the one the checks left, which would end.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p
hyperfine -N --warmup 5 --runs "$warm_runs" --export-json "$work/warm.json" \
  --prepare "bash $work/settle.sh" -n hand-over "$handover" \
  --prepare "bash $work/settle.sh" -n direct "$direct" \
  --prepare "bash $work/settle.sh" -n windows-launcher "$windows_launcher" \
  --prepare "bash $work/settle.sh" -n floor "$floor" \
  --prepare "bash $work/settle.sh" -n busy-cursor-only "$busy_cursor" >&2

# The goals are ratios of two rows a few milliseconds apart, where a
# machine's speed drifts by as much between one block of runs and the next:
# judged on launches taken in turns, the ratio of each pair, and the median.
# Each launch is readied by the script given (settle.sh warm, cold.sh cold).
in_turns() {  # prepare, rounds, output
  python3 - "$1" "$2" "$3" "$handover" "$windows_launcher" "$floor" <<'PY'
import json, shlex, statistics, subprocess, sys, time
prepare, rounds, out, handover, launcher, floor = sys.argv[1:]
def timed(command):
    subprocess.run(["bash", prepare], check=True)
    start = time.perf_counter()
    subprocess.run(shlex.split(command), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start
pairs = {"handover": [], "floor": []}
for _ in range(int(rounds)):
    h, l, f = timed(handover), timed(launcher), timed(floor)
    pairs["handover"].append(h / l)
    pairs["floor"].append(l / f)
# The median, and the quartiles to show how far the pairs spread.
json.dump({name: [statistics.median(ratios), *statistics.quantiles(ratios, n=4)[::2]]
           for name, ratios in pairs.items()}, open(out, "w"))
PY
}
echo "Warm, in turns ..." >&2
# A pair spreads by 5 to 10 % either way, more on a busy machine: 200
# rounds put the median within about 1 to 1.5 % of where more would.
in_turns "$work/settle.sh" 200 "$work/warm-turns.json"

echo "Cold ..." >&2
hyperfine -N --runs "$cold_runs" --export-json "$work/cold.json" \
  --prepare "bash $work/cold.sh" -n hand-over "$handover" \
  --prepare "bash $work/cold.sh" -n direct "$direct" \
  --prepare "bash $work/cold.sh" -n windows-launcher "$windows_launcher" \
  --prepare "bash $work/cold.sh" -n floor "$floor" \
  --prepare "bash $work/cold.sh" -n busy-cursor-only "$busy_cursor" >&2
echo "Cold, in turns ..." >&2
# Cold starts spread far wider than warm ones: more rounds for the median.
in_turns "$work/cold.sh" 40 "$work/cold-turns.json"

python3 - "$work/cold.json" "$work/warm.json" "$work/cold-turns.json" "$work/warm-turns.json" <<'PY'
import json, sys
print("| server | hand-over (ms) | Windows launcher | hand-over / Windows launcher (goal <= 1.05x; median of pairs in turns, quartiles) "
      "| floor | Windows launcher / floor (goal, warm: <= 1.15x) | busy cursor only | direct |")
print("|---|---:|---:|---:|---:|---:|---:|---:|")
for kind, path, turns_path in zip(("cold", "warm"), sys.argv[1:3], sys.argv[3:5]):
    means = {r["command"]: r["mean"] * 1000 for r in json.load(open(path))["results"]}
    launcher, floor = means["windows-launcher"], means["floor"]
    # The times are the blocks' means; the ratios the median of launches in turns.
    turns = json.load(open(turns_path))
    (handover_ratio, *handover_spread), (floor_ratio, *floor_spread) = turns["handover"], turns["floor"]
    handover_mark = "met" if handover_ratio <= 1.05 else "missed"
    floor_mark = ("met" if floor_ratio <= 1.15 else "missed") if kind == "warm" else "no goal"
    print(f"| {kind} | {means['hand-over']:.0f} | {launcher:.0f} | {handover_ratio:.3f}x, {handover_mark} "
          f"({handover_spread[0]:.2f}-{handover_spread[1]:.2f}) "
          f"| {floor:.0f} | {floor_ratio:.3f}x, {floor_mark} ({floor_spread[0]:.2f}-{floor_spread[1]:.2f}) "
          f"| {means['busy-cursor-only']:.0f} "
          f"| {means['direct']:.0f} |")
PY
