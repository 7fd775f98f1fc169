#!/usr/bin/env bash
# Makes the desktop icons (data/icons/hicolor/<size>/apps/org.quenlor.Quenlor.png, 16 to
# 256 pixels) of the program's own icon, the clipboard with a small globe in its lower
# right corner (src/ui/resources/quenlor.ico, see tools/make-images.sh), from the same
# Tango icons: the pixel-drawn 16, 22, 24 and 32 pictures where Tango has them, its
# scalable drawings above. Needs tango-icon-theme, librsvg2-bin (rsvg-convert) and
# ImageMagick (convert).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tango="${TANGO_DIR:-/usr/share/icons/Tango}"
out="$root/data/icons/hicolor"
[[ -d "$tango/scalable" ]] || { echo "Tango icons not found in $tango (apt-get install tango-icon-theme)"; exit 1; }
command -v rsvg-convert >/dev/null || { echo "rsvg-convert not found (apt-get install librsvg2-bin)"; exit 1; }
command -v convert >/dev/null || { echo "convert not found (apt-get install imagemagick)"; exit 1; }
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

for s in 16 22 24 32 48 64 128 256; do
  e=$((s / 2))
  if [[ -f "$tango/${s}x${s}/actions/edit-paste.png" ]]; then
    base="$tango/${s}x${s}/actions/edit-paste.png"
  else
    rsvg-convert -w "$s" -h "$s" "$tango/scalable/actions/edit-paste.svg" -o "$tmp/base.png"
    base="$tmp/base.png"
  fi
  if [[ -f "$tango/${e}x${e}/apps/internet-web-browser.png" ]]; then
    globe="$tango/${e}x${e}/apps/internet-web-browser.png"
  elif [[ $e -lt 16 ]]; then
    convert "$tango/16x16/apps/internet-web-browser.png" -resize "${e}x${e}" "$tmp/globe.png"
    globe="$tmp/globe.png"
  else
    rsvg-convert -w "$e" -h "$e" "$tango/scalable/apps/internet-web-browser.svg" -o "$tmp/globe.png"
    globe="$tmp/globe.png"
  fi
  mkdir -p "$out/${s}x${s}/apps"
  convert "$base" "$globe" -gravity southeast -composite -strip "PNG32:$out/${s}x${s}/apps/org.quenlor.Quenlor.png"
done
echo "icons written to $out"
