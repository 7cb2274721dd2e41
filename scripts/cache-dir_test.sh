#!/usr/bin/env bash
# The cache folder that tests/guest/image.sh and tests/package/root.sh keep
# what they make in (scripts/cache-dir.sh), with a small maker of its own in
# place of theirs: what names the folder, one maker at a time, and nothing
# taken from a make that failed or was killed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# How long a wait for another run may take on a busy machine; every wait
# ends as soon as what it waits for happens.
ceiling=120

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# Waits until the command succeeds, up to the ceiling.
wait_until() {
  local deadline=$((SECONDS + ceiling))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# The maker: a script as image.sh is, with its inputs in $scratch.
#   make.sh CACHE INPUT [hold|fail]
# hold: once making, waits for a line on INPUT.gate (a FIFO) first.
# Every make adds a line to CACHE.makes.
cat >"$scratch/make.sh" <<'EOF'
set -euo pipefail
shared=$1 cache=$2 input=$3 how=${4:-}
. "$shared"
key=$(kal_cache_key "$0" "$input" -- "value")
kal_cache_open "$cache" "thing-$key" && { echo "$kal_cache_made"; exit 0; }
[ $? -eq 1 ] || exit 3
echo made >>"$cache.makes"
echo "a step's log" >"$kal_cache_work/step.log"
cp "$input" "$kal_cache_work/result"
if [ "$how" = hold ]; then
  : >"$input.making"
  read -r _ <"$input.gate"
fi
[ "$how" != fail ] || exit 1
kal_cache_close
EOF

# Started as is (not in a function's subshell), so that $! is the maker itself.
make_it=(bash "$scratch/make.sh" "$here/cache-dir.sh")
makes() { [ -f "$1.makes" ] && wc -l <"$1.makes" || echo 0; }
partials() { compgen -G "$1/*.partial" >/dev/null; }
results() { compgen -G "$1/thing-*" | grep -vc '\.partial$'; }

# --- What names the folder ---------------------------------------------------
(
  cd "$scratch" && mkdir keys && cd keys || exit 100
  cp "$here/cache-dir.sh" shared.sh
  echo one >a && echo two >b
  mkdir elsewhere && cp a b elsewhere/
  . ./shared.sh
  base=$(kal_cache_key a b -- v1 v2)
  check "the key is 16 hex digits" test "$(printf '%s' "$base" | grep -c '^[0-9a-f]\{16\}$')" = 1
  check "the same inputs give the same key" test "$(kal_cache_key a b -- v1 v2)" = "$base"
  check "where the files are does not count" test "$(kal_cache_key elsewhere/a elsewhere/b -- v1 v2)" = "$base"
  echo one more >>a
  check "a file's text counts" test "$(kal_cache_key a b -- v1 v2)" != "$base"
  cp elsewhere/a a
  check "the text put back gives the old key" test "$(kal_cache_key a b -- v1 v2)" = "$base"
  check "a value counts" test "$(kal_cache_key a b -- v1 v3)" != "$base"
  check "the files apart from the values" test "$(kal_cache_key a -- b v1 v2)" != "$base"
  check "which text is in which file counts" test "$(printf 'one\ntwo\n' >ab && : >empty && kal_cache_key ab empty -- v1 v2)" != "$base"
  echo "# changed" >>shared.sh
  . ./shared.sh
  check "the shared file's own text counts" test "$(kal_cache_key a b -- v1 v2)" != "$base"
  check "a file that cannot be read is an error" test -z "$(kal_cache_key a missing -- v1 2>/dev/null)"
  exit "$failures"
) || failures=$((failures + $?))

# --- Made once, then reused; a change of input makes a new one -----------------
cache=$scratch/reuse
echo first >"$scratch/input"
first=$("${make_it[@]}" "$cache" "$scratch/input")
check "a make prints its folder" test -f "$first/complete"
check "the folder holds what was made" test "$(cat "$first/result" 2>/dev/null)" = first
check "no log left in a complete folder" test ! -e "$first/step.log"
again=$("${make_it[@]}" "$cache" "$scratch/input")
check "a second run takes the first one's folder" test "$again" = "$first"
check "... and makes nothing" test "$(makes "$cache")" = 1
echo second >"$scratch/input"
changed=$("${make_it[@]}" "$cache" "$scratch/input")
check "a changed input makes a new folder" test "$changed" != "$first" -a "$(cat "$changed/result" 2>/dev/null)" = second
check "... and the old one goes" test ! -e "$first"

# --- A second run waits for the first and takes what it made -------------------
cache=$scratch/together
echo together >"$scratch/input"
mkfifo "$scratch/input.gate"
rm -f "$scratch/input.making"
"${make_it[@]}" "$cache" "$scratch/input" hold >"$scratch/out1" &
one=$!
wait_until test -e "$scratch/input.making"
"${make_it[@]}" "$cache" "$scratch/input" >"$scratch/out2" &
two=$!
# The second run is waiting for the lock (its flock blocked) while the
# first makes.
blocked() { [ "$(ps -o comm= --ppid "$two" 2>/dev/null)" = flock ]; }
check "the second run waits for the lock" wait_until blocked
check "... and has taken nothing meanwhile" test ! -s "$scratch/out2"
echo go >"$scratch/input.gate"
wait "$one"
check "the first run succeeds" test $? -eq 0
wait "$two"
check "the second run succeeds" test $? -eq 0
check "both print the same folder" test -n "$(cat "$scratch/out1")" -a "$(cat "$scratch/out1")" = "$(cat "$scratch/out2")"
check "it was made once" test "$(makes "$cache")" = 1

# --- A make that fails leaves nothing to take ----------------------------------
cache=$scratch/failing
echo failing >"$scratch/input"
"${make_it[@]}" "$cache" "$scratch/input" fail >"$scratch/out1"
check "a failed make fails" test $? -ne 0
check "... prints no folder" test ! -s "$scratch/out1"
check "... leaves no folder" test "$(results "$cache")" = 0
check "... and no work" test ! "$(partials "$cache" && echo yes)"
check "... but keeps its logs for a look" grep -q "a step's log" "$cache/last-failure.log"
after=$("${make_it[@]}" "$cache" "$scratch/input")
check "the next run makes it anew" test "$(makes "$cache")" = 2 -a -f "$after/complete"
check "... and the failure's log goes" test ! -e "$cache/last-failure.log"

# --- A make that is killed leaves nothing that is taken ------------------------
for signal in TERM KILL; do
  cache=$scratch/killed-$signal
  echo "killed by $signal" >"$scratch/input"
  rm -f "$scratch/input.making"
  "${make_it[@]}" "$cache" "$scratch/input" hold >/dev/null &
  maker=$!
  wait_until test -e "$scratch/input.making"
  kill -s "$signal" "$maker"
  # A blocked FIFO open ends with the gate opened and closed again.
  { exec 8<>"$scratch/input.gate"; exec 8>&-; } 2>/dev/null
  wait "$maker" 2>/dev/null
  check "killed ($signal): no folder to take" test "$(results "$cache")" = 0
  # A make that can still clean up does so at once; one killed outright
  # leaves its work, which the next run clears and never takes.
  [ "$signal" = KILL ] || check "killed ($signal): its work goes at once" test ! "$(partials "$cache" && echo yes)"
  after=$("${make_it[@]}" "$cache" "$scratch/input")
  check "killed ($signal): the next run makes it anew" test "$(makes "$cache")" = 2 -a -f "$after/complete"
  check "killed ($signal): and leaves no work behind" test ! "$(partials "$cache" && echo yes)"
done
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
