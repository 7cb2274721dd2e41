# shellcheck shell=bash
# Sourced by the shell tests that run a list of checks and go on past a
# failed one (scripts/test-release.sh, tests/package/install-test.sh): each
# says "ok: WHAT" or "FAILED: WHAT", and $failures counts the failed ones.

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
check() {  # check WHAT COMMAND...: passes when the command succeeds; its status
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; return 1; fi
}
