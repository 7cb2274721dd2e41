#!/usr/bin/env bash
# The release's test: builds what a release ships twice, into folders of
# its own, and checks that the builds agree byte for byte, what is shipped
# is stripped, signing works and changes none of the unsigned files, and
# SHA256SUMS lists the release.
#
#   A  this checkout, the release's time by default (the last commit's), unsigned
#   B  a copy of it under another path, built later, SOURCE_DATE_EPOCH given
#      as that same time, signed with a certificate made for the run and
#      time-stamped by a stand-in server (tests/release/timestamp-server.pl)
#
# Each build is the Debian package (dev, target deb) and the Windows
# release (win32, target installer) only. scripts/test-all.sh runs it; alone
# it installs what is missing first. Exit code 0 when every check passed.
set -uo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

[ "${KAL_DEPS_DONE:-}" = 1 ] || scripts/install-deps.sh all || exit 1
# Build A takes the default time; B is given it.
unset SOURCE_DATE_EPOCH
export LC_ALL=C TZ=UTC
started=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/kalventra-release-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

. scripts/checks.sh

arch=$(dpkg --print-architecture)
version=$(sed -n 's/^project(Kalventra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=kalventra-launcher_${version}_${arch}.deb
setup=Kalventra-Launcher-${version}-setup.exe
programs=(Start_Kalventra.exe ExplainLaunch.exe PdxDump.exe)
epoch=$(git -c safe.directory="$checkout" log -1 --format=%ct) || { echo "release test: no git history here" >&2; exit 1; }

# build NAME SOURCE [WIN32-CONFIGURE-OPTIONS...]: both builds into $work/NAME; their output in $work/NAME.log
build() {
  local name=$1 source=$2
  shift 2
  echo "=== build $name: $source into $work/$name"
  {
    (cd "$source" && cmake --preset win32 -B "$work/$name/win32" "$@" && cmake --build "$work/$name/win32" --target installer) &&
    # The package brings the Windows launcher's installer of the same build.
    (cd "$source" && cmake --preset dev -B "$work/$name/dev" \
       -DKAL_WINDOWS_SETUP="$work/$name/win32/install/unsigned/$setup" &&
     cmake --build "$work/$name/dev" --target deb)
  } >"$work/$name.log" 2>&1 || { cat "$work/$name.log"; fail "build $name"; return 1; }
}

# The certificate a signer would hold, made for this run; its password only
# in the environment of build B.
password=$(openssl rand -hex 16)
export KAL_RELEASE_TEST_PASSWORD=$password
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/signer.key" -out "$work/signer.pem" -days 2 \
  -subj "/CN=Kalventra release test signer" -addext "extendedKeyUsage=codeSigning" 2>/dev/null &&
  openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
    -passout env:KAL_RELEASE_TEST_PASSWORD || { echo "release test: no certificate could be made" >&2; exit 1; }
unset KAL_RELEASE_TEST_PASSWORD
# And a time-stamp server's, for the stand-in server on this machine.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/tsa.key" -out "$work/tsa.pem" -days 2 \
  -subj "/CN=Kalventra release test time stamps" -addext "extendedKeyUsage=critical,timeStamping" 2>/dev/null ||
  { echo "release test: no time-stamp certificate could be made" >&2; exit 1; }
mkdir "$work/tsa"
echo 01 >"$work/tsa/serial"
cat >"$work/tsa.cnf" <<CONF
[ tsa ]
default_tsa = here
[ here ]
serial = $work/tsa/serial
signer_cert = $work/tsa.pem
signer_key = $work/tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
accuracy = secs:1
ess_cert_id_chain = no
CONF

# The checkout's files as they are here, under a longer path: those git
# tracks (a file not yet added is no part of the commit, nor is what the
# builds and tests left in the checkout).
copy="$work/another-checkout-folder/kalventra"
mkdir -p "$copy"
git -c safe.directory="$checkout" ls-files -z --cached |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$copy"

build a "$checkout"
built_a=$?
coproc TSA { exec perl tests/release/timestamp-server.pl "$work/tsa.cnf" "$work/tsa"; }
tsa_pid=$TSA_PID
trap 'kill "$tsa_pid" 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 60 port <&"${TSA[0]}" || { echo "release test: the stand-in time-stamp server did not start" >&2; exit 1; }
SOURCE_DATE_EPOCH=$epoch KAL_RELEASE_TEST_PASSWORD=$password build b "$copy" \
  -DKAL_SIGN_PKCS12="$work/signer.p12" -DKAL_SIGN_PASSWORD_ENV=KAL_RELEASE_TEST_PASSWORD \
  -DKAL_SIGN_TIMESTAMP_URL="http://127.0.0.1:$port/"
built_b=$?
kill "$tsa_pid" 2>/dev/null
if [ "$built_a" -ne 0 ] || [ "$built_b" -ne 0 ]; then
  echo "release test: $failures failed"
  exit 1
fi
a=$work/a
b=$work/b

echo "=== reproducible: A and B, byte for byte"
same() {  # same A-FILE B-FILE
  cmp -s "$1" "$2" || { echo "  $(cmp "$1" "$2" 2>&1), $(cmp -l "$1" "$2" 2>/dev/null | wc -l) bytes differ"; return 1; }
}
check "$deb" same "$a/dev/release/$deb" "$b/dev/release/$deb"
for each in "${programs[@]}" "$setup"; do
  # B's unsigned files, which B also makes: signing changes none of them.
  check "$each (B signed, its unsigned files)" same "$a/win32/release/$each" "$b/win32/install/unsigned/$each"
done
dpkg-deb -x "$a/dev/release/$deb" "$work/deb"
dpkg-deb --fsys-tarfile "$a/dev/release/$deb" | tar -tv --full-time >"$work/deb-listing"
check "the package's file times are the last commit's at the latest" \
  awk -v limit="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" '$4 " " $5 > limit { if (late++ < 3) print "  " $0 } END { exit late > 0 }' \
  "$work/deb-listing"
check "the package's changelog is dated with the last commit" \
  sh -c "zcat '$work/deb/usr/share/doc/kalventra-launcher/changelog.gz' | grep -qF '$(date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S +0000')'"

echo "=== stripped, without a link time"
# A field of the PE header's COFF part: at 4 its time stamp, at 12 its count of symbols.
pe_field() {  # pe_field FILE OFFSET-IN-COFF-HEADER
  local header
  header=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t u4 -j $((header + 4 + $2)) -N 4 "$1" | tr -d ' '
}
for each in "${programs[@]}"; do
  file=$a/win32/release/$each
  check "$each has no debug sections" sh -c "! i686-w64-mingw32-objdump -h '$file' | grep -q ' \.debug'"
  check "$each has no symbols" test "$(pe_field "$file" 12)" = 0
  check "$each has no PE time stamp" test "$(pe_field "$file" 4)" = 0
done
for each in usr/lib/kalventra-launcher/Start_Kalventra usr/lib/kalventra-launcher/ExplainLaunch usr/bin/PdxDump; do
  check "the package's $each has no symbol table and no debug sections" \
    sh -c "! readelf -SW '$work/deb/$each' | grep -Eq ' \.(symtab|debug_)'"
done

echo "=== unsigned without a certificate, signed with one"
check "build A says its Windows programs are unsigned" \
  grep -q "Unsigned Windows programs and installer: no code-signing certificate (KAL_SIGN_PKCS12)" "$work/a.log"
signed=("${programs[@]/#/$b/win32/release/}" "$b/win32/release/$setup" "$b/win32/install/signed/Uninstall.exe")
for file in "${signed[@]}"; do
  check "$(basename "$file") of build B carries a valid signature with a valid time stamp" \
    sh -c "osslsigncode verify -CAfile '$work/signer.pem' -TSA-CAfile '$work/tsa.pem' -in '$file' >'$work/verify.log' 2>&1 &&
      grep -q '^Timestamp Server Signature verification: ok' '$work/verify.log' || { cat '$work/verify.log'; exit 1; }"
done
for each in "${programs[@]}"; do
  # What a user who built A does with the release's signature.
  osslsigncode extract-signature -in "$b/win32/release/$each" -out "$work/$each.sig" >/dev/null 2>&1
  osslsigncode attach-signature -sigin "$work/$each.sig" -CAfile "$work/signer.pem" \
    -in "$a/win32/release/$each" -out "$work/$each.attached" >/dev/null 2>&1
  check "$each: its signature put on build A's program gives build B's signed one" same "$work/$each.attached" "$b/win32/release/$each"
done
check "the password is nowhere in build B's folder" sh -c "! grep -rqF '$password' '$b'"
check "a time-stamp server that does not answer fails the signature, and no file is left" sh -c "
  ! KAL_SIGN_PKCS12='$work/signer.p12' KAL_SIGN_PASSWORD_ENV=KAL_RELEASE_TEST_PASSWORD KAL_RELEASE_TEST_PASSWORD='$password' \
    KAL_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/ bash install/sign-windows.sh '$a/win32/release/Start_Kalventra.exe' '$work/ts.exe' \
    2>'$work/ts.log' && grep -q 127.0.0.1:9 '$work/ts.log' && test ! -e '$work/ts.exe'"
check "without its password the signature fails, naming the variable, and no file is left" sh -c "
  ! env -u KAL_RELEASE_TEST_PASSWORD KAL_SIGN_PKCS12='$work/signer.p12' KAL_SIGN_PASSWORD_ENV=KAL_RELEASE_TEST_PASSWORD \
    bash install/sign-windows.sh '$a/win32/release/Start_Kalventra.exe' '$work/nopass.exe' 2>'$work/nopass.log' &&
  grep -q KAL_RELEASE_TEST_PASSWORD '$work/nopass.log' && test ! -e '$work/nopass.exe'"

echo "=== SHA256SUMS"
# sums FOLDER NAME...: the folder's SHA256SUMS checks, and lists exactly the names given.
sums() {
  local folder=$1
  shift
  (cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS) &&
    test "$(awk '{ print $2 }' "$folder/SHA256SUMS" | sort)" = "$(printf '%s\n' "$@" | sort)"
}
check "build A's Windows release" sums "$a/win32/release" "${programs[@]}" "$setup"
check "build A's Debian release" sums "$a/dev/release" "$deb"
check "build B's signed Windows release" sums "$b/win32/release" "${programs[@]}" "$setup"

echo "release test: took $(( $(date +%s) - started )) s"
echo "release test: $failures failed"
[ "$failures" -eq 0 ]
