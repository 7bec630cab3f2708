# Sourced by test.sh: starts a throw-away PostgreSQL 15 cluster for the server-side
# suites and exports FLEET_TEST_PG. The cluster is stopped and removed when the
# calling shell exits.
#
# It listens on a Unix socket in its own folder and on no TCP port: a TCP port taken
# from the ephemeral range can be held by any client socket of a busy machine, and
# then the start fails. libpq and the tests take a host starting with '/' as the
# socket folder; the port only names the socket file (.s.PGSQL.5432).

fleet_start_test_postgres() {
  local bin=/usr/lib/postgresql/15/bin
  if [[ ! -x $bin/initdb ]]; then
    echo "PostgreSQL 15 is not installed; server suites run on SQLite only" >&2
    return 0
  fi
  FLEET_PG_DIR=$(mktemp -d /tmp/fleet-pg.XXXXXX)
  local run=()
  if ((EUID == 0)); then
    chown postgres "$FLEET_PG_DIR"
    run=(runuser -u postgres --)
  fi
  "${run[@]}" "$bin/initdb" -D "$FLEET_PG_DIR/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
  trap fleet_stop_test_postgres EXIT
  if ! "${run[@]}" "$bin/pg_ctl" -D "$FLEET_PG_DIR/data" -w -l "$FLEET_PG_DIR/log" \
    -o "-p 5432 -k $FLEET_PG_DIR -c listen_addresses='' -c fsync=off" start >/dev/null; then
    cat "$FLEET_PG_DIR/log" >&2
    return 1
  fi
  # The suites connect as the server should: a role that may create its databases but is
  # no superuser and has no rights on the server's files or programs.
  "${run[@]}" "$bin/psql" -h "$FLEET_PG_DIR" -p 5432 -U postgres -d postgres -qAt \
    -c "CREATE ROLE fleet LOGIN CREATEDB NOSUPERUSER NOCREATEROLE" >/dev/null
  export FLEET_TEST_PG="host=$FLEET_PG_DIR port=5432 user=fleet"
  echo "Test PostgreSQL running on the socket in $FLEET_PG_DIR" >&2
}

fleet_stop_test_postgres() {
  [[ -n "${FLEET_PG_DIR:-}" ]] || return 0
  local run=()
  ((EUID == 0)) && run=(runuser -u postgres --)
  "${run[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$FLEET_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$FLEET_PG_DIR"
}
