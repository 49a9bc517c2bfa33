# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What a command that needs root is run with: "sudo " for a user who is not root. A Debian installed
# with a root password has no sudo: such a user is told what root must type instead (as_root).
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo "
HAVE_SUDO=0
command -v sudo >/dev/null 2>&1 && HAVE_SUDO=1

# The line that runs the given commands one after the other as root, as this user can type it: as
# they are for root, each with sudo where there is sudo, else all handed to su, which asks for root's
# password. Each command is one argument, already quoted for the shell.
as_root() {
  local line
  if [ "$(id -u)" -eq 0 ] || [ "$HAVE_SUDO" -eq 1 ]; then
    line=$(printf "${SUDO}%s && " "$@")
    printf '%s' "${line% && }"
  else
    line=$(printf '%s && ' "$@")
    line=${line% && }
    printf "su -c '%s'" "${line//\'/\'\\\'\'}"
  fi
}

PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev qt6-image-formats-plugins
  libexempi-dev libplist-dev libpcre2-dev libxcb1-dev
  fuse3 libfuse3-dev
  fonts-dejavu-core fonts-noto-cjk
  qt6-translations-l10n
)

# True when the package is installed now (one that was removed but not purged is not).
is_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = "installed" ]
}

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    is_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ] && [ "$HAVE_SUDO" -eq 0 ]; then
    cat >&2 <<MSG
These packages are missing: ${missing[*]}
There is no sudo here, so root must install them. Type this, with root's password when su asks:
    $(as_root "apt-get update" "apt-get install -y --no-install-recommends ${missing[*]}")
then run $(printf '%q' "$0") again. Nothing was built.
MSG
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  ${SUDO}apt-get update -qq
  ${SUDO}env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure DIR TYPE [extra cmake args...]
configure() {
  local dir=$1 type=$2; shift 2
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

# build DIR TYPE [extra cmake args...]: configures and builds everything, the tests included
build() {
  configure "$@"
  cmake --build "$1" -j"$(nproc)"
}
