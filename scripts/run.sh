#!/usr/bin/env bash
# Installs what is missing, builds, and starts KALMOR.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${KALMOR_BUILD_DIR:-build}
exec "$build_dir/src/kalmor" "$@"
