#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test: the plain
# build, the fuzz targets for a short while, then the whole suite again under the address,
# undefined-behaviour and leak sanitizers. The tests start their own sound servers and X
# displays; nothing is needed beforehand.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh test

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"

bash scripts/fuzz-smoke.sh

cmake -S . -B build/sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTTS_SANITIZERS=address,undefined \
  -DTTS_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitizers -j"$(nproc)"
ctest --test-dir build/sanitizers --output-on-failure -j"$(nproc)"
