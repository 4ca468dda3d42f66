# Sourced by the CI steps: installs a Debian package only when what it
# provides is missing.

apt_updated=false

apt_install() {
  if [[ "${apt_updated}" == false ]]; then
    apt-get update -qq
    apt_updated=true
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

# need_command COMMAND PACKAGE: installs PACKAGE when COMMAND is not found.
need_command() {
  command -v "$1" >/dev/null 2>&1 || apt_install "$2"
}

# need_package PACKAGE: installs PACKAGE when it is not installed.
need_package() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' || apt_install "$1"
}
