#!/usr/bin/env bash
# Installs zep into a scratch prefix and builds the Debian package, then
# checks what each holds and runs the packaged zep on the sample file.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR FILTER_BUILT(ON/OFF)
set -euo pipefail
source_dir=$1
build_dir=$2
filter_built=${3:-OFF}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "package_test: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
for file in bin/zep share/man/man1/zep.1 share/doc/zep/copyright; do
  [ -f "$scratch/prefix/$file" ] || fail "cmake --install left no $file"
done

# Staged and written under the scratch directory, so that nothing is left
# in the build tree.
(cd "$build_dir" && cpack -G DEB -B "$scratch/cpack" >/dev/null) ||
  fail "cpack -G DEB failed"
deb=$(ls "$scratch"/cpack/zep_*.deb)

fields=$(dpkg-deb -f "$deb" Package Maintainer Depends Description Section)
for field in "Package: zep" "Maintainer: .*<.*@.*>" "Depends: .*libc6" \
    "Description: print plain text files on Epson ESC/P" "Section: text"; do
  grep -q "^$field" <<<"$fields" || fail "no '$field' in: $fields"
done

# The payload: zep, its man page and its copyright, and, where libcups was
# there to build it, the CUPS filter and its PPDs; nothing else.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)
expected=(./usr/bin/zep ./usr/share/doc/zep/copyright ./usr/share/man/man1/zep.1)
if [ "$filter_built" = ON ]; then
  expected+=(./usr/lib/cups/filter/zep-filter ./usr/share/ppd/zep/zep-epson9.ppd
    ./usr/share/ppd/zep/zep-escp2-24.ppd ./usr/share/ppd/zep/zep-fx850.ppd)
  # The filter needs libunistring; neither it nor zep links the CUPS
  # client, which zep loads only to spool.
  grep -q "^Depends: .*libunistring" <<<"$fields" ||
    fail "the filter needs libunistring: $fields"
  ! grep -q "^Depends: .*libcups2" <<<"$fields" ||
    fail "nothing links libcups2: $fields"
fi
[ "$files" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
  fail "package holds: $files"

! grep -q cairo <<<"$fields" || fail "zep must not need cairo: $fields"

# zep-preview, where cairo was there to build it, is a package of its own.
for preview in "$scratch"/cpack/zep-preview_*.deb; do
  [ -e "$preview" ] || continue
  dpkg-deb -f "$preview" Depends | grep -q libcairo2 ||
    fail "zep-preview does not depend on cairo"
  files=$(dpkg-deb -c "$preview" | awk '$1 !~ /^d/ {print $NF}' | sort)
  [ "$files" = "$(printf '%s\n' ./usr/bin/zep-preview \
    ./usr/share/doc/zep-preview/copyright \
    ./usr/share/man/man1/zep-preview.1)" ] ||
    fail "zep-preview package holds: $files"
done

# zep-printer-app, where PAPPL was there to build it, is a package of its
# own, its service installed but not enabled.
for app in "$scratch"/cpack/zep-printer-app_*.deb; do
  [ -e "$app" ] || continue
  # PAPPL is linked in, patched: what it links is what the package needs.
  app_depends=$(dpkg-deb -f "$app" Depends)
  ! grep -q libpappl <<<"$app_depends" ||
    fail "zep-printer-app must not depend on the system's PAPPL: $app_depends"
  for library in libavahi-client3 libcups2 libgnutls30 libjpeg62-turbo \
      libpam0g libpng16-16 libusb-1.0-0; do
    grep -q "$library" <<<"$app_depends" ||
      fail "zep-printer-app does not depend on $library: $app_depends"
  done
  # Its PDF renderer is a program it runs: recommended, not linked.
  dpkg-deb -f "$app" Recommends | grep -q poppler-utils ||
    fail "zep-printer-app does not recommend poppler-utils"
  ! grep -q libpoppler <<<"$app_depends" ||
    fail "zep-printer-app must not link Poppler: $app_depends"
  # It installs where its dependencies are, libpappl1 or not, and runs.
  if [ "$(id -u)" -eq 0 ]; then
    dpkg --dry-run -i "$app" >/dev/null || fail "zep-printer-app does not install"
  fi
  dpkg-deb -x "$app" "$scratch/app"
  ! ldd "$scratch/app/usr/bin/zep-printer-app" | grep -q libpappl ||
    fail "zep-printer-app loads a libpappl"
  "$scratch/app/usr/bin/zep-printer-app" drivers | grep -q '^fx850 ' ||
    fail "the packaged zep-printer-app does not run"
  # Its fonts' mapper, where it was built, beside it.
  mapper=()
  if [ -x "$build_dir/zep-pdf-unicode" ]; then
    mapper=(./usr/bin/zep-pdf-unicode)
    for library in libqpdf29 libfreetype6; do
      grep -q "$library" <<<"$app_depends" ||
        fail "zep-printer-app does not depend on $library: $app_depends"
    done
    usage=$("$scratch/app/usr/bin/zep-pdf-unicode" 2>&1 || true)
    grep -q '^Usage:' <<<"$usage" ||
      fail "the packaged zep-pdf-unicode does not run: $usage"
  fi
  files=$(dpkg-deb -c "$app" | awk '$1 !~ /^d/ {print $NF}' | sort)
  [ "$files" = "$(printf '%s\n' "${mapper[@]}" ./usr/bin/zep-printer-app \
    ./usr/lib/systemd/system/zep-printer-app.service \
    ./usr/share/doc/zep-printer-app/LICENSE.pappl \
    ./usr/share/doc/zep-printer-app/NOTICE.pappl \
    ./usr/share/doc/zep-printer-app/copyright \
    ./usr/share/man/man8/zep-printer-app.8)" ] ||
    fail "zep-printer-app package holds: $files"
  ! dpkg-deb -I "$app" | grep -q "postinst" ||
    fail "zep-printer-app must not enable its service"
  dpkg-deb --fsys-tarfile "$app" |
    tar -xO ./usr/lib/systemd/system/zep-printer-app.service |
    grep -q "^ExecStart=/usr/bin/zep-printer-app server " ||
    fail "the service does not run /usr/bin/zep-printer-app"
done

dpkg-deb -x "$deb" "$scratch/unpacked"
for run in built:"$build_dir/zep" packaged:"$scratch/unpacked/usr/bin/zep"; do
  ZEP_PRINTER="$scratch/${run%%:*}.prn" SOURCE_DATE_EPOCH=0 TZ=UTC \
    "${run#*:}" "$source_dir/examples/sample.txt" -h -n >/dev/null
done
cmp "$scratch/built.prn" "$scratch/packaged.prn" ||
  fail "the packaged zep prints differently"

# The PPDs as installed pass CUPS's own check, their filter where CUPS
# will look for it.
if [ "$filter_built" = ON ]; then
  cupstestppd -R "$scratch/unpacked" "$scratch"/unpacked/usr/share/ppd/zep/*.ppd \
    >"$scratch/cupstestppd.txt" 2>&1 ||
    fail "cupstestppd: $(cat "$scratch/cupstestppd.txt")"
fi
echo "package_test: $(basename "$deb") holds zep, its man page and copyright"
