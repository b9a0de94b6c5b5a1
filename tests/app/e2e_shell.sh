#!/usr/bin/env bash
# End-to-end check of the application shell under Xvfb, with the program copied to the name
# CALC.EXE: what the desktop is told (window name, icon, icon name, WM_CLASS), no processor
# time while idle, the error box (caption, modality, place, dismissal, the window usable at
# once afterwards), SIGTERM ending it with exit code 0, and the start requests 7 and 3.
#
#   tests/app/e2e_shell.sh PROGRAM
#
# Exits 77 (skipped) when Xvfb, xdotool, x11-utils or ImageMagick is missing.
set -euo pipefail

program=${1:?usage: e2e_shell.sh PROGRAM}

. "$(dirname "$0")/../xvfb.sh"
require_tools Xvfb xdotool xwininfo xprop import convert

work=$(mktemp -d)
# Three X servers side by side, each with a program of its own, so that the two idle
# measurements (10 s each) run at the same time as each other and as the rest: "idle" (what the
# desktop is told, then idle with the focus on the connection choice), "caret" (idle with the
# caret blinking in U) and "box" (the error box, the session's end, the start requests).
declare -A display
servers=()
idle_pid="" caret_pid="" app_pid="" measures=()
cleanup() {
  local pid
  for pid in "${measures[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$idle_pid" "$caret_pid" "$app_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The shared helper's, with the stderr of each of the programs.
fail() {
  echo "FAIL: $*" >&2
  local err
  for err in "$work"/*/app.err; do
    if [ -s "$err" ]; then echo "--- stderr of the program on \"$(basename "$(dirname "$err")")\":" >&2; cat "$err" >&2; fi
  done
  exit 1
}

for name in idle caret box; do
  mkdir "$work/$name"
  start_xvfb "$work/$name"
  servers+=("$xvfb_pid")
  display[$name]=$DISPLAY
done
export QT_QPA_PLATFORM=xcb LC_ALL=C
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")/../ui" && pwd)/lsan.supp"
unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING RESOURCE_NAME

cp "$program" "$work/CALC.EXE"

start() {  # server arguments... : starts CALC.EXE on that X server and sets app_pid and window
  export DISPLAY=${display[$1]}
  "$work/CALC.EXE" "${@:2}" >"$work/$1/app.out" 2>"$work/$1/app.err" &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^Vuzurivov$' | head -n1) || fail "no window titled Vuzurivov"
  [ -n "$window" ] || fail "no window titled Vuzurivov"
}

shown() {  # waits up to 20 s for the window to be on the screen
  timeout 20 xdotool search --sync --onlyvisible --name '^Vuzurivov$' >/dev/null || fail "the window is not shown"
}

property() {  # window name : the value part of xprop's line
  xprop -id "$1" "$2" | sed -e 's/^[^=]*= //' -e 's/^[^:]*: *//'
}

# Screen coordinates of a point of the client area (the window's place without a window
# manager, from its layout).
X0=192
Y0=114

# Processor time in nanoseconds, exact (the scheduler's own account; /proc/PID/stat counts
# whole clock ticks, charged to whatever runs when the tick falls, so one short wake-up can
# show as 10 ms).
cpu() { cat /proc/"$app_pid"/task/*/schedstat | awk '{n += $1} END {printf "%d\n", n}'; }
wakeups() { cat /proc/"$app_pid"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}'; }
# Waits until the program has handled what it was sent: no wake-up for 0.3 s (looked at every
# 50 ms), for at most 5 s.
settle() {
  local last now quiet=0
  last=$(wakeups)
  for _ in $(seq 100); do
    sleep 0.05
    now=$(wakeups)
    if [ "$now" = "$last" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -lt 6 ] || return 0
    else
      quiet=0 last=$now
    fi
  done
}
measure() {  # where : 10 s of idle once the program has settled; sets ns and woke
  settle
  local cpu0 wake0
  cpu0=$(cpu); wake0=$(wakeups)
  sleep 10  # the measurement itself
  ns=$(($(cpu) - cpu0)); woke=$(($(wakeups) - wake0))
  echo "idle 10 s, $1: $((ns / 1000)) µs of processor time, $woke context switches over $(ls /proc/$app_pid/task | wc -l) threads"
}

start idle
idle_pid=$app_pid idle_window=$window
start caret
caret_pid=$app_pid caret_window=$window

# --- What the desktop is told, then idle: no processor time and no wake-ups over 10 s, with
# the focus on the connection choice. In an entry field the blinking caret wakes the program
# twice a second; that is measured and shown too, beside it.
(
  export DISPLAY=${display[idle]}
  app_pid=$idle_pid window=$idle_window
  [ "$(property "$window" _NET_WM_NAME)" = '"Vuzurivov"' ] || fail "_NET_WM_NAME is $(property "$window" _NET_WM_NAME)"
  [ "$(property "$window" _NET_WM_ICON_NAME)" = '"Calc"' ] || fail "_NET_WM_ICON_NAME is $(property "$window" _NET_WM_ICON_NAME)"
  [ "$(property "$window" WM_CLASS)" = '"CALC.EXE", "Calc"' ] || fail "WM_CLASS is $(property "$window" WM_CLASS)"
  xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "_NET_WM_ICON has no 32x32 image"
  echo "desktop: _NET_WM_NAME \"Vuzurivov\", _NET_WM_ICON 32x32, _NET_WM_ICON_NAME \"Calc\", WM_CLASS \"CALC.EXE\", \"Calc\""
  shown
  xdotool mousemove $((X0 + 200)) $((Y0 + 290))
  xdotool windowfocus --sync "$window"
  xdotool key Tab
  measure "focus on the connection choice"
  # At most two wake-ups (the X server may send one), each a few microseconds.
  [ "$woke" -le 2 ] || fail "the program woke $woke times while idle"
  [ "$ns" -le 1000000 ] || fail "the program took $((ns / 1000)) µs of processor time while idle"
) >"$work/idle/report" 2>&1 &
measures+=($!)
(
  export DISPLAY=${display[caret]}
  app_pid=$caret_pid window=$caret_window
  shown
  xdotool mousemove $((X0 + 200)) $((Y0 + 290))
  xdotool windowfocus --sync "$window"
  xdotool key Tab
  xdotool key shift+Tab
  measure "caret blinking in U"
  [ "$ns" -le 50000000 ] || fail "the program took $((ns / 1000)) µs of processor time while idle with the caret in U"
) >"$work/caret/report" 2>&1 &
measures+=($!)

# --- The error box: U holds a text that is not a number. Typed once the window is on the
# screen, has the focus and the program has done with its start.
start box
shown
xdotool mousemove $((X0 + 200)) $((Y0 + 290))
xdotool windowfocus --sync "$window"
settle
type_calculation x
# check_box WHICH: the box that is up says what the desktop must know of it; sets $box.
check_box() {
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Calc$' | head -n1) || fail "no $1 error box captioned Calc"
  [ "$(property "$box" _NET_WM_NAME)" = '"Calc"' ] || fail "the $1 box's _NET_WM_NAME is $(property "$box" _NET_WM_NAME)"
  property "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the $1 box is not modal"
  [ "$(printf '%d' "$(property "$box" WM_TRANSIENT_FOR | awk '{print $NF}')")" = "$window" ] ||
    fail "the $1 box is not transient for the main window"
  read -r bx by bw bh < <(xwininfo -id "$box" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
                         /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}')
  cx=$((bx + bw / 2)); cy=$((by + bh / 2))
  [ $((cx > 637 && cx < 643 && cy > 509 && cy < 515)) = 1 ] || fail "the $1 box's centre is at $cx,$cy, not the screen's"
  echo "$1 error box: caption \"Calc\", modal, transient for the main window, centred at $cx,$cy"
}
box_gone() {  # what : waits up to 5 s for the box to go after it
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Calc$' >/dev/null 2>&1 || break; sleep 0.1; done
  if xdotool search --onlyvisible --name '^Calc$' >/dev/null 2>&1; then fail "$1 did not dismiss the box"; fi
}
check_box first
# A click on "считать" and typing into the window do nothing while the box is up.
xdotool mousemove $((X0 + 640)) $((Y0 + 220)) click 1
xdotool windowfocus "$window" 2>/dev/null || true
xdotool type --delay 30 9
settle
[ "$(xdotool search --onlyvisible --name '^Calc$' | wc -l)" = 1 ] || fail "a second box came up"
# Escape dismisses it; the focus is back in R2, so Enter runs "считать" again at once: the
# same box, dismissed by Enter this time.
xdotool windowfocus --sync "$box"
xdotool key Escape
box_gone Escape
# The focus back in the main window (up to 5 s), and the program done with it.
for _ in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break; sleep 0.1; done
settle
xdotool key Return
timeout 10 xdotool search --sync --onlyvisible --name '^Calc$' >/dev/null 2>&1 || fail "Enter after the box did not run считать"
check_box second
xdotool windowfocus --sync "$box"
xdotool key Return
box_gone Enter
# U corrected by the user: the calculation shows a current (looked for every 0.1 s, for at
# most 5 s), and no box.
xdotool mousemove $((X0 + 80)) $((Y0 + 76)) click --repeat 3 1
xdotool type --delay 30 12
xdotool key Return
colours=1
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Calc$' >/dev/null 2>&1 && fail "a box came up for 12, 3, 6"
  import -window root "$work/after.png"
  colours=$(convert "$work/after.png" -crop "129x57+$((X0 + 536))+$((Y0 + 24))" +repage -format %k info:)
  [ "$colours" -gt 1 ] && break
  sleep 0.1
done
[ "$colours" -gt 1 ] || fail "the display shows no current after the box"
settle
xdotool search --onlyvisible --name '^Calc$' >/dev/null 2>&1 && fail "a box came up for 12, 3, 6"
echo "after the box: the window takes keys and clicks at once"

# --- The end of the session.
kill -TERM "$app_pid"
wait_end SIGTERM
echo "SIGTERM: exit code 0"

# --- Start request 7: mapped iconic, and without taking the focus.
start box --show-command=7
xprop -id "$window" WM_HINTS | grep -q 'Initial state is Iconic' || fail "the window does not start iconic"
[ "$(property "$window" _NET_WM_USER_TIME)" = 0 ] || fail "_NET_WM_USER_TIME is $(property "$window" _NET_WM_USER_TIME), not 0"
kill -HUP "$app_pid"
wait_end SIGHUP
echo "--show-command=7: WM_HINTS initial state Iconic, _NET_WM_USER_TIME 0; SIGHUP: exit code 0"

# --- Start request 3: maximised.
start box --show-command=3
state=$(property "$window" _NET_WM_STATE)
case $state in *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ*|*_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
  *) fail "_NET_WM_STATE is $state" ;; esac
kill -TERM "$app_pid"
wait_end SIGTERM
echo "--show-command=3: _NET_WM_STATE maximised"

# --- The two idle measurements' results; then both programs end on SIGTERM too.
for name in idle caret; do
  status=0
  wait "${measures[0]}" || status=$?
  measures=("${measures[@]:1}")
  cat "$work/$name/report"
  [ "$status" = 0 ] || exit 1
done
for app_pid in "$idle_pid" "$caret_pid"; do
  kill -TERM "$app_pid"
  wait_end SIGTERM
done
idle_pid="" caret_pid=""
echo "idle programs: SIGTERM, exit code 0"

echo "PASS: desktop properties, idle, error box, session end, start requests"
