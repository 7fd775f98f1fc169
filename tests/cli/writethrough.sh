#!/usr/bin/env bash
# write and export go through to what the name stands for: a link's file is replaced and
# the link stays; a FIFO, a device and standard output are written into, never renamed over.
source "$(dirname "$0")/harness.sh"

records="1${T}http://a.example/s/1${T}abcd${T}${T}自定义"
# Each writer reads its input from standard input and writes the file named last.
write_txt() { printf '第一行\n' | "$cli" write "$1"; }
export_txt() { printf '%s\n' "$records" | "$cli" export --format txt "$1"; }
export_xlsx() { printf '%s\n' "$records" | "$cli" export --format xlsx "$1"; }

for w in write_txt export_txt export_xlsx; do
  d="$tmp/$w"
  mkdir -p "$d/real"
  printf 'old' > "$d/real/file"
  chmod 640 "$d/real/file"
  ln -s real/file "$d/link"
  "$w" "$d/link"; check "$w-link-exit" 0 $?
  check "$w-link-stays" yes "$([[ -L "$d/link" ]] && echo yes)"
  check "$w-file-replaced" yes "$([[ "$(head -c 3 "$d/real/file")" != old && -s "$d/real/file" ]] && echo yes)"
  check "$w-mode-kept" 640 "$(stat -c %a "$d/real/file")"
  check "$w-nothing-left" file "$(ls -A "$d/real")"

  mkfifo "$d/fifo"
  cat "$d/fifo" > "$d/from-fifo" &
  reader=$!
  "$w" "$d/fifo"; check "$w-fifo-exit" 0 $?
  wait "$reader"
  check "$w-fifo-stays" yes "$([[ -p "$d/fifo" ]] && echo yes)"
  check "$w-fifo-read" yes "$([[ -s "$d/from-fifo" ]] && echo yes)"

  # Standard output: a pipe, and a file opened for appending (what was there stays).
  check "$w-stdout-pipe" yes "$([[ -n "$("$w" /dev/stdout | head -c 2 | hex)" ]] && echo yes)"
  printf 'before\n' > "$d/out"
  "$w" /dev/stdout >> "$d/out"; check "$w-stdout-exit" 0 $?
  check "$w-stdout-appended" before "$(head -n 1 "$d/out")"
  check "$w-stdout-grew" yes "$([[ $(stat -c %s "$d/out") -gt 7 ]] && echo yes)"
  if [[ ! -L /dev/stdout ]]; then
    # Put back what a write renamed over it, so that the machine keeps its /dev/stdout.
    rm -f /dev/stdout && ln -s /proc/self/fd/1 /dev/stdout
    check "$w-dev-stdout-stays-a-link" link replaced
  fi
  # A character device of the test's own (making one needs root).
  if mknod "$d/null" c 1 3 2>/dev/null; then
    "$w" "$d/null"; check "$w-device-exit" 0 $?
    check "$w-device-stays" yes "$([[ -c "$d/null" ]] && echo yes)"
  fi
done

finish
