#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the database tests
# run on SQLite and on PostgreSQL. Without KALMOR_TEST_PG naming a server, a throwaway
# PostgreSQL cluster is started for the run and removed afterwards, also when tests fail;
# likewise a throwaway directory server (slapd) for the directory login, unless
# KALMOR_TEST_LDAP names one (see scripts/ldap-server.sh for the variables it needs).
#
#   scripts/test.sh [CTEST ARGS...]             the plain build in ./build
#   scripts/test.sh --sanitize [CTEST ARGS...]  the same suite from a second build with
#       AddressSanitizer and UndefinedBehaviorSanitizer (./build-sanitize); any report
#       fails its test. Tests labelled no-sanitize are left out of this pass: the
#       acceptance run (it drives the program through X, D-Bus and the accessibility bus,
#       libraries not built for the checker) and the package made from the build.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
if [[ "${1:-}" == --sanitize ]]; then
  sanitize=1
  shift
fi
scripts/install-deps.sh
ctest_args=()
if [[ $sanitize -eq 1 ]]; then
  export KALMOR_BUILD_DIR=${KALMOR_SANITIZE_BUILD_DIR:-build-sanitize}
  # -O1 keeps the checked build quick to compile and its stacks readable.
  scripts/build.sh -DKALMOR_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan-suppressions.txt:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest_args+=(-LE no-sanitize)
else
  scripts/build.sh
fi
build_dir=${KALMOR_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# A runtime folder of the run's own: the program keeps its one-copy lock there, and a
# KALMOR the user has open on this machine must not make the tests' copies see "another".
runtime=$(mktemp -d "${TMPDIR:-/tmp}/kalmor-test-run.XXXXXX")
export XDG_RUNTIME_DIR=$runtime
cleanup=('rm -rf "$runtime"')
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
if [[ -z "${KALMOR_TEST_PG:-}" ]]; then
  eval "$(scripts/pg-cluster.sh start)"
  cleanup+=('scripts/pg-cluster.sh stop "$KALMOR_TEST_PG_CLUSTER"')
fi
if [[ -z "${KALMOR_TEST_LDAP:-}" ]]; then
  eval "$(scripts/ldap-server.sh start)"
  cleanup+=('scripts/ldap-server.sh stop "$KALMOR_TEST_LDAP_SERVER"')
fi
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" "${ctest_args[@]}" "$@"
