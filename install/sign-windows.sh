#!/usr/bin/env bash
# Signs a Windows program with Authenticode (osslsigncode):
#
#   sign-windows.sh FILE [SIGNED]
#
# into SIGNED, or FILE itself when no SIGNED is given (the installer's build
# signs its uninstaller and itself that way). The build passes its settings
# in the environment:
#   KAL_OSSLSIGNCODE        the osslsigncode program
#   KAL_SIGN_PKCS12         the certificate and key, a PKCS#12 file
#   KAL_SIGN_PASSWORD_ENV   the name of the environment variable that holds its password
#   KAL_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server, or empty for none
# The password goes to osslsigncode on its standard input: it is on no
# command line and in no file.
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: sign-windows.sh FILE [SIGNED]" >&2; exit 2; }
in=$1
out=${2:-$1}
name=${KAL_SIGN_PASSWORD_ENV:-}
if [ -z "$name" ] || [ -z "${!name+set}" ]; then
  echo "sign-windows.sh: the password of $KAL_SIGN_PKCS12 is not in the environment: set the variable ${name:-named by KAL_SIGN_PASSWORD_ENV} for the build" >&2
  exit 1
fi
timestamp=()
[ -z "${KAL_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$KAL_SIGN_TIMESTAMP_URL")

# Written beside the result and moved over it once complete: a failed
# signature leaves no file behind that could pass for a signed one.
partial="$out.signing"
rm -f "$partial"
log=$(printf '%s' "${!name}" | "${KAL_OSSLSIGNCODE:-osslsigncode}" sign -pkcs12 "$KAL_SIGN_PKCS12" -readpass - \
        -h sha256 -n "Kalventra Launcher" "${timestamp[@]}" -in "$in" -out "$partial" 2>&1) || {
  rm -f "$partial"
  [ "$out" != "$in" ] || rm -f "$in"
  printf 'sign-windows.sh: %s could not be signed:\n%s\n' "$in" "$log" >&2
  exit 1
}
chmod 0644 "$partial"
mv -f "$partial" "$out"
