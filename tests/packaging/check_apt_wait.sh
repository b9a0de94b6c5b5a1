#!/usr/bin/env bash
# scripts/apt-wait, which every apt-get of the scripts goes through, against a second
# "apt-get update" that holds the package lists' lock (kept in its APT::Update::Pre-Invoke hook
# for a few seconds, as a slow mirror keeps it): on a private package list folder with a local
# source, so that neither root nor network is needed and the machine's own apt is not touched.
#   check_apt_wait.sh SOURCE_DIR
# Each case: how long the other update holds the lock, the wait apt-wait is given, the exit
# code expected and the least and most seconds it may take.
set -euo pipefail
apt_wait=$1/scripts/apt-wait
command -v apt-get >/dev/null || { echo "SKIP: no apt-get"; exit 77; }

work=$(mktemp -d)
other=
cleanup() {
  [ -z "$other" ] || kill "$other" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"  # root's apt reads a file: source as the user _apt
mkdir -p "$work/repo" "$work/lists/partial" "$work/cache/archives/partial" "$work/sources.d"
printf 'Package: vuz-apt-wait-check\nVersion: 1\nArchitecture: all\nFilename: ./none.deb\nSize: 1\nDescription: none\n' \
  >"$work/repo/Packages"
echo "deb [trusted=yes] file:$work/repo ./" >"$work/sources.list"
cat >"$work/apt.conf" <<EOF
Dir::State::Lists "$work/lists/";
Dir::Cache "$work/cache/";
Dir::Etc::SourceList "$work/sources.list";
Dir::Etc::SourceParts "$work/sources.d/";
EOF
export APT_CONFIG=$work/apt.conf
lock=$work/lists/lock

# Starts "apt-get update" holding the lists' lock for $1 seconds; returns once it holds it.
hold() {
  apt-get -qq -o "APT::Update::Pre-Invoke::=sleep $1" update >"$work/other.log" 2>&1 &
  other=$!
  for _ in $(seq 500); do
    [ -e "$lock" ] && grep -q ":$(stat -c %i "$lock") " /proc/locks && return 0
    sleep 0.01
  done
  cat "$work/other.log" >&2
  echo "FAIL: the other apt-get update never took $lock" >&2
  exit 1
}

failures=0
check() {  # name hold wait expected-status least most [apt-wait arguments...]
  local name=$1 held=$2 wait=$3 expected=$4 least=$5 most=$6 start status=0 took
  shift 6
  rm -f "$work/lists/"*_Packages*
  [ "$held" = 0 ] || hold "$held"
  start=$(date +%s.%N)
  VUZ_APT_WAIT=$wait "$apt_wait" "$@" >"$work/out" 2>&1 || status=$?
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  if [ -n "$other" ]; then wait "$other" 2>/dev/null || true; other=; fi
  # An update that succeeded has fetched the source's list.
  if [ "$status" = 0 ] && ! compgen -G "$work/lists/*_Packages*" >/dev/null; then status=lists-missing; fi
  if [ "$status" != "$expected" ] || awk -v t="$took" -v l="$least" -v m="$most" 'BEGIN { exit !(t < l || t > m) }'; then
    echo "FAIL: $name: exit $status after ${took} s (expected $expected within $least-$most s)"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name: exit $status after ${took} s"
  fi
}

# What apt-wait is for: apt-get alone gives up at once, whatever DPkg::Lock::Timeout says.
hold 3
status=0
apt-get -qq -o DPkg::Lock::Timeout=600 update >/dev/null 2>&1 || status=$?
wait "$other" || true
other=
echo "apt-get -o DPkg::Lock::Timeout=600 update beside another update: exit $status"

check "no other apt: updated at once" 0 600 0 0 3 update -qq
check "the other update ends after 4 s: waited for and updated" 4 600 0 3.5 9 update -qq
check "options before the command: waited for as well" 4 600 0 3.5 9 -qq -o Debug::NoLocking=0 update
# (apt-wait counts whole seconds of the clock: it gives up between 1 and 2 s after it began.)
check "the other update holds longer than the wait (2 s): apt-get's failure" 8 2 100 0.9 5 update -qq
# A failure of another kind is not waited on: the local source gone.
mv "$work/repo" "$work/repo.gone"
check "a source that cannot be read: apt-get's failure at once" 0 600 100 0 3 update -qq
mv "$work/repo.gone" "$work/repo"
[ "$failures" = 0 ]
