#!/usr/bin/env bash
# Regenerates the button images, window icons and the built-in program icon from the
# Tango icon theme (public domain; Debian package tango-icon-theme), and writes
# images/ORIGIN.md. Needs ImageMagick (convert) and icoutils (icotool).
#   tools/make-images.sh            # writes into images/ and src/ui/resources/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tango="${TANGO_DIR:-/usr/share/icons/Tango}"
out="$root/images"
res="$root/src/ui/resources"
[[ -d "$tango/16x16" ]] || { echo "Tango icons not found in $tango (apt-get install tango-icon-theme)"; exit 1; }
command -v convert >/dev/null || { echo "convert not found (apt-get install imagemagick)"; exit 1; }
command -v icotool >/dev/null || { echo "icotool not found (apt-get install icoutils)"; exit 1; }
mkdir -p "$out" "$res"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

origin=()
# png NAME SIZE TANGO-ICON: one PNG of the given size.
png() {
  local name="$1" size="$2" icon="$3"
  convert "$tango/${size}x${size}/$icon.png" -strip "PNG32:$out/$name"
  origin+=("| $name | ${size}×${size} | $icon |")
}
# ico NAME TANGO-ICON: an ICO holding the 16, 24 and 32 pixel pictures.
ico() {
  local name="$1" icon="$2"
  icotool -c -o "$out/$name" "$tango/16x16/$icon.png" "$tango/24x24/$icon.png" "$tango/32x32/$icon.png"
  origin+=("| $name | 16, 24, 32 (ICO) | $icon |")
}

# Toolbar (32 pixels).
png new.png 32 actions/document-new
png capture.png 32 actions/edit-paste
ico start.ico actions/media-playback-start
png stop.png 32 actions/media-playback-stop
ico screen.ico actions/edit-find-replace
ico setup.ico categories/preferences-system
png about.png 32 apps/help-browser
# Tabs and the buttons inside them (16 pixels).
png link.png 16 apps/internet-web-browser
png text.png 16 mimetypes/text-x-generic
png screen1.png 16 actions/edit-find
png screen2.png 16 actions/system-search
png o_c.png 16 actions/go-jump
png copy.png 16 actions/edit-copy
png open.png 16 actions/document-open
png delRep.png 16 actions/edit-clear
png delete.png 16 actions/edit-delete
png clean.png 16 places/user-trash
png top.png 16 actions/go-top
png up.png 16 actions/go-up
png down.png 16 actions/go-down
png bottom.png 16 actions/go-bottom
png excel.png 16 mimetypes/x-office-spreadsheet
png html.png 16 mimetypes/text-html
png undo.png 16 actions/edit-undo
png newS.png 16 actions/list-add
png edit.png 16 apps/accessories-text-editor

# Built-in program icon: the clipboard with a small globe in its lower right corner.
for s in 16 24 32; do
  e=$((s / 2))
  convert "$tango/${s}x${s}/actions/edit-paste.png" \
    \( "$tango/16x16/apps/internet-web-browser.png" -resize "${e}x${e}" \) \
    -gravity southeast -composite -strip "PNG32:$tmp/q$s.png"
done
icotool -c -o "$res/quenlor.ico" "$tmp/q16.png" "$tmp/q24.png" "$tmp/q32.png"

{
  echo "# Origin of the images"
  echo
  echo "Every picture in this folder (except Template.html) and the built-in program icon"
  echo "src/ui/resources/quenlor.ico come from the Tango icon theme (public domain), as"
  echo "installed by Debian's tango-icon-theme package in /usr/share/icons/Tango. They were"
  echo "renamed and, for the .ico files, packed with icotool; tools/make-images.sh"
  echo "regenerates all of them."
  echo
  echo "| File | Size | Tango icon |"
  echo "|---|---|---|"
  printf '%s\n' "${origin[@]}"
  echo "| src/ui/resources/quenlor.ico | 16, 24, 32 (ICO) | actions/edit-paste with apps/internet-web-browser composited at half size |"
} > "$out/ORIGIN.md"
echo "images written to $out"
