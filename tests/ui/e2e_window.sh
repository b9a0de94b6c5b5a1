#!/usr/bin/env bash
# End-to-end check of the real program on an X server of its own (Xvfb): the window's title,
# position and size, typing 12, 3 and 6 and pressing Enter, the screen afterwards, and
# "Выход" ending the process with exit code 0.
#
#   tests/ui/e2e_window.sh PROGRAM [--screenshot FILE]
#
# --screenshot writes the window as it looks after the calculation to FILE (PNG).
# Exits 77 (skipped) when Xvfb, xdotool, x11-utils or ImageMagick is missing.
set -euo pipefail

. "$(dirname "$0")/../xvfb.sh"
read_arguments "$@"
require_tools Xvfb xdotool xwininfo xprop import convert

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"
export QT_QPA_PLATFORM=xcb
# For a sanitizer build: what libdbus keeps until the end is not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp"
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING

"$program" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vuzurivov$' | head -n1) ||
  fail "no visible window titled Vuzurivov"
[ -n "$window" ] || fail "no visible window titled Vuzurivov"

# Title and geometry. Without a window manager there is no frame: the outer rectangle is the
# window's own.
xprop -id "$window" _NET_WM_NAME | grep -q '= "Vuzurivov"$' || fail "_NET_WM_NAME is not Vuzurivov"
xprop -id "$window" WM_NAME | grep -q '= "Vuzurivov"$' || fail "WM_NAME is not Vuzurivov"
info=$(xwininfo -id "$window")
geometry=$(awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
                    /^ *Width/ {w=$2} /^ *Height/ {h=$2}
                    END {gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h);
                         print x "," y " " w "x" h}' <<<"$info")
[ "$geometry" = "192,114 713x319" ] || fail "window at $geometry, expected 192,114 713x319"

# Screen coordinates of a point of the client area.
X0=192
Y0=114

xdotool mousemove $((X0 + 200)) $((Y0 + 290))
xdotool windowfocus --sync "$window"
sleep 0.3
import -window root "$work/before.png"
[ "$(colours "$work/before.png" 536 24 129 57)" = 1 ] || fail "the display is not empty at start"

# The focus starts in U.
type_calculation
sleep 0.5
import -window root "$work/after.png"

expect_pixel "$work/after.png" 540 75 166,202,240 "the display's sky blue"
expect_pixel "$work/after.png" 515 150 192,192,192 "the ammeter's silver body"
expect_pixel "$work/after.png" 570 148 128,128,128 "the grey dial"
expect_pixel "$work/after.png" 600 148 0,0,0 "the needle"
expect_pixel "$work/after.png" 548 228 255,0,0 "the red terminal"
expect_pixel "$work/after.png" 306 50 255,255,255 "the upper parallel box"
expect_pixel "$work/after.png" 260 201 0,0,0 "the series wire"
expect_series_result "$work/after.png"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the calculation"

if [ -n "$screenshot" ]; then
  convert "$work/after.png" -crop "713x319+$X0+$Y0" +repage "$screenshot"
fi

# "Выход" ends the process at once with exit code 0.
xdotool mousemove $((X0 + 640)) $((Y0 + 252)) click 1
status=0
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program is still running after Выход"; fi
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit code $status after Выход"
if xdotool search --onlyvisible --name '^Vuzurivov$' >/dev/null 2>&1; then
  fail "the window is still shown after Выход"
fi
echo "PASS: window, typing, Enter, screen and Выход"
