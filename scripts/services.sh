#!/usr/bin/env bash
# Starts cupsd and PostgreSQL when they are not running (as root: no systemd
# needed), and makes the test database role. Prints the PostgreSQL settings
# the tests read as shell assignments.
set -euo pipefail
# Only the final assignments go to standard output: the caller evaluates it,
# and the tools below chat there (pg_ctlcluster says "Removed stale pid file."
# after a machine was stopped with the server running). The servers started
# here must not inherit that saved output, or the caller would wait on it.
exec 3>&1 1>&2
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  $SUDO mkdir -p /run/cups
  $SUDO cupsd </dev/null >/dev/null 2>&1 3>&-   # errors go to its error_log
  for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
fi

pgver=$(ls /usr/lib/postgresql | sort -n | tail -1)
if ! pg_lsclusters -h 2>/dev/null | awk '{print $4}' | grep -q online; then
  pg_lsclusters -h 2>/dev/null | grep -q . || $SUDO pg_createcluster "$pgver" main >/dev/null 3>&-
  $SUDO pg_ctlcluster "$pgver" main start 3>&-
fi
port=$(pg_lsclusters -h | awk 'NR==1{print $3}')
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else sudo -u postgres "$@"; fi; }
as_postgres psql -q -p "$port" -tc "SELECT 1 FROM pg_roles WHERE rolname='qdxtest'" | grep -q 1 ||
  as_postgres psql -q -p "$port" -c "CREATE ROLE qdxtest LOGIN SUPERUSER PASSWORD 'qdxtest'" >/dev/null
as_postgres psql -q -p "$port" -tc "SELECT 1 FROM pg_database WHERE datname='qdxtest'" | grep -q 1 ||
  as_postgres psql -q -p "$port" -c "CREATE DATABASE qdxtest OWNER qdxtest" >/dev/null
echo >&3 "export QDX_TEST_PG_HOST=127.0.0.1 QDX_TEST_PG_PORT=$port QDX_TEST_PG_DB=qdxtest QDX_TEST_PG_USER=qdxtest QDX_TEST_PG_PASSWORD=qdxtest"
