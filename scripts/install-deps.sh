#!/usr/bin/env bash
# Installs the distribution packages KALMOR needs to build, run and test: the fixed-pitch
# font of the lists (DejaVu Sans Mono), and clang with its libFuzzer runtime and llvm's
# symbolizer for the fuzz targets and readable sanitizer reports.
# Idempotent and silent when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  nettle-dev
  libldap-dev slapd ldap-utils openssl
  xvfb xauth
  # the acceptance run: a window manager, the accessibility bus and its Python client, X input
  openbox dbus at-spi2-core python3-pyatspi xdotool
  # the desktop files, the manual pages and the Debian package, and their validators
  librsvg2-bin groff-base dpkg-dev appstream desktop-file-utils
  # a fixed-pitch font for the pick lists; clang and its runtimes for the fuzz targets
  fonts-dejavu-core
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# The tests start slapd servers of their own: the package needs no directory of its own.
if [[ " ${missing[*]} " == *" slapd "* ]]; then
  echo "slapd slapd/no_configuration boolean true" | $sudo debconf-set-selections
fi
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
