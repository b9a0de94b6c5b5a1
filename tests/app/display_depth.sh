#!/usr/bin/env bash
# The program on X displays of 8, 15 and 16 bits of colour. On 8 bits (a colour map), which the
# toolkit cannot draw on, it must end at once with exit code 1 and one line on stderr that says
# why (not a crash after a flood of painter warnings); on 15 and 16 bits, which it draws on, the
# window must come up, compute 12, 3 and 6 in series, and end with exit code 0 on «Выход».
#   tests/app/display_depth.sh PROGRAM
set -euo pipefail
program=${1:?usage: display_depth.sh PROGRAM}
. "$(dirname "$0")/../xvfb.sh"
require_tools Xvfb xdotool import convert
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
# For a sanitizer build, which ends the program through «Выход» here: what libdbus keeps until
# the end is not ours; telling it needs whole allocation stacks.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")/../ui" && pwd)/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

stop_xvfb() {
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
  rm -f "$work/display"
}

start_xvfb "$work" 8
status=0
timeout 20 "$program" >"$work/app.out" 2>"$work/app.err" || status=$?
[ "$status" -eq 1 ] || fail "8-bit display: exit code $status, expected 1"
[ "$(wc -l <"$work/app.err")" -eq 1 ] || fail "8-bit display: $(wc -l <"$work/app.err") lines on stderr, expected 1"
grep -q "8-bit colour" "$work/app.err" || fail "8-bit display: the message does not name the colour depth"
stop_xvfb

# The client area's top-left corner on the screen (no window manager, so no frame).
X0=192
Y0=114
for depth in 15 16; do
  start_xvfb "$work" "$depth"
  "$program" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" | head -n1) ||
    fail "$depth-bit display: no window came up"
  xdotool windowfocus --sync "$window"
  sleep 0.3
  type_calculation
  sleep 0.5
  import -window root "$work/after.png"
  expect_series_result "$work/after.png"
  xdotool mousemove $((X0 + 640)) $((Y0 + 252)) click 1
  wait_end "Выход on the $depth-bit display"
  [ ! -s "$work/app.err" ] || fail "$depth-bit display: the program wrote to stderr"
  stop_xvfb
done
echo "PASS: 8-bit display refused in one line with exit code 1; 15 and 16 bits compute and exit 0"
