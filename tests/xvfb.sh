# Helpers for the end-to-end scripts that run the program on an X server of their own. Source it:
#   . "$(dirname "$0")/../xvfb.sh"
#   read_arguments "$@"               # PROGRAM [--screenshot FILE]: sets program, screenshot
#   require_tools Xvfb xdotool        # exits 77 (skipped) when one is missing
#   start_xvfb "$work" [DEPTH [OPTION...]]   # sets xvfb_pid and exports DISPLAY; exits 1 on failure
#   start_session_xvfb                # a new folder $work and an X server in it, both gone at exit
#   fail "what went wrong"            # reports, with the program's stderr in $work/app.err
#   wait_end "what"                   # waits for $app_pid to end; fails unless with exit code 0
#   pixel / colours / expect_pixel    # read a picture of the screen (client area at X0, Y0)
#   type_calculation [U]; expect_series_result IMAGE   # U (12), 3 and 6 in series; the result

# For a sanitizer build: what the libraries keep until the end is not the program's (see
# tests/ui/lsan.supp); telling it needs whole allocation stacks.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/ui" && pwd)/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

read_arguments() {
  program=${1:?usage: $(basename "$0") PROGRAM [--screenshot FILE]}
  shift
  screenshot=""
  while [ $# -gt 0 ]; do
    case $1 in
      --screenshot) screenshot=${2:?--screenshot needs a file}; shift 2 ;;
      *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
  done
}

require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# Xvfb chooses a free display number itself and writes it to fd 3 once it accepts clients.
# -noreset: by default the server starts over when its last client leaves, and refuses
# connections while it does; a short client (the accessibility library reading the bus
# address, xdotool) ending just as the program connects made the program fail to start.
start_xvfb() {
  local work=$1 depth=${2:-24}
  shift $(($# < 2 ? $# : 2))
  Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp -noreset "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb reported no display" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# For the wrappers that run a test program on an X server of its own.
start_session_xvfb() {
  work=$(mktemp -d)
  xvfb_pid=""
  trap 'if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
        rm -rf "$work"' EXIT
  start_xvfb "$work"
}

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/app.err" ]; then echo "--- program's stderr:" >&2; cat "$work/app.err" >&2; fi
  exit 1
}

# Waits up to 10 s for the program ($app_pid) to end after `what` (the only argument); fails
# unless it has ended with exit code 0. Clears app_pid.
wait_end() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after $1"
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 0 ] || fail "exit code $status after $1"
}

# Pictures of the screen (ImageMagick). Points and rectangles other than pixel's are in the
# client area, whose top-left corner is at X0, Y0 on the screen.
pixel() {  # image x y -> "r,g,b" of that point of the screen
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
colours() {  # image x y w h -> number of distinct colours in that rectangle
  convert "$1" -crop "$4x$5+$((X0 + $2))+$((Y0 + $3))" +repage -format %k info:
}
expect_pixel() {  # image x y r,g,b what
  local got
  got=$(pixel "$1" $((X0 + $2)) $((Y0 + $3)))
  [ "$got" = "$4" ] || fail "$5 at ($2, $3) is $got, expected $4"
}

# The calculation the window checks type into the focused window, whose focus is in U: U (the
# argument, 12 when none), then 3 into R1 and 6 into R2 (the tab order is U, the connection
# choice, R1, считать, R2), and Enter.
type_calculation() {
  xdotool type --delay 30 "${1:-12}"
  xdotool key --delay 30 Tab Tab
  xdotool type --delay 30 3
  xdotool key --delay 30 Tab Tab
  xdotool type --delay 30 6
  xdotool key Return
}

# What the window shows after it (image): a current on the display, R1 and R2 in the series
# boxes, the parallel boxes blank, text in the three entries.
expect_series_result() {
  [ "$(colours "$1" 536 24 129 57)" -gt 1 ] || fail "the display shows no current"
  [ "$(colours "$1" 280 192 41 17)" -gt 1 ] || fail "the left series box is empty"
  [ "$(colours "$1" 355 192 37 17)" -gt 1 ] || fail "the right series box is empty"
  [ "$(colours "$1" 312 56 41 17)" = 1 ] || fail "the upper parallel box is not blank"
  [ "$(colours "$1" 315 104 37 17)" = 1 ] || fail "the lower parallel box is not blank"
  local entry x y
  for entry in "66 66" "66 98" "66 130"; do
    read -r x y <<<"$entry"
    [ "$(colours "$1" "$x" "$y" 30 16)" -gt 1 ] || fail "the entry at ($x, $y) shows no text"
  done
}
