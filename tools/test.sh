#!/usr/bin/env bash
# Builds everything and runs every test: unit and integration suites, and each
# fuzz target for a short while. With CI set, warnings are errors and the C++
# sources must be formatted (tools/format.sh --check).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
source tools/pgtest.sh
fleet_install_deps postgresql-15 clang-format

# clang gives the fuzz targets libFuzzer and the sanitizers.
export CC=clang CXX=clang++
werror=OFF
format=0
if [[ "${CI:-}" == "true" ]]; then
  werror=ON
  # Checked first as it is quick, but the build and the tests still run after a drift.
  tools/format.sh --check || format=$?
fi
# The CMake lists name their files: a test or benchmark file left out of them would
# never be built or run.
for f in $(git ls-files 'tests/*/test_*.cpp' 'bench/bench_*.cpp'); do
  if ! grep -qw "$(basename "$f" .cpp)" "${f%%/*}/CMakeLists.txt"; then
    echo "$f is not named in ${f%%/*}/CMakeLists.txt" >&2
    exit 1
  fi
done
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEET_WERROR=$werror
cmake --build build-test
fleet_start_test_postgres
cd build-test
ctest --output-on-failure -j2 --timeout 600
if ((format)); then
  echo "The tests passed, but the format check failed: see the files listed at the start." >&2
  exit "$format"
fi
