# Helpers for the end-to-end scripts that run the program on an X server of their own. Source it:
#   . "$(dirname "$0")/../xvfb.sh"
#   require_tools Xvfb xdotool        # exits 77 (skipped) when one is missing
#   start_xvfb "$work" [DEPTH]        # sets xvfb_pid and exports DISPLAY; exits 1 on failure
#   fail "what went wrong"            # reports, with the program's stderr in $work/app.err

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
start_xvfb() {
  local work=$1 depth=${2:-24}
  Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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

fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/app.err" ]; then echo "--- program's stderr:" >&2; cat "$work/app.err" >&2; fi
  exit 1
}
