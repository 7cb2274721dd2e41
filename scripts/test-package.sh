#!/usr/bin/env bash
# The Debian package's test: builds the package from the dev build, checks it
# with lintian (no errors), makes or reuses a clean Debian system
# (tests/package/root.sh) and installs, opens, removes and purges the
# package in a copy of it (tests/package/install-test.sh). Needs root, or
# sudo, for debootstrap and chroot. scripts/test-all.sh runs it after the
# other tests; alone it installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${KAL_DEPS_DONE:-}" = 1 ] || scripts/install-deps.sh native
echo "=== build: deb"
cmake --preset dev >/dev/null
cmake --build --preset deb
deb=$(ls build/dev/release/kalventra-launcher_*_"$(dpkg --print-architecture)".deb)

echo "=== lintian: $deb"
# Errors fail the run; the warnings kept are explained in the README.
lintian --fail-on error --display-info "$deb"

echo "=== clean Debian system"
system=$(tests/package/root.sh)
echo "package test system: $system"
echo "=== test: install, open, remove, purge"
tests/package/install-test.sh "$deb" "$system"
