#!/usr/bin/env bash
# Makes the clean Debian system the package is installed into for its test,
# or finds the one made before: a minimal system from this machine's own
# Debian archive, with only what a desktop brings that the test looks
# through (the MIME and desktop databases and their triggers, gio,
# xdg-utils). The package's own dependencies are left out on purpose: its
# install must bring them.
#
#   root.sh        prints the folder that holds the system (root/)
#
# Kept in a cache outside the checkout, named by a hash of this script, the
# release and the archive, so a change to any of them makes a new system and
# an unchanged machine reuses the old one. A system is made in a folder of
# its own and renamed into place only when it is complete: a run that fails
# or is killed leaves nothing a later run would take. The test never
# changes it: it installs into a copy.
set -euo pipefail

cache=${KAL_PACKAGE_ROOT_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kalventra-package-root}
here=$(dirname "${BASH_SOURCE[0]}")

fail() {
  echo "package test system: $*" >&2
  exit 1
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

for tool in debootstrap chroot unshare sha256sum flock; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] ||
    fail "$tool is missing; install it with: apt-get install debootstrap coreutils util-linux"
done
export PATH="$PATH:/usr/sbin:/sbin"

. "$here/../../scripts/debian-archive.sh"
. "$here/../../scripts/cache-dir.sh"
kal_debian_archive || fail "cannot tell which Debian archive to use"

key=$(kal_cache_key "${BASH_SOURCE[0]}" "$here/../../scripts/debian-archive.sh" -- "$kal_release" "$kal_sources") ||
  fail "cannot tell which system this checkout makes"
kal_cache_sudo=$sudo
# One build at a time; a second run waits for it and then takes its system.
kal_cache_open "$cache" "$kal_release-$key" && { echo "$kal_cache_made"; exit 0; }
[ $? -eq 1 ] || fail "cannot keep systems in $cache (set KAL_PACKAGE_ROOT_CACHE to a folder of yours)"
made=$kal_cache_made
work=$kal_cache_work
root="$work/root"

echo "package test system: making $made from $kal_mirror ($kal_release); this takes a few minutes, once" >&2
$sudo debootstrap --variant=minbase "$kal_release" "$root" "$kal_mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 15 "$work/debootstrap.log" >&2
  fail "debootstrap could not make the system from $kal_mirror (above: its last words; all of them in $cache/last-failure.log); check that this machine reaches its Debian archive (apt-get update)"
}
printf '%s\n' "$kal_sources" | $sudo tee "$root/etc/apt/sources.list" >/dev/null
# Nothing is started while packages are installed.
printf '#!/bin/sh\nexit 101\n' | $sudo tee "$root/usr/sbin/policy-rc.d" >/dev/null
$sudo chmod 755 "$root/usr/sbin/policy-rc.d"
# What a desktop has that the test looks through: the shared MIME database
# and the desktop entries' cache (both refreshed by their triggers), gio,
# xdg-mime and xdg-open.
packages=(shared-mime-info desktop-file-utils libglib2.0-bin xdg-utils)
# /proc in a mount namespace of the command's own: nothing stays mounted,
# however the command ends.
{
  $sudo unshare --mount --propagation private sh -c 'mount -t proc proc "$1/proc" && shift && exec "$@"' sh "$root" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive chroot "$root" sh -c \
    "apt-get update -q && apt-get install -y -q --no-install-recommends ${packages[*]} && apt-get clean"
} >"$work/packages.log" 2>&1 || {
  tail -n 15 "$work/packages.log" >&2
  fail "the system's packages could not be installed (above: apt's last words; all of them in $cache/last-failure.log)"
}
# Into place; older systems of this machine are of no further use.
kal_cache_close
