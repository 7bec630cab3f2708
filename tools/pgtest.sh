# Sourced by test.sh: starts a throw-away PostgreSQL 15 cluster on a free
# loopback port for the server-side suites and exports FLEET_TEST_PG. The
# cluster is stopped and removed when the calling shell exits.

fleet_start_test_postgres() {
  local bin=/usr/lib/postgresql/15/bin
  if [[ ! -x $bin/initdb ]]; then
    echo "PostgreSQL 15 is not installed; server suites run on SQLite only" >&2
    return 0
  fi
  local port=55600
  while (echo >/dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
  FLEET_PG_DIR=$(mktemp -d /tmp/fleet-pg.XXXXXX)
  local run=()
  if ((EUID == 0)); then
    chown postgres "$FLEET_PG_DIR"
    run=(runuser -u postgres --)
  fi
  "${run[@]}" "$bin/initdb" -D "$FLEET_PG_DIR/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
  "${run[@]}" "$bin/pg_ctl" -D "$FLEET_PG_DIR/data" -w -l "$FLEET_PG_DIR/log" \
    -o "-p $port -k $FLEET_PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
  trap fleet_stop_test_postgres EXIT
  export FLEET_TEST_PG="host=127.0.0.1 port=$port user=postgres"
  echo "Test PostgreSQL running on port $port" >&2
}

fleet_stop_test_postgres() {
  [[ -n "${FLEET_PG_DIR:-}" ]] || return 0
  local run=()
  ((EUID == 0)) && run=(runuser -u postgres --)
  "${run[@]}" /usr/lib/postgresql/15/bin/pg_ctl -D "$FLEET_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$FLEET_PG_DIR"
}
