#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: data directory and Unix socket in a fresh temporary
# directory, no TCP port, trust authentication, UTF-8.
#
#   tools/postgres-test-cluster.sh start          starts one; prints its libpq connection string,
#                                                 e.g. host=/tmp/sw-pg.Ab12 dbname=sheetwright user=sheetwright
#   tools/postgres-test-cluster.sh stop CONNINFO  stops it and removes its directory (CONNINFO:
#                                                 what start printed, or the directory alone)
#
# The server refuses to run as root: as root, the cluster runs as the user "postgres" when the
# Debian package made one, else as "nobody". PG_BINDIR overrides where initdb and pg_ctl are found.
# Everything but the connection string goes to standard error.
set -euo pipefail

database=sheetwright
superuser=sheetwright

die() { echo "postgres-test-cluster: $*" >&2; exit 1; }

bindir() {
  if [ -n "${PG_BINDIR:-}" ]; then echo "$PG_BINDIR"; return; fi
  local newest
  newest="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
  if [ -n "$newest" ]; then echo "$newest"; return; fi
  local ctl
  ctl="$(command -v pg_ctl || true)"
  [ -n "$ctl" ] || die "no PostgreSQL server found (install the Debian package postgresql)"
  dirname "$ctl"
}

# Runs a command as the cluster's owner ($1).
as_owner() {
  local owner="$1"; shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

start() {
  local bin owner dir
  bin="$(bindir)"
  if [ "$(id -u)" -eq 0 ]; then
    if id -u postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
  else
    owner="$(id -un)"
  fi
  dir="$(mktemp -d "${TMPDIR:-/tmp}/sw-pg.XXXXXX")"
  case "$dir" in *[[:space:]\'\"\\]*) rm -rf "$dir"; die "temporary directory $dir needs quoting";; esac
  [ "$(id -u)" -ne 0 ] || chown "$owner" "$dir"
  echo "$owner" >"$dir/owner"
  if ! as_owner "$owner" "$bin/initdb" -D "$dir/data" -U "$superuser" --auth=trust -E UTF8 --locale=C \
      >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    die "initdb failed"
  fi
  # fsync off: the cluster lives for one test run, speed matters more than surviving a crash.
  if ! as_owner "$owner" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses='' -c fsync=off -c full_page_writes=off" start >&2; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    die "the server did not start"
  fi
  if ! "$bin/createdb" -h "$dir" -U "$superuser" "$database" >&2; then
    stop "$dir"
    die "createdb failed"
  fi
  echo "host=$dir dbname=$database user=$superuser"
}

stop() {
  local dir="$1" bin owner
  case "$dir" in *host=*) dir="${dir#*host=}"; dir="${dir%% *}";; esac
  [ -d "$dir/data" ] || die "$dir holds no cluster"
  bin="$(bindir)"
  owner="$(cat "$dir/owner" 2>/dev/null || id -un)"
  as_owner "$owner" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >&2 || true
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) [ $# -eq 2 ] || die "usage: $0 stop CONNINFO"; stop "$2" ;;
  *) die "usage: $0 start | stop CONNINFO" ;;
esac
