#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTTS_BUILD_TESTS=OFF -DTTS_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target texttospeech
exec build/release/texttospeech
