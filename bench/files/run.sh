#!/usr/bin/env bash
# EmptyDirectory on 100,000 files in 1,000 folders against rm -rf of the same
# tree, and a directory-reader listing of 100,000 files against ls -f.
#   bash bench/files/run.sh      (after: cmake --preset bench && cmake --build --preset bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/bench/bin/FilesBench
[ -x "$bench" ] || { echo "Build the bench preset first: cmake --preset bench && cmake --build --preset bench" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_tree="python3 bench/files/make-tree.py"

hyperfine --runs 5 --export-markdown "$work/empty.md" \
  --prepare "$make_tree tree $work/tree" \
  -n EmptyDirectory "$bench empty $work/tree" \
  -n "rm -rf" "rm -rf $work/tree" >/dev/null
$make_tree flat "$work/flat"
hyperfine --warmup 2 --runs 20 -N --export-markdown "$work/list.md" \
  -n TDirectoryReader "$bench list $work/flat" \
  -n "ls -f" "ls -f $work/flat" >/dev/null
cat "$work/empty.md" "$work/list.md"
