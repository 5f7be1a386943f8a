#!/usr/bin/env bash
# Fuzzes every parser of outside input with libFuzzer: each target of tests/fuzz runs for
# SECONDS (default 60) from a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer in ./build-fuzz.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 300 dialect commandline
#
# New inputs that reach new code go to build-fuzz/corpus/<target>; an input that breaks a
# target is kept as build-fuzz/artifacts/<target>-crash-... and the script fails. Copy the
# inputs worth keeping into tests/fuzz/corpus/<target>/: the test run replays that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/install-deps.sh
build_dir=${KALMOR_FUZZ_BUILD_DIR:-build-fuzz}

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
if [[ ! -f "$build_dir/build.ninja" ]]; then
  CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKALMOR_FUZZ=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build_dir/last-build.log" 2>&1 \
  || { cat "$build_dir/last-build.log"; exit 1; }

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
failed=()
for name in "${targets[@]}"; do
  corpus="$build_dir/corpus/$name"
  mkdir -p "$corpus" "$build_dir/artifacts"
  echo "fuzz: $name for ${seconds}s" >&2
  if ! "$build_dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$name-" \
      "$corpus" "tests/fuzz/corpus/$name" 2>"$build_dir/fuzz-$name.log"; then
    tail -n 40 "$build_dir/fuzz-$name.log" >&2
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build_dir/fuzz-$name.log" \
      | sed "s/^/  $name /" >&2 || true
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build_dir/artifacts/)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a finding" >&2
