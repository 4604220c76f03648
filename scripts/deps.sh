#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need
# (clang and its sanitizer runtimes for scripts/sanitize.sh and the fuzz build;
# man-db and groff-base for the man-page check of the docs test; strace holds
# a slip's move into BAK in a signal test; lintian for the package check of
# scripts/package.sh; ccache keeps CI's compiler outputs between runs).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libqt6serialport6-dev libqt6svg6-dev libgl-dev
  libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils libfontconfig-dev
  libzint-dev libssl-dev libsodium-dev libxlsxwriter-dev libzip-dev zlib1g-dev
  fonts-arphic-uming fonts-arphic-ukai
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  postgresql sqlite3 xxd xdg-utils python3 zbar-tools xvfb xauth man-db groff-base strace
  clang libclang-rt-14-dev lintian ccache
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
