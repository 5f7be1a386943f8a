#!/usr/bin/env bash
# deb-install.sh BUILD_DIR VERSION
# Makes the Debian package from the build folder (CPack, as scripts/package.sh does),
# unpacks it into a throwaway root (dpkg -x) and runs the installed commands from there
# with a throwaway home: the package declares its libraries and translations, kalmor-db
# answers --help and --version, the program started bare refuses the launch, the demo
# launcher creates the demo database once and hands the program the menu's command line,
# and the installed desktop files pass the AppStream tree check.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kalmor-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack did not make the package"
fi
debs=("$work"/out/kalmor_"$version"_*.deb)
[[ -f "${debs[0]}" ]] || fail "no kalmor_${version}_*.deb in $(ls "$work/out")"
deb=${debs[0]}

# The linked libraries come from dpkg-shlibdeps; the translations and the PostgreSQL and
# directory clients are loaded without linking.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libsqlite3-0 libpq5 libldap-2.5-0 qt6-translations-l10n; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin
for f in bin/kalmor bin/kalmor-db bin/kalmor-demo share/applications/com.plenvia.kalmor.desktop \
         share/icons/hicolor/scalable/apps/com.plenvia.kalmor.svg \
         share/icons/hicolor/48x48/apps/com.plenvia.kalmor.png \
         share/man/man1/kalmor.1.gz share/man/man1/kalmor-db.1.gz share/man/man1/kalmor-demo.1.gz \
         share/kalmor/schema/sqlite/10-suite.sql; do
  [[ -e "$root/usr/$f" ]] || fail "the package lacks /usr/$f"
done

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset KALMOR_DB_PASSWORD KALMOR_USER_PASSWORD KALMOR_DEMO_DATABASE KALMOR_PROGRAM_DIR KALMOR_PROFILE_DIR \
      KALMOR_EXECUTABLE KALMOR_DB_EXECUTABLE

"$bin/kalmor-db" --help | grep -q "kalmor-db demo" || fail "kalmor-db --help"
[[ "$("$bin/kalmor-db" --version)" == "kalmor-db $version" ]] || fail "kalmor-db --version: $("$bin/kalmor-db" --version)"

# Started bare, where nobody can answer a box, the program writes the refusal to standard
# error and ends with a failure status.
status=0
QT_QPA_PLATFORM=offscreen timeout 120 "$bin/kalmor" >"$work/out.txt" 2>"$work/err.txt" || status=$?
[[ $status -eq 1 ]] || { cat "$work/err.txt" >&2; fail "bare start ended with status $status, not 1"; }
grep -q "Violação de Segurança: Módulo deve ser chamado do menu principal" "$work/err.txt" \
  || { cat "$work/err.txt" >&2; fail "the refusal is not on standard error"; }

# The demo launcher, with a stand-in for the program that records its command line.
cat >"$work/record" <<'RECORD'
#!/bin/sh
printf '%s\n' "$@" >"$RECORD_TO"
RECORD
chmod +x "$work/record"
demo_db=$XDG_DATA_HOME/kalmor/demo.sqlite
credentials=$XDG_DATA_HOME/kalmor/demo-credentials
for run in first second; do
  RECORD_TO=$work/args-$run KALMOR_EXECUTABLE=$work/record "$bin/kalmor-demo" >"$work/demo-$run.txt" 2>&1 \
    || { cat "$work/demo-$run.txt" >&2; fail "kalmor-demo ($run run)"; }
  [[ $run == first ]] && cp "$demo_db" "$work/first.sqlite"
done
[[ -f "$demo_db" ]] || fail "kalmor-demo made no demo database"
cmp -s "$demo_db" "$work/first.sqlite" || fail "the second run made the demo database again"
[[ $(stat -c %a "$credentials") == 600 ]] || fail "demo-credentials is readable by others"
# shellcheck disable=SC1090
source <(grep -E '^KALMOR_(DB|USER)_PASSWORD=[A-Za-z0-9]+$' "$credentials")
[[ ${#KALMOR_DB_PASSWORD} -ge 12 && ${#KALMOR_USER_PASSWORD} -ge 12 ]] || fail "weak or missing demo passwords"
for run in first second; do
  mapfile -t args <"$work/args-$run"
  [[ ${#args[@]} -eq 3 && ${args[0]} =~ ^/SEG=SSSSS[0-3][0-9]$ \
     && ${args[1]} == "/U=KALMOR/$KALMOR_DB_PASSWORD@demo" && ${args[2]} == "/I=DEMO/$KALMOR_USER_PASSWORD@0" ]] \
    || fail "the $run run's command line: ${args[*]}"
done
if grep -q "$KALMOR_DB_PASSWORD\|$KALMOR_USER_PASSWORD" "$work"/demo-*.txt; then
  fail "kalmor-demo printed a password"
fi

appstreamcli validate-tree --no-net "$root" >"$work/tree.txt" 2>&1 || { cat "$work/tree.txt" >&2; fail "appstreamcli validate-tree"; }
echo "package $(basename "$deb") installs and runs"
