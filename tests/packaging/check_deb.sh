#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary directory and checks it: its control fields
# and run-time dependencies, its contents, a stripped program, and lintian with neither an error nor
# a warning.
#
# Usage: check_deb.sh BUILD_DIR APP_ID
set -euo pipefail

build=$1
app_id=$2

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf man col; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup --test installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
debs=("$work"/out/vuzurivov_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single vuzurivov_*.deb" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vuzurivov ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Section) && -n $(field Priority) ]] || fail "Section or Priority is missing"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer '$(field Maintainer)' has no address"

# Run-time dependencies: the linked Qt libraries (found by dpkg-shlibdeps), and what is loaded at run
# time, which no linker sees: the platform plugins, GIO and the font.
depends=$(field Depends)
for pkg in libc6 libstdc++6 libqt6core6 libqt6widgets6 qt6-qpa-plugins libglib2.0-0 fonts-dejavu-core fonts-dejavu-extra; do
  [[ ", $depends," == *", $pkg"[\ ,]* ]] || fail "Depends lacks $pkg: $depends"
done

# Recommended: the toolkit's Wayland plugin, which a Wayland session looks for first.
[[ ", $(field Recommends)," == *", qt6-wayland"[\ ,]* ]] || fail "Recommends lacks qt6-wayland: $(field Recommends)"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/vuzurivov ./usr/share/applications/vuzurivov.desktop \
            "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/icons/hicolor/48x48/apps/vuzurivov.png \
            ./usr/share/man/man1/vuzurivov.1.gz \
            ./usr/share/doc/vuzurivov/copyright ./usr/share/doc/vuzurivov/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

dpkg-deb -x "$deb" "$work/x"
if sections=$(readelf -SW "$work/x/usr/bin/vuzurivov" 2>&1); then
  if grep -qE '\.symtab|\.debug_' <<<"$sections"; then fail "usr/bin/vuzurivov is not stripped"; fi
else
  fail "usr/bin/vuzurivov is not an ELF file: $sections"
fi

# The manual page as man renders it: without groff's warnings, with its sections, and telling
# every option and variable the program heeds.
page="$work/x/usr/share/man/man1/vuzurivov.1.gz"
if ! warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
   [[ -n $warnings ]]; then
  fail "man reports on the manual page: $warnings"
fi
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO"; do
  grep -qx "$section" <<<"$rendered" || fail "the manual page has no section $section"
done
for word in --show-command=N --help --version -platform -display LC_ALL LC_NUMERIC LANG \
            XDG_CURRENT_DESKTOP DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM plasma-localerc; do
  grep -qF -- "$word" <<<"$rendered" || fail "the manual page does not mention $word"
done

# lintian refuses nothing by default; make errors and warnings fail, and show every tag it gives.
# (Its advice not to run as root is no finding about the package.)
if ! out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1 |
           grep -v '^running with root privileges is not recommended!$'; exit "${PIPESTATUS[0]}"); then
  fail "lintian:"$'\n'"$out"
else
  echo "lintian: ${out:-(no tags)}"
fi

if ((failures > 0)); then
  echo "Package fields:" >&2
  dpkg-deb -f "$deb" >&2
  exit 1
fi
echo "package OK: $(basename "$deb"), $(stat -c %s "$deb") bytes"
