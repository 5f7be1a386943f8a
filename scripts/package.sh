#!/usr/bin/env bash
# Installs what is missing, builds what the package holds (the programs and the desktop
# files, not the tests) and makes the Debian package kalmor_VERSION_ARCH.deb in the
# checkout, or in the folder given as the first argument. Install it with
#   sudo apt install ./kalmor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
scripts/install-deps.sh
scripts/build.sh kalmor kalmor-db kalmor_desktop_files
build_dir=${KALMOR_BUILD_DIR:-build}
staging="$build_dir/package"
rm -rf "$staging"
log="$build_dir/last-package.log"
cpack --config "$build_dir/CPackConfig.cmake" -B "$staging" >"$log" 2>&1 || { cat "$log"; exit 1; }
for deb in "$staging"/kalmor_*.deb; do
  mv -f "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
