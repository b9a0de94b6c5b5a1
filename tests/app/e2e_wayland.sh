#!/usr/bin/env bash
# End-to-end check of the real program on Wayland, with the toolkit's own Wayland plugin
# (qt6-wayland) under Debian's compositor weston:
#   1. weston's headless backend, with no X server at all (DISPLAY unset) and the toolkit left
#      to choose its platform on a Wayland session: the window is mapped as an xdg toplevel
#      titled "Vuzurivov" with the app id "vuzurivov", drawn (weston's screenshot), no word on
#      standard error, and SIGTERM ends the program with exit code 0;
#   2. a calculation by keys: the headless backend has no seat (no keyboard), so weston runs
#      here on its X11 backend inside an Xvfb, whose keyboard and pointer become the seat's:
#      12, Tab Tab, 3, Tab Tab, 6, Enter; the display and the series boxes show the result;
#      "Выход", clicked, ends the program with exit code 0.
#
#   tests/app/e2e_wayland.sh PROGRAM [--screenshot FILE]
#
# --screenshot writes the screen after the calculation by keys to FILE (PNG).
# Exits 77 (skipped) when weston, its clients, the Wayland plugin, Xvfb, xdotool or ImageMagick
# is missing.
set -euo pipefail

. "$(dirname "$0")/../xvfb.sh"
read_arguments "$@"
require_tools weston weston-debug weston-screenshooter Xvfb xdotool xwininfo import convert
# The plugin is libqwayland-generic.so up to Qt 6.9 (12's 6.4, 13's 6.8) and libqwayland.so from
# 6.10 on (unstable's 6.11).
plugin=$(find /usr/lib/*/qt6/plugins/platforms \( -name 'libqwayland-generic.so' -o -name 'libqwayland.so' \) \
         2>/dev/null | head -n1)
[ -n "$plugin" ] || { echo "SKIP: the Qt Wayland plugin (qt6-wayland) is not installed"; exit 77; }

work=$(mktemp -d)
xvfb_pid=""
weston_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$weston_pid" ]; then kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The compositor's and the clients' own runtime folder and socket; no panel, no on-screen
# keyboard (weston shows one for every focused entry otherwise), no animations (a window fading
# in has other colours).
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=vuz-e2e-wayland
printf '[core]\nidle-time=0\n\n[input-method]\npath=\n\n[shell]\npanel-position=none\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' >"$work/weston.ini"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_WAYLAND_DISABLE_WINDOWDECORATION
# A UTF-8 locale, as every Debian session has: in plain "C" the toolkit (Qt 6.8 and later) warns
# on stderr that it switches to C.UTF-8, which is no message of the program's. Its "." is C's.
export XDG_SESSION_TYPE=wayland LC_ALL=C.UTF-8
# For a sanitizer build: what libdbus and Qt's Wayland plugin keep until the end is not ours;
# telling it needs whole allocation stacks.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")/../ui" && pwd)/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

start_weston() {  # backend options... : starts weston and waits for its socket
  rm -f "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY.lock"
  weston --socket="$WAYLAND_DISPLAY" --config="$work/weston.ini" --debug --use-pixman "$@" \
         >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && return 0
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/weston.log" >&2
  fail "weston did not start ($*)"
}

stop_weston() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  weston_pid=""
}

# The program's xdg toplevel in weston's scene graph: sets toplevel (the view's line), and
# X0 Y0, the place of the window's client area on the screen (where its opaque area begins:
# the toolkit's frame is drawn in the same surface, around it).
find_toplevel() {
  local graph
  for _ in $(seq 100); do
    graph=$(timeout 5 weston-debug scene-graph 2>/dev/null || true)
    toplevel=$(grep -A2 "role xdg_toplevel, PID $app_pid," <<<"$graph" || true)
    if grep -q 'opaque: (' <<<"$toplevel"; then
      read -r X0 Y0 < <(sed -n 's/.*\[opaque: (\([0-9]*\), \([0-9]*\)).*/\1 \2/p' <<<"$toplevel" | head -n1)
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window was mapped"
    sleep 0.1
  done
  fail "no xdg toplevel of the program in weston's scene graph"
}

# --- 1. Headless: no X server, the toolkit's own choice on a Wayland session.
start_weston --backend=headless-backend.so --width=1280 --height=1024
(unset DISPLAY; exec "$program") >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
find_toplevel
# weston 10 and 14 (12's and 13's) write the view's name as "..., top-level window 'T' of ID, ...",
# weston 16 (unstable's) quotes the whole: "..., 'top-level window 'T' of ID'):".
grep -Eq "top-level window 'Vuzurivov' of vuzurivov[,']" <<<"$toplevel" ||
  fail "the toplevel is not 'Vuzurivov' of vuzurivov: $toplevel"
sleep 0.3
(cd "$work" && timeout 10 weston-screenshooter) || fail "weston-screenshooter failed"
shot=$(ls "$work"/wayland-screenshot-*.png)
expect_pixel "$shot" 540 75 166,202,240 "the display's sky blue"
expect_pixel "$shot" 515 150 192,192,192 "the ammeter's silver body"
expect_pixel "$shot" 548 228 255,0,0 "the red terminal"
[ "$(colours "$shot" 536 24 129 57)" = 1 ] || fail "the display is not empty at start"
[ ! -s "$work/app.err" ] || fail "the program wrote to standard error"
kill -TERM "$app_pid"
wait_end SIGTERM
stop_weston
echo "headless: xdg toplevel 'Vuzurivov' of vuzurivov, client area at $X0,$Y0, drawn; nothing on stderr; SIGTERM: exit code 0"

# --- 2. Keys: weston on its X11 backend inside an Xvfb.
# weston's X window is smaller than the screen, so that the pointer can enter it: weston follows
# the X pointer only from its first entry on.
start_xvfb "$work"
start_weston --backend=x11-backend.so --width=1200 --height=1000
compositor=$(xwininfo -root -tree | awk '/"Weston Compositor/ {print $1; exit}')
[ -n "$compositor" ] || fail "no window of weston on the X server"
(unset DISPLAY; exec "$program") >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
find_toplevel
# Keys go to weston's X window, and from weston to the toplevel it activated. A click on a bare
# spot of the client area activates the window for certain (a window mapped while weston's X
# window had no focus may be left inactive); it moves no focus inside the window.
xdotool windowfocus --sync "$compositor"
xdotool mousemove 1270 1020
sleep 0.1
xdotool mousemove $((X0 + 450)) $((Y0 + 250))
sleep 0.1
xdotool click 1
sleep 0.3
import -window root "$work/before.png"
[ "$(colours "$work/before.png" 536 24 129 57)" = 1 ] || fail "the display is not empty at start"
type_calculation
shown=0
for _ in $(seq 50); do
  sleep 0.1
  import -window root "$work/after.png"
  if [ "$(colours "$work/after.png" 536 24 129 57)" -gt 1 ]; then shown=1; break; fi
done
[ "$shown" = 1 ] || fail "the display shows no current"
expect_pixel "$work/after.png" 540 75 166,202,240 "the display's sky blue"
expect_series_result "$work/after.png"
if [ -n "$screenshot" ]; then cp "$work/after.png" "$screenshot"; fi
xdotool mousemove $((X0 + 640)) $((Y0 + 252)) click 1
wait_end "Выход"
[ ! -s "$work/app.err" ] || fail "the program wrote to standard error"
echo "keys under weston's X11 backend: 12, 3, 6 and Enter computed; Выход: exit code 0"
echo "PASS: Wayland window, title, app id, drawing, calculation by keys, Выход"
