#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing; with
# arguments, the packages named instead (for the screenshot and sample tools).
set -euo pipefail

if (($#)); then
  packages=("$@")
else
  packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev
    libzip-dev zlib1g-dev libisal-dev libexpat1-dev libgsf-1-dev libcli11-dev
    libgtest-dev libgmock-dev libsqlite3-dev nlohmann-json3-dev
    # the clients the round trip loads scripts through (psql and mariadb come with their servers)
    sqlite3
    postgresql libpq-dev
    mariadb-server mariadb-client libmariadb-dev
    clang-14 libclang-rt-14-dev clang-format-14
    # the icon's pictures (rsvg-convert), rendered when the window is built
    librsvg2-bin
    # the Debian package and its checks (tools/package.sh, tools/package-test.sh)
    dpkg-dev file lintian desktop-file-utils appstream man-db
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
