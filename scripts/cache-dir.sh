# shellcheck shell=bash
# Sourced by the scripts that make something once per machine and keep it
# (tests/guest/image.sh, tests/package/root.sh): a folder in a cache outside
# the checkout, named by a hash of what makes it, so that a change to any of
# that makes a new one and an unchanged machine reuses the old one. The
# folder is made beside its final name and renamed into place only when it
# is complete: a run that fails or is killed leaves nothing a later run
# would take for good. One run makes it at a time; another waits and then
# takes what the first made.
#
#   key=$(kal_cache_key FILE... -- VALUE...)
#   kal_cache_open CACHE NAME-$key && { echo "$kal_cache_made"; exit 0; }
#   [ $? -eq 1 ] || exit 1   # no cache to be had there
#   ... make it in "$kal_cache_work" ...
#   kal_cache_close          # prints the folder
#
# Set kal_cache_sudo to sudo where the folder holds files of root's.
# A script with more to undo after a failure (a mount) defines
# kal_cache_on_failure, which runs first.

kal_cache_self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
kal_cache_sudo=${kal_cache_sudo:-}

# The key of what the files (their text, not where they are) and the values
# make; this file's own text always counts. 16 hex digits.
kal_cache_key() {
  local files=() file
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    files+=("$1")
    shift
  done
  [ $# -eq 0 ] || shift
  for file in "${files[@]}" "$kal_cache_self"; do
    [ -f "$file" ] && [ -r "$file" ] || {
      echo "cache key: cannot read $file" >&2
      return 1
    }
  done
  {
    for file in "${files[@]}" "$kal_cache_self"; do sha256sum <"$file" | cut -c1-64; done
    printf '%s\n' "$@"
  } | sha256sum | cut -c1-16
}

# Sets kal_cache_made (CACHE/NAME) and kal_cache_work (where it is made).
# Returns 0 when the folder is complete, made before or by a run this one
# waited for; 1 when this run is to make it in kal_cache_work, which is then
# empty, with the lock held until this shell ends and the work removed
# should it end before kal_cache_close; 2, with a message, when the cache
# cannot be used. (Called as a condition, so set -e does not apply here.)
kal_cache_open() {
  kal_cache_dir=$1
  kal_cache_made=$1/$2
  kal_cache_work=$kal_cache_made.partial
  [ ! -f "$kal_cache_made/complete" ] || return 0
  # Held by this shell (and what it starts) until it ends, however it ends.
  mkdir -p "$kal_cache_dir" && exec 9>"$kal_cache_dir/.lock" && flock 9 || {
    echo "cache: cannot lock $kal_cache_dir/.lock" >&2
    return 2
  }
  [ ! -f "$kal_cache_made/complete" ] || return 0
  trap kal_cache_abandon EXIT
  trap 'exit 130' INT TERM
  # Left by a run that was killed: never complete, never taken.
  $kal_cache_sudo rm -rf --one-file-system "$kal_cache_dir"/*.partial && mkdir "$kal_cache_work" || {
    echo "cache: cannot make $kal_cache_work" >&2
    return 2
  }
  return 1
}

# After a failure: the failed steps' logs stay for a look; the work goes.
kal_cache_abandon() {
  if declare -F kal_cache_on_failure >/dev/null; then kal_cache_on_failure || true; fi
  cat "$kal_cache_work"/*.log >"$kal_cache_dir/last-failure.log" 2>/dev/null || true
  $kal_cache_sudo rm -rf --one-file-system "$kal_cache_work"
}

# The work is complete: into place, older folders of the cache removed, its
# name printed.
kal_cache_close() {
  rm -f "$kal_cache_work"/*.log "$kal_cache_dir/last-failure.log"
  touch "$kal_cache_work/complete"
  mv "$kal_cache_work" "$kal_cache_made"
  trap - EXIT
  local old
  for old in "$kal_cache_dir"/*; do
    [ "$old" = "$kal_cache_made" ] || [ ! -d "$old" ] || $kal_cache_sudo rm -rf --one-file-system "$old"
  done
  echo "$kal_cache_made"
}
