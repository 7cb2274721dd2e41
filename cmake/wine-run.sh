#!/bin/sh
# Runs a Windows test program under Wine for CTest: the Wine that
# scripts/wine-env.sh chose, or the system's own.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "${KAL_WINE:-wine}" "$@"
