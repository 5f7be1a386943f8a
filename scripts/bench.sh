#!/usr/bin/env bash
# Builds and runs the benchmarks in bench/ (not part of the test command): reading a
# result set, link insert/delete, start-up to the criterion window, the pick list. Each
# compares the program's own code with the engine (or a bare Qt program) in alternating
# rounds and checks that both sides produced the same values. Without KALMOR_TEST_PG
# naming a server, a throwaway PostgreSQL cluster is started for the run and removed
# afterwards, as the test command does.
#
#   scripts/bench.sh           the full sizes (10,000 to 1,000,000 rows; takes a while)
#   scripts/bench.sh --quick   smaller sizes, to try the programs out
#
# Prints every goal line ("<goal>: <measured> (goal <limit>) met | not met") and a
# Markdown table for README's "Performance" section; the full output of each program is
# kept in build/bench-results/. Ends with a failure when a benchmark failed (its two sides
# did not produce the same values, or it could not run); goals not met are reported, not
# failures.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[[ "${1:-}" == --quick ]] && quick=1
scripts/install-deps.sh
scripts/build.sh bench_db_read bench_db_links bench_startup bench_picklist
build_dir=${KALMOR_BUILD_DIR:-build}
results="$build_dir/bench-results"
mkdir -p "$results"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kalmor-bench-run.XXXXXX")
export XDG_RUNTIME_DIR=$runtime
cleanup=('rm -rf "$runtime"')
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
if [[ -z "${KALMOR_TEST_PG:-}" ]]; then
  eval "$(scripts/pg-cluster.sh start)"
  cleanup+=('scripts/pg-cluster.sh stop "$KALMOR_TEST_PG_CLUSTER"')
fi

if [[ $quick -eq 1 ]]; then
  runs=("read:bench/read/bench_db_read 10000 100000" "links:bench/links/bench_db_links 50 15"
        "startup:bench/startup/bench_startup 5" "picklist:bench/picklist/bench_picklist 20000 6")
else
  runs=("read:bench/read/bench_db_read 10000 100000 1000000" "links:bench/links/bench_db_links 100 25"
        "startup:bench/startup/bench_startup 10" "picklist:bench/picklist/bench_picklist 100000 10")
fi

# The load other work puts on the machine changes the figures: it is part of the record.
load() { cut -d' ' -f1-3 /proc/loadavg; }
cpu=$(sed -n 's/^model name\s*:\s*//p' /proc/cpuinfo | head -n 1)
load_before=$(load)
failed=()
for run in "${runs[@]}"; do
  name=${run%%:*}
  read -r -a command <<<"${run#*:}"
  echo "== $name: ${command[*]}"
  if ! "$build_dir/${command[0]}" "${command[@]:1}" 2>&1 | tee "$results/$name.txt"; then
    failed+=("$name")
  fi
done
load_after=$(load)

machine="$(nproc) cores ($cpu); load average $load_before before, $load_after after"
echo
echo "== Goals ($machine)"
grep -h '^GOAL ' "$results"/{read,links,startup,picklist}.txt 2>/dev/null | sed 's/^GOAL //' || true
echo
echo "== Markdown table"
{
  echo "Measured $(date -u +%Y-%m-%d) on $machine."
  echo
  echo "| Work | KALMOR min / median | Raw engine or bare Qt min / median | Ratio (medians) | Goal |"
  echo "|---|---|---|---|---|"
  grep -h '^TABLE|' "$results"/{read,links,startup,picklist}.txt 2>/dev/null | sed 's/^TABLE//; s/$/|/' || true
} | tee "$results/table.md"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
