#!/usr/bin/env bash
# Fresh Debian 12 machine to running system: installs what is missing, builds,
# and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
fleet_install_deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEET_FUZZ=OFF
cmake --build build

# The main job. Until the server and client programs exist it reports what was built.
echo
echo "Built in $(pwd)/build:"
find build -path build/CMakeFiles -prune -o -type f \( -name '*.a' -o -perm -u+x \) -newer CMakeLists.txt -print \
  | grep -v CMakeFiles | sort | sed 's/^/  /'
