#!/usr/bin/env bash
# Installs what the build needs and is missing, on Debian.
#   install-deps.sh native   the native build and its tests
#   install-deps.sh all      also the Windows cross build, Wine and Xvfb, and
#                            SQLite's source for the Windows build (scripts/fetch-sqlite.sh)
set -euo pipefail

mode=${1:-all}
packages=(cmake ninja-build g++ libgtest-dev googletest libbenchmark-dev libcereal-dev pxlib-dev hyperfine)
# PdxDump's SQLite output.
packages+=(libsqlite3-dev)
# PdxDump's SQL, loaded in its tests by the sqlite3 shell and a PostgreSQL server.
packages+=(sqlite3 postgresql)
# The Linux install's test: desktop entry, MIME type, opening a file (gio;
# xdg-open, and mimeopen, where it leaves a file under a prefix with a blank).
packages+=(xdg-utils shared-mime-info desktop-file-utils libglib2.0-bin libfile-mimeinfo-perl)
# The launcher's boxes on a plain X display (xmessage), and the tool its test
# presses their buttons with.
packages+=(x11-utils xdotool)
# Another X client that watches the desktop's startup notices in the tests.
packages+=(python3-xlib)
# The Debian package: its dependencies, its check, and the clean system its
# test installs it into.
packages+=(dpkg-dev lintian debootstrap)
if [ "$mode" = all ]; then
  packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64 xvfb nsis)
  # Authenticode signatures of the Windows programs and installer, and their check.
  packages+=(osslsigncode)
  # The emulated machine the 32-bit product is tested in, where this one runs
  # no 32-bit programs.
  packages+=(qemu-system-x86 e2fsprogs)
  # What scripts/fetch-sqlite.sh needs (besides dpkg-dev) to fetch Debian's SQLite source and
  # make the file the Windows build compiles.
  packages+=(debian-archive-keyring xz-utils tcl make)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

if [ "$mode" = all ]; then
  # Fetched and checked once, then kept in its cache; configuring a Windows
  # preset would fetch it too.
  bash "$(dirname "$0")/fetch-sqlite.sh" >/dev/null
fi
