#!/usr/bin/env bash
# Fresh Debian 12 machine to running system: installs what is missing, builds,
# and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
fleet_install_deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEET_FUZZ=OFF
cmake --build build

# The main job: the application server on the embedded database (created with its
# schema and the administrator "admin", empty password, on the first start), in the
# foreground; Ctrl+C stops it.
home="${FLEETSERVER_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/fleetserver}"
args=(--home "$home")
if [[ -n "${FLEET_PORT:-}" ]]; then
  args+=(--port "$FLEET_PORT")
elif ((EUID != 0)); then
  # The default port 211 is privileged; an ordinary user's server takes 2110.
  args+=(--port 2110)
fi
echo
echo "Starting fleetserver, home folder $home; it prints the ports it listens on. Ctrl+C stops it."
exec build/server/host/fleetserver "${args[@]}"
