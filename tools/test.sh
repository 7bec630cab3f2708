#!/usr/bin/env bash
# Builds everything and runs every test: unit and integration suites, and each
# fuzz target for a short while. With CI set, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
source tools/pgtest.sh
fleet_install_deps postgresql-15

# clang gives the fuzz targets libFuzzer and the sanitizers.
export CC=clang CXX=clang++
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEET_WERROR=$werror
cmake --build build-test
fleet_start_test_postgres
cd build-test
ctest --output-on-failure -j2 --timeout 600
