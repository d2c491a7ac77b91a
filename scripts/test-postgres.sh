#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster for the test suite (as the postgres user, on a local
# port) and prints the WARDEX_TEST_PG URI. "stop" stops it again.
set -euo pipefail
PORT="${WARDEX_PG_PORT:-54329}"
DIR="${WARDEX_PG_DIR:-/tmp/wardex-test-pg}"
BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -n "$BIN" ] || { echo "PostgreSQL server binaries are not installed" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ "${1:-start}" = stop ]; then
  as_pg "$BIN/pg_ctl" -D "$DIR" -m fast stop >/dev/null 2>&1 || true
  exit 0
fi

if ! as_pg "$BIN/pg_ctl" -D "$DIR" status >/dev/null 2>&1; then
  rm -rf "$DIR"
  mkdir -p "$DIR"
  [ "$(id -u)" = 0 ] && chown postgres:postgres "$DIR"
  as_pg "$BIN/initdb" -D "$DIR" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
  as_pg "$BIN/pg_ctl" -D "$DIR" -l "$DIR/server.log" -w \
    -o "-p $PORT -k /tmp -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
fi
psql_pg() { as_pg psql -h 127.0.0.1 -p "$PORT" -U postgres -v ON_ERROR_STOP=1 -qtA "$@"; }
if [ -z "$(psql_pg -c "select 1 from pg_roles where rolname='wardex'")" ]; then
  psql_pg -c "create role wardex login password 'wardex'"
fi
if [ -z "$(psql_pg -c "select 1 from pg_database where datname='wardex_test'")" ]; then
  psql_pg -c "create database wardex_test owner wardex"
fi
psql_pg -d wardex_test -c "create extension if not exists citext with schema public"
psql_pg -d wardex_test -c "create extension if not exists pg_trgm with schema public"
echo "postgresql://wardex:wardex@127.0.0.1:$PORT/wardex_test"
