#!/usr/bin/env bash
# Builds a plain tree in build/valgrind and runs tests under valgrind's memcheck, one at a time, with
# the program's own child processes traced. Any memcheck error or definitely lost block fails.
# Too slow for the test command: the default set takes about three minutes.
#
#   scripts/valgrind.sh [--all | NAME...]
#
# Default: the settings-file, speech text, WAV writer, no-engine and no-sound-server tests, the
# window library's tests, both windows' tests, and "program": the real program on a private X
# display and sound server, speaking, writing a WAV file and closed with Esc. --all adds the speech
# component test, whose timing checks against real playback may not hold at memcheck's pace. The
# end-to-end test is left out: its deadlines are made for native speed. Reports go to
# build/valgrind/memcheck/<name>.<pid>.log; suppressions are in tests/sanitizers/valgrind.supp.
# Environment: VALGRIND_BUILD_JOBS (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

default_runs=(config_tests speech_text_test speech_wav_file_test speech_no_engine_test
  speech_sound_server_faults_test window_lifecycle_test window_window_test window_keyboard_test
  window_edit_box_test window_combo_slider_test window_message_box_test window_common_dlg_test
  settings_window_test main_window_test program)

tests=()
case "${1:-}" in
-h | --help) sed -n '2,14p' "$0"; exit 0 ;;
--all) tests=("${default_runs[@]}" speech_component_test) ;;
"") tests=("${default_runs[@]}") ;;
*) tests=("$@") ;;
esac

bash scripts/install-dependencies.sh test
if ! command -v valgrind >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends valgrind >/dev/null
fi

# Without the program's own allocation functions: memcheck puts its own in place of operator new
# and delete to check that they pair up, but cannot replace copies of ours that the compiler inlined.
cmake -S . -B build/valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTTS_BUILD_BENCH=OFF \
  -DTTS_FATAL_ON_OUT_OF_MEMORY=OFF >/dev/null
cmake --build build/valgrind -j"${VALGRIND_BUILD_JOBS:-$(nproc)}" >/dev/null
exec python3 tests/sanitizers/memcheck.py build/valgrind "${tests[@]}"
