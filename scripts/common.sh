# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What a command that needs root is typed with: "sudo " for a user who is not root.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo "

PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-l10n-tools qt6-tools-dev qt6-image-formats-plugins
  libexempi-dev libplist-dev libpcre2-dev libxcb1-dev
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
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    ${SUDO}apt-get update -qq
    ${SUDO}env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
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
