#!/usr/bin/env bash
# Makes the Windows icon (kalventra-launcher.ico, checked in) from the
# drawing kalventra-launcher.svg. Needs rsvg-convert and icotool (Debian:
# librsvg2-bin, icoutils); the build itself does not.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 24 32 48 64)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" kalventra-launcher.svg -o "$work/$size.png"
done
rsvg-convert -w 256 -h 256 kalventra-launcher.svg -o "$work/256.png"
# The large one stays PNG inside the icon, as Windows allows.
icotool -c -o kalventra-launcher.ico $(printf "$work/%s.png " "${sizes[@]}") -r "$work/256.png"
