#!/usr/bin/env bash
# A private MariaDB server for the tests: data directory, Unix socket and logs in a fresh temporary
# directory, no TCP port, root without a password over the socket, utf8mb4.
#
#   tools/mariadb-test-cluster.sh start          starts one; prints its connection description,
#                                                e.g. socket=/tmp/sw-maria.Ab12/mysqld.sock dbname=sheetwright user=root
#   tools/mariadb-test-cluster.sh stop CONNINFO  stops it and removes its directory (CONNINFO:
#                                                what start printed, or the directory alone)
#
# The server refuses to run as root: as root, it runs as the user "mysql" when the Debian package
# made one, else as "nobody". MARIADB_BINDIR overrides where mariadbd is found (the client tools
# are taken from the PATH). Everything but the connection description goes to standard error.
set -euo pipefail

database=sheetwright
superuser=root

die() { echo "mariadb-test-cluster: $*" >&2; exit 1; }

server() {
  if [ -n "${MARIADB_BINDIR:-}" ]; then echo "$MARIADB_BINDIR/mariadbd"; return; fi
  local found
  found="$(PATH="$PATH:/usr/sbin:/usr/local/sbin" command -v mariadbd || true)"
  [ -n "$found" ] || die "no MariaDB server found (install the Debian package mariadb-server)"
  echo "$found"
}

# Runs a command as the server's owner ($1).
as_owner() {
  local owner="$1"; shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

# The client tools talk to the server as root over its socket ($1) and read no option files.
admin() { local dir="$1"; shift; mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -u "$superuser" "$@"; }
client() { local dir="$1"; shift; mariadb --no-defaults --socket="$dir/mysqld.sock" -u "$superuser" "$@"; }

start() {
  local bin owner dir pid waited
  bin="$(server)"
  command -v mariadb-admin >/dev/null || die "no mariadb-admin found (install the Debian package mariadb-client)"
  if [ "$(id -u)" -eq 0 ]; then
    if id -u mysql >/dev/null 2>&1; then owner=mysql; else owner=nobody; fi
  else
    owner="$(id -un)"
  fi
  dir="$(mktemp -d "${TMPDIR:-/tmp}/sw-maria.XXXXXX")"
  case "$dir" in *[[:space:]\'\"\\]*) rm -rf "$dir"; die "temporary directory $dir needs quoting";; esac
  [ "$(id -u)" -ne 0 ] || chown "$owner" "$dir"
  echo "$owner" >"$dir/owner"
  # Durability off (no flushing at commit, no doublewrite buffer), small caches: the server lives
  # for one test run, speed matters more than surviving a crash. The largest statements the tests
  # send are many megabytes, hence the packet limit. mariadb-install-db passes these options on to
  # the server it bootstraps, so the system tables are made just as fast.
  local options=(
    --datadir="$dir/data" --tmpdir="$dir"
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --log-error="$dir/server.log"
    --skip-networking --skip-name-resolve
    --character-set-server=utf8mb4
    --max-allowed-packet=256M
    --innodb-flush-log-at-trx-commit=0 --skip-innodb-doublewrite --innodb-flush-method=nosync
    --innodb-buffer-pool-size=64M --innodb-log-file-size=64M
  )
  # "normal": a root user without a password, reachable from any system user over the socket.
  if ! as_owner "$owner" mariadb-install-db --no-defaults --auth-root-authentication-method=normal \
      --skip-test-db "${options[@]}" >"$dir/install-db.log" 2>&1; then
    cat "$dir/install-db.log" >&2
    rm -rf "$dir"
    die "mariadb-install-db failed"
  fi
  # Started in a session of its own, detached from this script's output, so that it outlives
  # the script and whoever reads the connection description sees the end of it.
  as_owner "$owner" setsid "$bin" --no-defaults "${options[@]}" </dev/null >>"$dir/server.log" 2>&1 &
  pid=$!
  waited=0
  until admin "$dir" --connect-timeout=2 ping >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 600 ]; then
      cat "$dir/server.log" >&2 || true
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      rm -rf "$dir"
      die "the server did not start"
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  if ! client "$dir" -e "CREATE DATABASE \`$database\` CHARACTER SET utf8mb4" >&2; then
    stop "$dir"
    die "creating the database $database failed"
  fi
  echo "socket=$dir/mysqld.sock dbname=$database user=$superuser"
}

stop() {
  local dir="$1" pid waited
  case "$dir" in *socket=*) dir="${dir#*socket=}"; dir="${dir%% *}"; dir="${dir%/mysqld.sock}";; esac
  [ -d "$dir/data" ] || die "$dir holds no server"
  pid="$(cat "$dir/mysqld.pid" 2>/dev/null || true)"
  # SHUTDOWN returns at once (mariadb-admin would poll the pid file once a second); the wait for
  # the process follows. Should the server not answer, it is stopped by its pid instead.
  if ! client "$dir" --connect-timeout=5 -e SHUTDOWN >&2 && [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
  fi
  if [ -n "$pid" ]; then
    waited=0
    while kill -0 "$pid" 2>/dev/null; do
      if [ "$waited" -eq 300 ]; then
        echo "mariadb-test-cluster: the server did not stop in 30 s, killing it" >&2
        kill -9 "$pid" 2>/dev/null || true
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) [ $# -eq 2 ] || die "usage: $0 stop CONNINFO"; stop "$2" ;;
  *) die "usage: $0 start | stop CONNINFO" ;;
esac
