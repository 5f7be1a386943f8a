#!/usr/bin/env bash
# Configures (once) and builds KALMOR into ./build; prints the compiler's output only on failure.
#   scripts/build.sh                  everything (the programs, the desktop files, every test)
#   scripts/build.sh TARGET...        only those targets and what they need
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KALMOR_BUILD_DIR:-build}
mkdir -p "$build_dir"
log="$build_dir/last-build.log"
# ccache, when present, keeps rebuilds and fresh clones short; paths are made relative to
# the checkout so that another clone of the same sources hits the same cache entries.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$log" 2>&1 \
    || { cat "$log"; exit 1; }
fi
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
cmake --build "$build_dir" "${targets[@]}" -- -j"$(nproc)" >"$log" 2>&1 || { cat "$log"; exit 1; }
