# Sourced by the steps: installs the Debian packages a step needs, only those
# that are missing, so a machine that has them all is left alone.
need_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      missing+=("$package")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# need_command COMMAND PACKAGE: installs PACKAGE when COMMAND is not found.
need_command() {
  command -v "$1" >/dev/null 2>&1 || need_packages "$2"
}
