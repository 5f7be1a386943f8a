#!/usr/bin/env bash
# Screenshots of the main window in its main states under a real X server (Xvfb), at 100%
# and at 200% scale, into BUILD/screenshots/ (or the folder given as the first argument):
#   1-criterion, 2-establishments, 3-record, 4-new-record, 5-obligations-pick-list,
#   6-without-status-bar, each as scale-1/ and scale-2/.
# The program runs on a fresh demo database made by the admin library; nothing of the
# user's own demo database is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${KALMOR_BUILD_DIR:-build}
out=${1:-$build_dir/screenshots}

if ! command -v xvfb-run >/dev/null; then
  apt-get install -y xvfb xauth >/dev/null
fi
scripts/install-deps.sh
scripts/build.sh
cmake --build "$build_dir" --target e2e_tst_Screenshots -j2

for scale in 1 2; do
  dir="$out/scale-$scale"
  mkdir -p "$dir"
  KALMOR_SCREENSHOT_DIR="$(cd "$dir" && pwd)" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 $((1024 * scale))x$((700 * scale))x24" \
    "$build_dir/tests/e2e/e2e_tst_Screenshots"
done
echo "screenshots in $out/"
