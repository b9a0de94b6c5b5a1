#!/usr/bin/env bash
# Installs the built project into a temporary DESTDIR with the prefix /usr, as the Debian package
# does, and checks the tree a desktop sees: the program, the launcher entry and what it names, the
# icon at each launcher size, the AppStream metadata, the manual page and the copyright.
#
# Usage: check_install_tree.sh BUILD_DIR APP_ID ICON_SIZE...
set -euo pipefail

build=$1
app_id=$2
shift 2
icon_sizes=("$@")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli gzip od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup --test installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
# The install writes the build folder's install_manifest.txt, which the uninstall target reads: the
# manifest of the developer's own install is put back afterwards.
manifest=$build/install_manifest.txt
if [[ -f $manifest ]]; then cp -p "$manifest" "$work/manifest.saved"; fi
restore() {
  if [[ -f $work/manifest.saved ]]; then cp -p "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT
root=$work/root

if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
usr=$root/usr

# The program.
bin=$usr/bin/vuzurivov
[[ -f $bin && -x $bin ]] || fail "usr/bin/vuzurivov is missing or not executable"

# The launcher entry: the validator must have nothing to say about it, not even a hint.
desktop=$usr/share/applications/vuzurivov.desktop
if [[ ! -f $desktop ]]; then
  fail "usr/share/applications/vuzurivov.desktop is missing"
else
  if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $out ]]; then
    fail "desktop-file-validate:"$'\n'"$out"
  fi
  entry() { sed -n "s/^$1=//p" "$desktop"; }
  [[ $(entry Name) == Vuzurivov ]] || fail "Name is '$(entry Name)', not 'Vuzurivov'"
  [[ $(entry Terminal) == false ]] || fail "Terminal is '$(entry Terminal)', not 'false'"
  [[ -n $(entry 'Comment\[ru\]') ]] || fail "no Russian comment (Comment[ru])"
  [[ -n $(entry Comment) ]] || fail "no English comment"
  [[ -n $(entry Keywords) ]] || fail "no Keywords"
  categories=";$(entry Categories)"
  for c in Education Electronics; do
    [[ $categories == *";$c;"* ]] || fail "Categories '$(entry Categories)' lack $c"
  done
  # Exec must start the installed program by its bare name (found on PATH in /usr/bin).
  exec_line=$(entry Exec)
  read -r -a exec_words <<<"$exec_line"
  [[ ${exec_words[0]:-} == vuzurivov && -x $usr/bin/${exec_words[0]} ]] ||
    fail "Exec '$exec_line' does not name the installed usr/bin/vuzurivov"
  # Icon must be a theme name that the installed hicolor icons resolve.
  icon=$(entry Icon)
  [[ $icon == vuzurivov ]] || fail "Icon is '$icon', not the theme name 'vuzurivov'"
fi

# The icon: one PNG per size, in the directory of its size, really of that size.
for n in "${icon_sizes[@]}"; do
  png=$usr/share/icons/hicolor/${n}x${n}/apps/vuzurivov.png
  if [[ ! -f $png ]]; then
    fail "no ${n}x${n} icon (usr/share/icons/hicolor/${n}x${n}/apps/vuzurivov.png)"
    continue
  fi
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  width=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 ))
  height=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [[ $signature == 89504e470d0a1a0a ]] || fail "$png is not a PNG file"
  [[ $width == "$n" && $height == "$n" ]] || fail "$png is ${width}x${height}, not ${n}x${n}"
done

# The AppStream metadata, alone and together with the tree it describes, by this release's
# validator with every check it has, the pedantic ones included. What it may say: that the id has
# upper-case letters (the id is the program's published name and stays), and, from a validator
# older than AppStream 1.0, that it does not know <developer>, which 1.0 brought in place of the
# <developer_name> it now calls deprecated. Anything else fails.
appstream_major=$(appstreamcli --version | sed -nE 's/.*version:? *([0-9]+)\..*/\1/p')
appstream_check() {  # appstream_check validate|validate-tree PATH
  local out status=0 all findings
  out=$(appstreamcli "$1" --no-net --strict --pedantic "$2" 2>&1) || status=$?
  all=$(sed -nE 's/^ *([EWIP]): [^ ]+ ([a-z0-9-]+)( (.*))?$/\1 \2 \4/p' <<<"$out")
  findings=$(grep -vxE "P cid-contains-uppercase-letter $app_id" <<<"$all" |
    if [[ ${appstream_major:-0} -lt 1 ]]; then grep -vxE 'I unknown-tag developer'; else cat; fi || true)
  # A failure with none of the findings above (a file it cannot read) fails too.
  if [[ -n $findings ]] || { [[ $status != 0 ]] && [[ -z $all ]]; }; then
    fail "appstreamcli $1:"$'\n'"$out"
  fi
}
[[ -n $appstream_major ]] || fail "cannot tell appstreamcli's version: $(appstreamcli --version)"

