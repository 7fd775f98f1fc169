#!/usr/bin/env bash
# "停止" and closing the real window while the listener's read is held by an owner that
# trickles its text through INCR one byte every 400 ms: a portable copy of the program
# listening from the start, under its own Xvfb. Prints how long the window took from the
# click on "停止" until it showed the idle title, and from the close request until the
# process ended (targets: 0.5 s each; the read itself gives up after 1 s).
# Usage: bench/window_stop.sh [build-dir] [runs]   (the build needs the tests' helper
# clipboard_x11_offer, or the benchmarks' bench_clipboard_owner)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-5}"
[[ -x "$build/bin/quenlor" ]] || { echo "window_stop: $build/bin/quenlor is missing"; exit 1; }
owner="$build/tests/clipboard/clipboard_x11_offer"
[[ -x "$owner" ]] || owner="$build/bench/bench_clipboard_owner"
[[ -x "$owner" ]] || { echo "window_stop: no owner helper in $build (build with tests or benchmarks)"; exit 1; }
owner="$(realpath "$owner")"

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$build/bin/quenlor" "$dir/"
cp -r "$build/bin/images" "$dir/"
python3 - "$dir/system.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE setup (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT)")
for k, v in [("AutoStart", "1"), ("AutoSave", "1")]:
    db.execute("INSERT INTO setup (name, value) VALUES (?, ?)", (k, v))
db.commit()
PY
cat >"$dir/xact.py" <<'PY'
# One action on the window, timed from the moment it reaches the X server:
#   xact.py click WIN X Y   press and release the left button at X,Y of the window, then
#                           wait until the title no longer says 【监听中】; prints ms
#   xact.py close WIN PID   ask the window to close (WM_DELETE_WINDOW), as a window
#                           manager does, and wait until the process PID has ended;
#                           prints ms
import ctypes, sys, time
from ctypes import c_void_p, c_ulong, c_long, c_int, c_uint, c_char_p, POINTER, byref
x = ctypes.cdll.LoadLibrary("libX11.so.6")
xt = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = c_void_p
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, c_void_p]
x.XFlush.argtypes = [c_void_p]
x.XSync.argtypes = [c_void_p, c_int]
x.XDefaultRootWindow.restype = c_ulong
x.XDefaultRootWindow.argtypes = [c_void_p]
x.XTranslateCoordinates.argtypes = [c_void_p, c_ulong, c_ulong, c_int, c_int, POINTER(c_int), POINTER(c_int),
                                    POINTER(c_ulong)]
x.XWarpPointer.argtypes = [c_void_p, c_ulong, c_ulong, c_int, c_int, c_uint, c_uint, c_int, c_int]
x.XGetWindowProperty.argtypes = [c_void_p, c_ulong, c_ulong, c_long, c_long, c_int, c_ulong, POINTER(c_ulong),
                                 POINTER(c_int), POINTER(c_ulong), POINTER(c_ulong), POINTER(c_void_p)]
x.XFree.argtypes = [c_void_p]
xt.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
d = x.XOpenDisplay(None)
w = int(sys.argv[2])
def title():
    t, f, n, after, data = c_ulong(), c_int(), c_ulong(), c_ulong(), c_void_p()
    x.XGetWindowProperty(d, w, x.XInternAtom(d, b"_NET_WM_NAME", 0), 0, 1024, 0,
                         x.XInternAtom(d, b"UTF8_STRING", 0), byref(t), byref(f), byref(n), byref(after), byref(data))
    s = ctypes.string_at(data, n.value).decode("utf-8", "replace") if data else ""
    if data: x.XFree(data)
    return s
if sys.argv[1] == "click":
    rx, ry, child = c_int(), c_int(), c_ulong()
    x.XTranslateCoordinates(d, w, x.XDefaultRootWindow(d), int(sys.argv[3]), int(sys.argv[4]), byref(rx), byref(ry),
                            byref(child))
    x.XWarpPointer(d, 0, x.XDefaultRootWindow(d), 0, 0, 0, 0, rx.value, ry.value)
    x.XSync(d, 0)
    time.sleep(0.05)
    xt.XTestFakeButtonEvent(d, 1, 1, 0)
    xt.XTestFakeButtonEvent(d, 1, 0, 0)
    x.XSync(d, 0)
    t0 = time.monotonic()
    while "监听中" in title():
        if time.monotonic() - t0 > 60: break
        time.sleep(0.001)
    print(round((time.monotonic() - t0) * 1000))
else:
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                    ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("data", c_long * 5)]
    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", c_long * 24)]
    e = Event()
    e.xclient.type, e.xclient.window, e.xclient.format = 33, w, 32
    e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    pid = int(sys.argv[3])
    def running():
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
        except OSError:
            return False
    x.XSendEvent(d, w, 0, 0, byref(e))
    x.XSync(d, 0)
    t0 = time.monotonic()
    while running() and time.monotonic() - t0 < 60:
        time.sleep(0.001)
    print(round((time.monotonic() - t0) * 1000))
PY

cat >"$dir/drive.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
dir="$1" owner="$2" runs="$3"
listening() { xdotool search --name '监听中' 2>/dev/null | head -1; }
# Starts the trickling owner and waits until the listener's read has reached it.
trickle() {
  exec 3< <("$owner" --trickle 400 2>/dev/null)
  read -r -t 10 line <&3 && [[ "$line" == ready ]] || { echo "window_stop: the owner did not start"; exit 1; }
  read -r -t 10 line <&3 && [[ "$line" == asked ]] || { echo "window_stop: the listener never read"; exit 1; }
  sleep 0.2 # the read is now waiting for the next byte
}
for run in $(seq "$runs"); do
  "$dir/quenlor" >>"$dir/quenlor.log" 2>&1 &
  pid=$!
  for _ in $(seq 200); do [[ -n "$(listening)" ]] && break; sleep 0.05; done
  win="$(listening)"
  [[ -n "$win" ]] || { echo "window_stop: the window never started listening"; kill $pid; exit 1; }
  sleep 0.3
  trickle
  stop=$(python3 "$dir/xact.py" click "$win" 153 15)
  # Listening again, the same owner holding the read; then the close request.
  xdotool mousemove --window "$win" 110 15 click 1
  for _ in $(seq 200); do [[ -n "$(listening)" ]] && break; sleep 0.01; done
  trickle
  close=$(python3 "$dir/xact.py" close "$win" $pid)
  wait $pid 2>/dev/null || true
  exec 3<&-
  # The same close with no read under way, for comparison.
  "$dir/quenlor" >>"$dir/quenlor.log" 2>&1 &
  pid=$!
  for _ in $(seq 200); do [[ -n "$(listening)" ]] && break; sleep 0.05; done
  win="$(listening)"
  sleep 0.3
  idle=$(python3 "$dir/xact.py" close "$win" $pid)
  wait $pid 2>/dev/null || true
  echo "run $run: 停止 during the read ${stop} ms; close during the read ${close} ms; close while idle ${idle} ms"
done
EOF
chmod +x "$dir/drive.sh"
xvfb-run -a -s '-screen 0 1920x1080x24' "$dir/drive.sh" "$dir" "$owner" "$runs"
