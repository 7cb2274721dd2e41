#!/usr/bin/env bash
# The SQLite library's source for the Windows builds, which link it
# statically (Debian has no SQLite built for mingw): Debian's own source
# package of the release the build machine runs, fetched with apt, and made
# into the single-file form (sqlite3.c, sqlite3.h) that SQLite's build makes.
#   fetch-sqlite.sh [CACHE]   prints the folder that holds sqlite3.c and sqlite3.h
# CACHE defaults to $KAL_SQLITE_CACHE, else ~/.cache/kalventra-sqlite. A
# second run finds the folder made by the first and does nothing else.
#
# Trust: apt checks the source index against the Debian archive's signing
# keys (debian-archive-keyring), and dpkg-source checks every file of the
# package against the checksums of that signed index; the upstream tarball
# must also have the SHA-256 pinned below. Debian's patches (its security
# fixes) are applied.
# Needs: apt, dpkg-dev (dpkg-source), xz-utils, tcl (tclsh), make and a C compiler.
set -euo pipefail

# Debian 12's upstream tarball of SQLite 3.40.1; Debian's security updates of
# 3.40.1 keep it and add patches. Another release of SQLite changes it: check
# the new tarball, then pin its hash here.
upstream_tarball=sqlite3_3.40.1.orig.tar.xz
upstream_sha256=aaa776260ab4dc976db34aa7891819484c8676b5b2783123ebc6301e2ca5d655

cache=${1:-${KAL_SQLITE_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kalventra-sqlite}}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
made="$cache/amalgamation"
if [ -f "$made/sqlite3.c" ] && [ -f "$made/sqlite3.h" ] && [ -f "$made/.complete" ]; then
  echo "$made"
  exit 0
fi

# One run at a time per cache: the Windows presets may be configured side by side.
exec 9>"$cache/.lock"
flock 9
if [ -f "$made/.complete" ]; then
  echo "$made"
  exit 0
fi

for tool in apt-get dpkg-source tclsh make cc xz; do
  command -v "$tool" >/dev/null ||
    { echo "fetch-sqlite.sh: $tool is missing (scripts/install-deps.sh all installs it)" >&2; exit 1; }
done

# apt with a state of its own: the machine's package sources stay as they are.
apt_dir="$cache/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/parts" "$apt_dir/preferences.d"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || { echo "fetch-sqlite.sh: $keyring is missing (package debian-archive-keyring)" >&2; exit 1; }
# The Debian archives this machine's apt takes its packages from, for their sources.
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Origin: Debian' 'Identifier: Packages' | sort -u |
  while read -r uri release; do echo "deb-src [signed-by=$keyring] $uri $release main"; done >"$apt_dir/sources.list"
[ -s "$apt_dir/sources.list" ] ||
  { echo "fetch-sqlite.sh: apt knows no Debian archive here (run apt-get update first)" >&2; exit 1; }
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::Etc::PreferencesParts=$apt_dir/preferences.d" -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives" -o "APT::Sandbox::User=root" -q)
apt-get "${apt_options[@]}" update >&2

source_dir="$cache/source"
rm -rf "$source_dir" "$made"
mkdir -p "$source_dir"
(cd "$source_dir" && apt-get "${apt_options[@]}" source sqlite3 >&2)
actual=$(sha256sum "$source_dir/$upstream_tarball" 2>/dev/null | cut -d' ' -f1 || true)
if [ "$actual" != "$upstream_sha256" ]; then
  echo "fetch-sqlite.sh: $upstream_tarball has SHA-256 '${actual:-none}', not the pinned $upstream_sha256" >&2
  exit 1
fi

tree=$(find "$source_dir" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)
mkdir -p "$tree/kal-build"
(cd "$tree/kal-build" && ../configure --disable-tcl >&2 && make sqlite3.c >&2)
mkdir -p "$made"
cp "$tree/kal-build/sqlite3.c" "$tree/kal-build/sqlite3.h" "$made/"
cp "$tree/LICENSE.md" "$made/" 2>/dev/null || true
basename "$(find "$source_dir" -maxdepth 1 -name '*.dsc' | head -n 1)" .dsc >"$made/DEBIAN-SOURCE"
rm -rf "$source_dir" "$apt_dir"
touch "$made/.complete"
echo "$made"
