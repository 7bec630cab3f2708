# Sourced by setup.sh and test.sh: installs the Debian 12 packages the build and
# the tests need, but only those that are missing.

FLEET_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libssl-dev libxlsxwriter-dev
  libpq-dev qt6-charts-dev libqt6opengl6-dev libfreexl-dev zlib1g-dev
  qt6-translations-l10n
  fonts-noto-cjk xvfb xauth poppler-utils unzip
)

fleet_install_deps() {
  local missing=()
  for p in "${FLEET_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
