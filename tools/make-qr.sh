#!/usr/bin/env bash
# Regenerates the About window's built-in images in src/ui/aboutimages/:
#   qrcode.png  125×125 RGBA, the QR code of the download address (qrencode)
#   logo.png     58×64 RGBA, the program's logo (drawn with ImageMagick, DejaVu Sans Bold)
#   icon.ico     one 29×32 picture, 32 bits per pixel (from the logo, packed with icotool)
# Usage: tools/make-qr.sh [DOWNLOAD-ADDRESS]
# The address defaults to the QUENLOR_DOWNLOAD_URL default of CMakeLists.txt; build with
# -DQUENLOR_DOWNLOAD_URL=... and run this with the same address to keep the two in step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/src/ui/aboutimages"
url="${1:-$(sed -n 's/^set(QUENLOR_DOWNLOAD_URL "\([^"]*\)".*/\1/p' "$root/CMakeLists.txt")}"
[[ -n "$url" ]] || { echo "no download address given"; exit 1; }
for tool in qrencode convert icotool; do
  command -v "$tool" >/dev/null || { echo "$tool not found (qrencode, imagemagick, icoutils)"; exit 1; }
done
font="${LOGO_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}"
mkdir -p "$out"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

# QR code: the largest whole module size that fits, centred on a white 125×125 square.
qrencode -l M -m 2 -s 1 -o "$tmp/qr1.png" -- "$url"
modules="$(identify -format '%w' "$tmp/qr1.png")"
scale=$((125 / modules))
[[ $scale -ge 1 ]] || { echo "address too long for a 125 pixel QR code"; exit 1; }
convert "$tmp/qr1.png" -filter point -resize "$((modules * scale))x$((modules * scale))" \
  -background white -gravity center -extent 125x125 -strip "PNG32:$out/qrcode.png"

# Logo: a blue rounded square holding a white "Q" above a small chain link.
convert -size 58x64 xc:none \
  -fill '#3465A4' -stroke '#204A87' -strokewidth 2 -draw 'roundrectangle 2,2 55,61 10,10' \
  -fill '#729FCF' -stroke none -draw 'roundrectangle 6,6 51,30 7,7' \
  -font "$font" -pointsize 38 -fill white -stroke '#204A87' -strokewidth 1 \
  -gravity north -annotate +0+3 'Q' \
  -gravity northwest -fill none -stroke '#FCE94F' -strokewidth 3 \
  -draw 'roundrectangle 13,47 31,56 4,4' -draw 'roundrectangle 27,47 45,56 4,4' \
  -strip "PNG32:$out/logo.png"

# Icon: the logo scaled into 29×32.
convert "$out/logo.png" -resize 29x32! -strip "PNG32:$tmp/icon.png"
icotool -c -o "$out/icon.ico" "$tmp/icon.png"

echo "wrote $out/qrcode.png (address $url), logo.png, icon.ico"
