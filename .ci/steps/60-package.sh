#!/usr/bin/env bash
# Release build, install into a scratch prefix, the manual page, and the
# Debian package: built, installed, run once on the sample screen, removed.
set -euo pipefail
source .ci/packages.sh
need_command man man-db
need_command groff groff-base
need_command file file
need_packages libgtest-dev
need_packages libbenchmark-dev
need_packages pkg-config libvterm-dev

work=$(mktemp -d)
installed_package=false
cleanup() {
  if [[ "${installed_package}" == true ]]; then dpkg -r ravlin >/dev/null; fi
  rm -rf "${work}"
}
trap cleanup EXIT

fail() {
  echo "60-package: $*" >&2
  exit 1
}

# No line of warnings from man or groff.
check_manual_page() {
  local page=$1
  MANWIDTH=80 man --warnings -l "${page}" >/dev/null 2>"${work}/man.err"
  groff -ww -z -man "${page}" 2>>"${work}/man.err"
  if [[ -s "${work}/man.err" ]]; then
    cat "${work}/man.err" >&2
    fail "${page} renders with warnings"
  fi
}

cmake --preset release && cmake --build --preset release -j "$(nproc)"

prefix="${work}/prefix"
cmake --install build/release --prefix "${prefix}"
for edition in 1.2 1.1; do
  program="${prefix}/bin/ravlin-${edition}"
  [[ -x "${program}" ]] || fail "${program} is not installed"
  file "${program}" | grep -q 'ELF .* executable' || fail "${program} is not a program"
done
[[ -f "${prefix}/share/man/man1/ravlin-1.2.1" ]] || fail "the manual page is not installed"
[[ -f "${prefix}/share/doc/ravlin/README.md" ]] || fail "the README is not installed"
check_manual_page "${prefix}/share/man/man1/ravlin-1.2.1"

(cd build/release && rm -f ./*.deb && cpack -G DEB)
mapfile -t packages < <(find build/release -maxdepth 1 -name 'ravlin_1.2_*.deb')
[[ ${#packages[@]} -eq 1 ]] || fail "expected one ravlin_1.2 package, found ${#packages[@]}"
deb=${packages[0]}
[[ "$(dpkg-deb -f "${deb}" Package)" == ravlin ]] || fail "package name"
[[ "$(dpkg-deb -f "${deb}" Version)" == 1.2 ]] || fail "package version"
[[ -n "$(dpkg-deb -f "${deb}" Maintainer)" ]] || fail "no maintainer"
[[ -n "$(dpkg-deb -f "${deb}" Description)" ]] || fail "no description"

if dpkg-query -W -f='${Status}' ravlin 2>/dev/null | grep -q 'ok installed'; then
  fail "a ravlin package is installed already; remove it first"
fi
dpkg -i "${deb}"
installed_package=true
man -w ravlin-1.2 | grep -qx /usr/share/man/man1/ravlin-1.2.1 || fail "man does not find the page"

# Each installed program converts the sample as the build does.
for edition in 1.2 1.1; do
  installed="${work}/installed-${edition}"
  built="${work}/built-${edition}"
  mkdir "${installed}" "${built}"
  cp samples/MENU.GBS "${installed}/"
  cp samples/MENU.GBS "${built}/"
  "/usr/bin/ravlin-${edition}" "${installed}/MENU.GBS" >"${work}/banner"
  printf 'Ravlin [%s]\r\n' "${edition}" | cmp -s - "${work}/banner" ||
    fail "ravlin-${edition}: unexpected console output"
  "build/release/editions/ravlin-${edition}" "${built}/MENU.GBS" >/dev/null
  [[ ! -e "${installed}/MENU.GBS" ]] || fail "ravlin-${edition}: the input is still there"
  cmp samples/MENU.GBS "${installed}/MENU.Bak" || fail "ravlin-${edition}: backup differs"
  [[ -s "${installed}/MENU.Bbs" ]] || fail "ravlin-${edition}: no BBS file written"
  cmp "${built}/MENU.Bbs" "${installed}/MENU.Bbs" || fail "ravlin-${edition}: output differs"
done

dpkg -r ravlin
installed_package=false
[[ ! -e /usr/bin/ravlin-1.2 ]] || fail "dpkg -r left /usr/bin/ravlin-1.2"
echo "package installed, run and removed"
