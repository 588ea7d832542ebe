#!/usr/bin/env bash
# Installs what is missing and builds the Debian package build/package/sheetwright_<version>_<arch>.deb:
# a Release build with Debian's hardening flags, installed under /usr, programs stripped, its
# library dependencies found by dpkg-shlibdeps. Install it with
#   sudo apt install ./build/package/sheetwright_<version>_amd64.deb
# SW_JOBS sets the build's parallel jobs (default: ninja's own choice).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/package"

"$root/tools/install-deps.sh"

# The same sources make the same package: the dates inside it (changelog, manual pages,
# AppStream release) are those of the last commit.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi

# dpkg-buildflags maps the source folder to "." in the debugging data, from the current folder.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSW_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" ${SW_JOBS:+-j "$SW_JOBS"}

rm -f "$build"/sheetwright_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build" >/dev/null
deb="$(ls "$build"/sheetwright_*.deb)"
echo "Built $deb"
