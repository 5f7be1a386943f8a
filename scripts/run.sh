#!/usr/bin/env bash
# Installs what is missing, builds, creates the per-user demo database when absent and
# starts KALMOR on it the way the suite's menu does: SEG with today's day, /U= for the
# demo database account and /I= for a demo suite user.
#
# The demo passwords are made at random when the demo database is created and kept, for
# this user only (mode 600), beside the database in demo-credentials; KALMOR_DB_PASSWORD
# and KALMOR_USER_PASSWORD override them. Arguments given to this script replace the demo
# command line; "--login" instead keeps the demo command line without /I=, so that the
# program asks for the suite user in its login window (further arguments are added).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${KALMOR_BUILD_DIR:-build}

login=false
if [[ "${1:-}" == "--login" ]]; then
  login=true
  shift
elif [[ $# -gt 0 ]]; then
  exec "$build_dir/src/kalmor" "$@"
fi

demo_db=${KALMOR_DEMO_DATABASE:-${XDG_DATA_HOME:-$HOME/.local/share}/kalmor/demo.sqlite}
credentials="$(dirname "$demo_db")/demo-credentials"
demo_account=KALMOR
demo_user=DEMO

random_password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16; }

if [[ ! -f "$demo_db" ]]; then
  mkdir -p "$(dirname "$demo_db")"
  db_password=${KALMOR_DB_PASSWORD:-$(random_password)}
  user_password=${KALMOR_USER_PASSWORD:-$(random_password)}
  (umask 077; printf 'KALMOR_DB_PASSWORD=%s\nKALMOR_USER_PASSWORD=%s\n' "$db_password" "$user_password" >"$credentials")
  KALMOR_DB_PASSWORD=$db_password KALMOR_USER_PASSWORD=$user_password \
    "$build_dir/src/admin/kalmor-db" demo "$demo_db" >/dev/null
fi

if [[ -z "${KALMOR_DB_PASSWORD:-}" || -z "${KALMOR_USER_PASSWORD:-}" ]]; then
  if [[ ! -r "$credentials" ]]; then
    echo "run.sh: $demo_db exists but $credentials does not;" \
         "set KALMOR_DB_PASSWORD and KALMOR_USER_PASSWORD to its passwords" >&2
    exit 1
  fi
  # shellcheck disable=SC1090
  source <(grep -E '^KALMOR_(DB|USER)_PASSWORD=[A-Za-z0-9]*$' "$credentials")
fi

# The demo database is the alias "demo"; the connection number of /I= is the menu's, and
# the user connection procedure replaces it with the one it registers.
export KALMOR_DEMO_DATABASE=$demo_db
if $login; then
  echo "run.sh: suite users DEMO, GESTOR, NOVATO, EXPIRADO, AVISO, INATIVO, BLOQUEADO;" \
       "their password is KALMOR_USER_PASSWORD in $credentials" >&2
  exec "$build_dir/src/kalmor" "/SEG=SSSSS$(date +%d)" "/U=$demo_account/$KALMOR_DB_PASSWORD@demo" "$@"
fi
exec "$build_dir/src/kalmor" "/SEG=SSSSS$(date +%d)" \
  "/U=$demo_account/$KALMOR_DB_PASSWORD@demo" "/I=$demo_user/$KALMOR_USER_PASSWORD@0"
