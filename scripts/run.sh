#!/usr/bin/env bash
# Installs what is missing, builds the program and the admin command (not the tests), and
# starts KALMOR on the per-user demo database through the demo launcher dist/kalmor-demo,
# the same one the package installs: it creates the demo database the first time and
# starts the program the way the suite's menu does. Arguments given to this script
# replace the demo command line; "--login" starts it without /I=, through the login window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh kalmor kalmor-db
build_dir=${KALMOR_BUILD_DIR:-build}
export KALMOR_EXECUTABLE="$PWD/$build_dir/src/kalmor"
export KALMOR_DB_EXECUTABLE="$PWD/$build_dir/src/admin/kalmor-db"
exec dist/kalmor-demo "$@"