metainfo=$usr/share/metainfo/$app_id.metainfo.xml
if [[ ! -f $metainfo ]]; then
  fail "usr/share/metainfo/$app_id.metainfo.xml is missing"
else
  appstream_check validate "$metainfo"
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
  grep -q '<launchable type="desktop-id">vuzurivov.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not name vuzurivov.desktop as its launchable"
  appstream_check validate-tree "$root"
fi

# Manual page, copyright and changelog as Debian expects them.
gzip -t "$usr/share/man/man1/vuzurivov.1.gz" 2>/dev/null || fail "no usable usr/share/man/man1/vuzurivov.1.gz"
gzip -t "$usr/share/doc/vuzurivov/changelog.gz" 2>/dev/null || fail "no usable usr/share/doc/vuzurivov/changelog.gz"
grep -q '^License: MIT' "$usr/share/doc/vuzurivov/copyright" 2>/dev/null ||
  fail "usr/share/doc/vuzurivov/copyright is missing or names no MIT licence"

# The uninstall target: every file of the manifest removed from the same DESTDIR, the program's
# own documentation folder with them; another program's file beside them kept; a second run finds
# nothing to do. (Run only when the install tree itself is sound.)
installed=$(grep -c . "$manifest")
if ((failures == 0)); then
  mkdir -p "$usr/share/applications"
  echo "[Desktop Entry]" >"$usr/share/applications/other.desktop"
  if ! DESTDIR=$root cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
    fail "the uninstall target failed:"$'\n'"$(cat "$work/uninstall.log")"
  fi
  while read -r name; do
    [[ ! -e $root$name && ! -L $root$name ]] || fail "uninstall left $name"
  done <"$manifest"
  left=$(cd "$root" && find . -mindepth 1 \! -type d | sort)
  [[ $left == ./usr/share/applications/other.desktop ]] ||
    fail "after the uninstall, not only another program's file is left but: ${left:-nothing}"
  [[ ! -e $usr/share/doc/vuzurivov ]] || fail "uninstall left the folder usr/share/doc/vuzurivov"
  if ! DESTDIR=$root cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
     ! grep -q "uninstall: 0 files removed" "$work/uninstall.log"; then
    fail "a second uninstall did not find nothing to do:"$'\n'"$(cat "$work/uninstall.log")"
  fi
  # A manifest that names a file an installed Debian package holds (an install into /usr before
  # the package was installed there): that file is left and the uninstall fails. dpkg-query is
  # stood in for, so that no file of this machine is ever at stake.
  mkdir -p "$work/stub"
  echo keep >"$work/stub/held"
  echo gone >"$work/stub/free"
  printf '#!/bin/sh\n[ "$2" = "%s" ] && echo "vuzurivov: $2" && exit 0\nexit 1\n' "$work/stub/held" \
    >"$work/stub/dpkg-query"
  chmod +x "$work/stub/dpkg-query"
  printf '%s\n' "$work/stub/held" "$work/stub/free" >"$manifest"
  if PATH=$work/stub:$PATH cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
    fail "the uninstall of a file a Debian package holds succeeded"
  fi
  [[ -f $work/stub/held ]] || fail "the uninstall removed a file a Debian package holds"
  [[ ! -e $work/stub/free ]] || fail "the uninstall left the other file beside one a package holds"
  # (CMake wraps its warnings' lines.)
  tr -s ' \n' '  ' <"$work/uninstall.log" | grep -q "held belongs to the Debian package vuzurivov" ||
    fail "the uninstall did not say which package holds the file:"$'\n'"$(cat "$work/uninstall.log")"
fi

if ((failures > 0)); then
  echo "Installed tree:" >&2
  (cd "$root" && find . -mindepth 1 | sort) >&2
  exit 1
fi
echo "installed tree OK: $installed files installed, then uninstalled"
