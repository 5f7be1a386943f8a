#!/usr/bin/env bash
# Configures (once) and builds KALMOR into ./build (or $KALMOR_BUILD_DIR); prints the
# compiler's output only on failure.
#   scripts/build.sh                  everything (the programs, the desktop files, every test)
#   scripts/build.sh TARGET...        only those targets and what they need
#   scripts/build.sh -DNAME=VALUE...  configure options for a new build folder (the
#                                     sanitizer build of scripts/test.sh --sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KALMOR_BUILD_DIR:-build}
mkdir -p "$build_dir"
log="$build_dir/last-build.log"
options=()
targets=()
for arg in "$@"; do
  if [[ "$arg" == -D* ]]; then options+=("$arg"); else targets+=("$arg"); fi
done
# ccache, when present, keeps rebuilds and fresh clones short; paths are made relative to
# the checkout so that another clone of the same sources hits the same cache entries.
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >"$log" 2>&1 \
    || { cat "$log"; exit 1; }
fi
[[ ${#targets[@]} -gt 0 ]] && targets=(--target "${targets[@]}")
cmake --build "$build_dir" "${targets[@]}" -- -j"$(nproc)" >"$log" 2>&1 || { cat "$log"; exit 1; }
