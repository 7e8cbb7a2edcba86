#!/usr/bin/env bash
# The short fuzzing run for the test suite: every fuzz target for FUZZ_SMOKE_SECONDS (default 20)
# seconds under the address and undefined-behaviour sanitizers. Prints one closing line per target
# and exits non-zero on any finding. scripts/fuzz.sh describes the options and where findings go.
set -euo pipefail
exec "$(dirname "$0")/fuzz.sh" --time "${FUZZ_SMOKE_SECONDS:-20}" --sanitizers address,undefined --label fuzz-smoke "$@"
