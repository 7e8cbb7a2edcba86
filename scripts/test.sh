#!/usr/bin/env bash
# Installs what is missing, builds the program with its tests and runs every test.
# The tests start their own sound servers and X displays; nothing is needed beforehand.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh test
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
