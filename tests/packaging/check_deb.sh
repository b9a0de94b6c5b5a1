#!/usr/bin/env bash
# Checks the Debian package: its control fields and run-time dependencies, its contents, a
# stripped program, the manual page, and lintian with nothing to say, pedantic tags included.
#
# Usage: check_deb.sh DEB APP_ID                  # a package made already
#        check_deb.sh --build SOURCE_DIR APP_ID   # makes it first from the source package in
#                                                 # SOURCE_DIR (dpkg-buildpackage, without the
#                                                 # tests, in a copy of the tree)
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in dpkg-buildpackage dpkg-deb dpkg-query lintian readelf man col; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup --test installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $1 == --build ]]; then
  source_dir=$2
  app_id=$3
  # A copy of the tree without build folders, as a source package unpacks.
  mkdir "$work/src"
  tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./out \
    -cf - . | tar -C "$work/src" -xf -
  jobs=$(nproc)
  if ! (cd "$work/src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
        dpkg-buildpackage -b -uc -us --build-profiles=nocheck) >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    echo "FAIL: dpkg-buildpackage failed" >&2
    exit 1
  fi
  debs=("$work"/vuzurivov_*.deb)
  [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL: dpkg-buildpackage made no single vuzurivov_*.deb" >&2; exit 1; }
  deb=${debs[0]}
else
  deb=$(realpath "$1")
  app_id=$2
fi
host_arch=$(dpkg-deb -f "$deb" Architecture)

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vuzurivov ]] || fail "Package is '$(field Package)'"
[[ $host_arch == "$(dpkg --print-architecture)" || $1 != --build ]] || fail "Architecture is '$host_arch'"
[[ -n $(field Section) && -n $(field Priority) ]] || fail "Section or Priority is missing"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer '$(field Maintainer)' has no address"

# Run-time dependencies: the package of each library the program is linked with, as this
# system names it (libqt6core6 on Debian 12, libqt6core6t64 on 13), found by dpkg-shlibdeps;
# and what is loaded at run time, which no linker sees: the platform plugins, GIO (by the
# package that holds it here) and the font.
dpkg-deb -x "$deb" "$work/x"
depends=$(field Depends)
needed=$(readelf -dW "$work/x/usr/bin/vuzurivov" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[[ -n $needed ]] || fail "usr/bin/vuzurivov names no libraries"
multiarch=$(dpkg-architecture -a "$host_arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
libpkgs=()
for lib in $needed; do
  owner=$(dpkg-query -S "*/$multiarch/$lib" 2>/dev/null | sed -n "s/^\([^:, ]*\)\(:$host_arch\)\?: .*/\1/p" | sort -u | head -n1)
  [[ -n $owner ]] || { fail "no installed package holds $lib"; continue; }
  libpkgs+=("$owner")
done
gio=$(dpkg-query -S "*/$multiarch/libgio-2.0.so.0" 2>/dev/null | sed -n '1s/[:,].*//p')
[[ -n $gio ]] || fail "no installed package holds libgio-2.0.so.0"
for pkg in "${libpkgs[@]}" qt6-qpa-plugins "$gio" fonts-dejavu-core fonts-dejavu-extra; do
  [[ ", $depends," == *", $pkg"[\ ,]* ]] || fail "Depends lacks $pkg: $depends"
done
for pkg in libqt6core libqt6gui libqt6widgets libstdc++ libc6; do
  [[ " ${libpkgs[*]}" == *" $pkg"* ]] || fail "the program is not linked with a library of $pkg*: ${libpkgs[*]}"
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

# lintian with every tag it knows, pedantic and experimental included: any tag fails. (Its
# advice not to run as root is no finding about the package.)
if ! out=$(lintian --pedantic --display-experimental --fail-on error,warning,info,pedantic \
             --display-info "$deb" 2>&1 |
           grep -v '^running with root privileges is not recommended!$'; exit "${PIPESTATUS[0]}") ||
   [[ -n $out ]]; then
  fail "lintian:"$'\n'"$out"
else
  echo "lintian --pedantic: no tags"
fi

if ((failures > 0)); then
  echo "Package fields:" >&2
  dpkg-deb -f "$deb" >&2
  exit 1
fi
echo "package OK: $(basename "$deb"), $(stat -c %s "$deb") bytes"
