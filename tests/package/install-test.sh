#!/usr/bin/env bash
# Installs the Debian package into a copy of a clean Debian system (made by
# root.sh) as a user would, with apt, and checks what a user relies on: the
# files and the conffile, the project type of a DBID.BIN, a DBID.BIN opened
# from the desktop handed to the suite in the user's default Wine prefix
# with the settings as installed, the message for a user with no suite
# there, an edited settings file kept on reinstall; then removes and purges
# the package and finds nothing of it left.
#
#   install-test.sh PACKAGE.deb SYSTEM-FOLDER
#
# Runs as root, or with sudo (chroot). Exit code 0 when every check passed.
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: install-test.sh PACKAGE.deb SYSTEM-FOLDER" >&2; exit 2; }
deb=$(realpath "$1")
system=$2
[ -f "$system/complete" ] || { echo "package test: $system holds no complete system; make one with tests/package/root.sh" >&2; exit 1; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export PATH="$PATH:/usr/sbin:/sbin"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kalventra-package-XXXXXX")
root="$scratch/root"
cleanup() { $sudo rm -rf --one-file-system "$scratch"; }
trap cleanup EXIT
trap 'exit 130' INT TERM
$sudo cp -a "$system/root" "$root" || { echo "package test: cannot copy $system/root" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/checks.sh"
quiet() { "$@" >/dev/null 2>&1; }

# A command in the system as its root user would run it from a desktop
# session: its own environment only, /proc mounted in a mount namespace of
# the command's own (nothing stays mounted, however it ends).
in_root() {
  $sudo unshare --mount --propagation private sh -c 'mount -t proc proc "$1/proc" && shift && exec "$@"' sh "$root" \
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "${extra_env[@]}" chroot "$root" "$@"
}
extra_env=()
# Every path of the system but the kernel's own and the temporary folders.
paths() { in_root find / -xdev \( -path /proc -o -path /tmp \) -prune -o -print | LC_ALL=C sort; }
# What apt and dpkg write for any install: their logs, caches and state.
bookkeeping='^/var/(log|cache/apt|cache/debconf|cache/ldconfig|lib/apt|lib/dpkg)(/|$)'

before=$(paths)
$sudo cp "$deb" "$root/tmp/"
name=$(basename "$deb")

echo "=== install: apt-get install ./$name"
in_root apt-get install -y -q --no-install-recommends "/tmp/$name" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  echo "FAILED: apt-get could not install the package"
  exit 1
}
check "the MIME database refreshed by its trigger on install" \
  grep -q "Processing triggers for shared-mime-info" "$scratch/install.log"
check "the desktop database refreshed by its trigger on install" \
  grep -q "Processing triggers for desktop-file-utils" "$scratch/install.log"

echo "=== files"
for file in /usr/lib/kalventra-launcher/Start_Kalventra /usr/lib/kalventra-launcher/ExplainLaunch /usr/bin/PdxDump; do
  check "$file is a program" test -x "$root$file" -a ! -L "$root$file"
done
check "/usr/bin/Start_Kalventra leads to the launcher" \
  test "$(readlink "$root/usr/bin/Start_Kalventra")" = ../lib/kalventra-launcher/Start_Kalventra
check "/usr/bin/ExplainLaunch leads to the explaining tool" \
  test "$(readlink "$root/usr/bin/ExplainLaunch")" = ../lib/kalventra-launcher/ExplainLaunch
check "the settings file beside the launcher leads to /etc" \
  test "$(readlink "$root/usr/lib/kalventra-launcher/Start_Kalventra.ini")" = /etc/kalventra-launcher/Start_Kalventra.ini
check "the settings file hands launches to the default prefix" \
  grep -qx $'wineprefix=default\r' "$root/etc/kalventra-launcher/Start_Kalventra.ini"
conffiles=$(in_root dpkg-query -W -f='${Conffiles}' kalventra-launcher)
check "dpkg lists the settings file as a conffile" grep -q '^ /etc/kalventra-launcher/Start_Kalventra.ini ' <<<"$conffiles"
for file in /usr/share/applications/kalventra-launcher.desktop /usr/share/mime/packages/kalventra-project.xml \
  /usr/share/icons/hicolor/scalable/apps/kalventra-launcher.svg /usr/share/doc/kalventra-launcher/copyright \
  /usr/share/doc/kalventra-launcher/changelog.gz; do
  check "$file" test -f "$root$file"
done
check "the Windows launcher's installer is there, a Windows program" \
  test "$(head -c 2 "$root/usr/share/kalventra-launcher/windows/Kalventra-Launcher-setup.exe" 2>/dev/null)" = MZ
check "the desktop entry is valid" quiet in_root desktop-file-validate /usr/share/applications/kalventra-launcher.desktop
check "PdxDump runs" quiet in_root PdxDump --help
check "ExplainLaunch reads the settings file in /etc" grep -q '/etc/kalventra-launcher/Start_Kalventra.ini' \
  <<<"$(in_root ExplainLaunch /root 2>&1)"

echo "=== the project type"
$sudo mkdir -p "$root/root/Projects/Harbour" "$root/root/Projects/Other"
printf '\x06\x04\x00\x00' | $sudo tee "$root/root/Projects/Harbour/DBID.BIN" >/dev/null
printf '\x06\x04\x00\x00' | $sudo tee "$root/root/Projects/Other/dbid.bin" >/dev/null
printf '\x06\x04\x00\x00' | $sudo tee "$root/root/Projects/Other/other.bin" >/dev/null
filetype() { extra_env=(XDG_CURRENT_DESKTOP=GNOME); in_root xdg-mime query filetype "$1"; extra_env=(); }
check "DBID.BIN is a Kalventra project (xdg-mime, gio)" \
  test "$(filetype /root/Projects/Harbour/DBID.BIN)" = application/x-kalventra-project
check "dbid.bin too" test "$(filetype /root/Projects/Other/dbid.bin)" = application/x-kalventra-project
check "other.bin is not" test "$(filetype /root/Projects/Other/other.bin)" != application/x-kalventra-project
check "the launcher's desktop entry opens the type" \
  test "$(in_root xdg-mime query default application/x-kalventra-project)" = kalventra-launcher.desktop

echo "=== opening a project from the desktop, settings as installed"
# The user's default prefix (~/.wine) as Wine and the Windows launcher's
# installer leave it, and a Wine that records how it was run and answers as
# the Windows launcher does.
prefix="$root/root/.wine"
$sudo mkdir -p "$prefix/dosdevices" "$prefix/drive_c/Program Files/Kalventra Launcher"
$sudo ln -s ../drive_c "$prefix/dosdevices/c:"
$sudo ln -s / "$prefix/dosdevices/z:"
$sudo touch "$prefix/drive_c/Program Files/Kalventra Launcher/Start_Kalventra.exe"
printf '%s\n' 'WINE REGISTRY Version 2' '' '[Software\\Kalventra\\Launcher] 1797424593' \
  '"InstallDir"="C:\\Program Files\\Kalventra Launcher"' | $sudo tee "$prefix/system.reg" >/dev/null
$sudo tee "$root/usr/local/bin/wine" >/dev/null <<'WINE'
#!/bin/sh
{ printf 'WINEPREFIX=%s\n' "$WINEPREFIX"; printf 'arg=%s\n' "$@"; } >/tmp/wine-record.partial
mv /tmp/wine-record.partial /tmp/wine-record
echo "Start_Kalventra outcome: 0"
WINE
$sudo chmod 755 "$root/usr/local/bin/wine"
expected=$'WINEPREFIX=/root/.wine\narg=C:\\Program Files\\Kalventra Launcher\\Start_Kalventra.exe\narg=Z:\\root\\Projects\\Harbour'
# The record, once the started launcher has handed over (opening returns
# before that); generous, as a busy machine is slow.
wait_for_record() {
  local tries=0
  while [ ! -f "$root/tmp/wine-record" ] && [ $tries -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  $sudo cat "$root/tmp/wine-record" 2>/dev/null
}
opened() {  # opened LABEL: the desktop's way of opening handed the project over
  local record
  record=$(wait_for_record)
  if [ "$record" = "$expected" ]; then pass "$1"; else fail "$1; Wine was run with: ${record:-nothing}"; fi
  $sudo rm -f "$root/tmp/wine-record"
}
# As a desktop opens a file: GLib reads the entry and runs its Exec (GNOME,
# Xfce and others; xdg-open on GNOME asks gio). (xdg-open on a desktop it
# does not know needs a MIME tool this system leaves out: the host's
# install test covers that way.)
in_root gio open /root/Projects/Harbour/DBID.BIN >"$scratch/gio.log" 2>&1 || cat "$scratch/gio.log"
opened "gio open runs the desktop entry, whose launcher hands the project to ~/.wine"
extra_env=(XDG_CURRENT_DESKTOP=GNOME)
in_root xdg-open /root/Projects/Harbour/DBID.BIN >"$scratch/xdg-open.log" 2>&1 || cat "$scratch/xdg-open.log"
extra_env=()
opened "xdg-open on GNOME does the same"

echo "=== a user with no suite in the default prefix"
extra_env=(WINEPREFIX=/root/empty)
status=0
in_root Start_Kalventra /root/Projects/Harbour >"$scratch/refused.log" 2>&1 || status=$?
extra_env=()
message=$(cat "$scratch/refused.log")
check "the launch is refused (exit code 1)" test "$status" -eq 1
check "the message names the prefix, what to install and the settings file in /etc" grep -qF \
  '"/root/empty" ($WINEPREFIX, the default prefix for wineprefix=default in /etc/kalventra-launcher/Start_Kalventra.ini) is not a Wine prefix: it has no system.reg and dosdevices. Install the suite and the Windows launcher into the prefix first' \
  <<<"$message" || echo "  it said: $message"
check "and the command that makes the prefix" grep -qF "Make it with: WINEPREFIX='/root/empty' wineboot" \
  <<<"$message" || echo "  it said: $message"
check "nothing was started" test ! -e "$root/tmp/wine-record"

echo "=== an edited settings file is kept on reinstall"
printf '1030=/opt/suite/KALVENTRA.EXE\r\n' | $sudo tee -a "$root/etc/kalventra-launcher/Start_Kalventra.ini" >/dev/null
edited=$(md5sum <"$root/etc/kalventra-launcher/Start_Kalventra.ini")
in_root apt-get install -y -q --reinstall "/tmp/$name" >"$scratch/reinstall.log" 2>&1 || cat "$scratch/reinstall.log"
check "the edit is still there" test "$(md5sum <"$root/etc/kalventra-launcher/Start_Kalventra.ini")" = "$edited"

# What the test and the user's session made, the package's install aside.
$sudo rm -rf "$root/root/Projects" "$prefix" "$root/usr/local/bin/wine" "$root/root/.config" "$root/root/.cache"

echo "=== apt-get remove"
in_root apt-get remove -y -q kalventra-launcher >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "apt-get remove"; }
check "the programs are gone" test ! -e "$root/usr/lib/kalventra-launcher" -a ! -e "$root/usr/bin/Start_Kalventra"
check "the settings file is kept until purged" test -f "$root/etc/kalventra-launcher/Start_Kalventra.ini"
check "the MIME database no longer knows the type (trigger on removal)" \
  sh -c "! grep -rqs kalventra '$root/usr/share/mime' '$root/usr/share/applications'"

# With the libraries its install brought in and nothing else needs.
echo "=== apt-get purge --autoremove"
in_root apt-get purge -y -q --autoremove kalventra-launcher >"$scratch/purge.log" 2>&1 || { cat "$scratch/purge.log"; fail "apt-get purge"; }
check "dpkg knows the package no more" sh -c "! grep -q '^Package: kalventra-launcher$' '$root/var/lib/dpkg/status'"
$sudo rm -f "$root/tmp/$name"
after=$(paths)
left=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | grep -Ev "$bookkeeping" || true)
check "nothing is left that was not there before" test -z "$left" || printf '  left: %s\n' $left
named=$(in_root find / -xdev \( -path /proc -o -path /tmp \) -prune -o -iname '*kalventra*' -print)
check "no file is named after the package" test -z "$named" || printf '  left: %s\n' $named

echo "package test: $failures failed"
[ "$failures" -eq 0 ]
