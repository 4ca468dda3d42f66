#!/usr/bin/env bash
# The release build, installed into a scratch prefix and made into a Debian
# package: files, manual pages and documents as Debian expects them, checked
# by lintian; the package installed, its pages found and rendered, both
# programs run once on the sample screen, and the package removed again.
set -euo pipefail
source .ci/packages.sh
need_packages cmake make g++ libgtest-dev lintian
need_command man man-db
need_command groff groff-base
need_command file file
need_packages pkg-config libvterm-dev libcli11-dev libpng-dev console-data
need_command dpkg-parsechangelog dpkg-dev

# What the package installs.
programs=(ravlin-1.2 ravlin-1.1 ravlin)
pages=(ravlin-1.2.1 ravlin.1)                # docs/<page>, installed as <page>.gz
page_links=(ravlin-1.1.1:ravlin-1.2.1)       # <link>.gz, a symbolic link to <page>.gz
manual_names=(ravlin-1.2 ravlin-1.1 ravlin)  # what `man NAME` must find
editions=(1.2 1.1)                    # run on the sample, as built and as installed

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

if dpkg-query -W -f='${Status}' ravlin 2>/dev/null | grep -q 'ok installed'; then
  fail "a ravlin package is installed already; remove it first"
fi

# No line of warnings from man or groff, for a page given by its file.
check_renders_cleanly() {
  local page=$1
  MANWIDTH=80 man --warnings -l "${page}" >/dev/null 2>"${work}/man.err"
  gzip -dc "${page}" | groff -ww -z -man 2>>"${work}/man.err"
  if [[ -s "${work}/man.err" ]]; then
    cat "${work}/man.err" >&2
    fail "${page} renders with warnings"
  fi
}

# The installed manual pages under man1 of PREFIX: each page exactly as
# gzip -9n compresses its source (no name, no time stamp), each link a
# symbolic link beside it that leads to its page.
check_manual_pages() {
  local man1=$1/share/man/man1 page link target
  for page in "${pages[@]}"; do
    [[ -f "${man1}/${page}.gz" && ! -L "${man1}/${page}.gz" ]] || fail "${man1}/${page}.gz is not installed"
    gzip -9n -c "docs/${page}" | cmp -s - "${man1}/${page}.gz" ||
      fail "${man1}/${page}.gz is not docs/${page} compressed with gzip -9n"
    check_renders_cleanly "${man1}/${page}.gz"
  done
  for link in "${page_links[@]}"; do
    target=${link#*:}
    link=${link%%:*}
    [[ -L "${man1}/${link}.gz" ]] || fail "${man1}/${link}.gz is not a symbolic link"
    [[ "$(readlink "${man1}/${link}.gz")" == "${target}.gz" ]] ||
      fail "${man1}/${link}.gz does not lead to ${target}.gz beside it"
    [[ "$(readlink -e "${man1}/${link}.gz")" == "$(readlink -e "${man1}/${target}.gz")" ]] ||
      fail "${man1}/${link}.gz does not resolve"
    check_renders_cleanly "${man1}/${link}.gz"
  done
}

# `man -w NAME` finds NAME.1.gz under PREFIX (or the page it leads to) for
# every name, with the search path man derives from PATH.
check_man_finds_pages() {
  local man1=$1/share/man/man1 name found
  for name in "${manual_names[@]}"; do
    found=$(env -u MANPATH man -w "${name}") || fail "man -w ${name} finds nothing"
    [[ "$(readlink -e "${found}")" == "$(readlink -e "${man1}/${name}.1.gz")" ]] ||
      fail "man -w ${name} gives ${found}, not ${man1}/${name}.1.gz"
  done
}

check_documents() {
  local doc=$1/share/doc/ravlin
  [[ -f "${doc}/README.md" ]] || fail "the README is not installed"
  [[ -s "${doc}/copyright" ]] || fail "the copyright file is not installed"
  gzip -9n -c docs/changelog | cmp -s - "${doc}/changelog.gz" ||
    fail "${doc}/changelog.gz is not docs/changelog compressed with gzip -9n"
}

# Configured so that finding the benchmark library is an error: installing
# and packaging must not need it.
cmake --preset release --no-warn-unused-cli -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build --preset release -j "$(nproc)"

prefix="${work}/prefix"
cmake --install build/release --prefix "${prefix}" --strip
for program in "${programs[@]}"; do
  [[ -x "${prefix}/bin/${program}" ]] || fail "${program} is not installed"
  file "${prefix}/bin/${program}" | grep -q 'ELF .* executable' || fail "${program} is not a program"
done
check_manual_pages "${prefix}"
check_documents "${prefix}"
PATH="${prefix}/bin:${PATH}" check_man_finds_pages "${prefix}"

(cd build/release && rm -f ./*.deb && cpack -G DEB)
mapfile -t packages < <(find build/release -maxdepth 1 -name 'ravlin_1.2_*.deb')
[[ ${#packages[@]} -eq 1 ]] || fail "expected one ravlin_1.2 package, found ${#packages[@]}"
deb=${packages[0]}
[[ "$(dpkg-deb -f "${deb}" Package)" == ravlin ]] || fail "package name"
[[ "$(dpkg-deb -f "${deb}" Version)" == 1.2 ]] || fail "package version"
[[ "$(dpkg-parsechangelog -l docs/changelog -S Version)" == "$(dpkg-deb -f "${deb}" Version)" ]] ||
  fail "docs/changelog has no entry for the package's version"
[[ -n "$(dpkg-deb -f "${deb}" Maintainer)" ]] || fail "no maintainer"
[[ "$(dpkg-deb -f "${deb}" Section)" == utils ]] || fail "section"
[[ "$(dpkg-deb -f "${deb}" Priority)" == optional ]] || fail "priority"
description=$(dpkg-deb -f "${deb}" Description)
for program in "${programs[@]}"; do
  grep -qw -- "${program}" <<<"${description}" || fail "the description does not name ${program}"
done
# A list in the long description (lines shown verbatim, two blanks on) ends
# only at an empty line (" ."): no line of it falls back to one blank.
awk 'NR > 1 && in_list && /^ [^ ]/ && $0 != " ." { exit 1 }
     { in_list = /^  / }' <<<"${description}" ||
  fail "a line of the description falls out of its list"

# Every tag lintian finds is shown; an error or a warning fails the step.
# The tags the package overrides on purpose (docs/ravlin.lintian-overrides)
# are listed after; lintian fails any run that shows them, so that run only
# lists.
lintian --info --display-info --pedantic --fail-on error,warning "${deb}" ||
  fail "lintian finds errors or warnings in ${deb}"
echo "lintian: tags overridden on purpose:"
lintian --show-overrides "${deb}" 2>/dev/null | grep '^O:' || true

dpkg -i "${deb}"
installed_package=true
check_manual_pages /usr
check_documents /usr
check_man_finds_pages /usr

# Each installed program converts the sample as the build does.
for edition in "${editions[@]}"; do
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
for program in "${programs[@]}"; do
  [[ ! -e "/usr/bin/${program}" ]] || fail "dpkg -r left /usr/bin/${program}"
done
for page in "${pages[@]}" "${page_links[@]%%:*}"; do
  [[ ! -e "/usr/share/man/man1/${page}.gz" && ! -L "/usr/share/man/man1/${page}.gz" ]] ||
    fail "dpkg -r left /usr/share/man/man1/${page}.gz"
done
echo "package checked, installed, run and removed"
