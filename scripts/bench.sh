#!/usr/bin/env bash
# Runs the benchmarks: installs what is missing, builds a Release build in build/bench, measures
# every figure beside its reference in the same run, prints the table and writes it to
# bench/RESULTS.md. Not part of the test command. About eight minutes on two cores, most of it
# rendering a 1,000,000-character text into a WAV file (some 10 GB, deleted afterwards).
#
# Runs per figure can be changed with BENCH_RUNS (default 5), BENCH_FILE_RUNS (default 9, the
# 20,000-character renderings, several seconds each), BENCH_MID_RUNS (default 3, the
# 200,000-character renderings, about a minute each) and BENCH_LONG_RUNS (default 1, the
# 1,000,000-character rendering, which takes minutes).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${BENCH_RUNS:-5}
long_runs=${BENCH_LONG_RUNS:-1}
file_runs=${BENCH_FILE_RUNS:-9}
mid_runs=${BENCH_MID_RUNS:-3}

bash scripts/install-dependencies.sh test
# The reference command line, the public timing tools, the clipboard tool that pastes a long
# text into the window, and the X library the window watcher uses.
bench_packages=(espeak-ng hyperfine time xclip libxcb1-dev)
missing=()
for package in "${bench_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTTS_BUILD_TESTS=OFF -DTTS_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)" >/dev/null
bin=build/bench/bench
program=build/bench/texttospeech

work=$(mktemp -d "${TMPDIR:-/tmp}/tts-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
samples=$work/samples.txt
: >"$samples"
for n in 200 20000 200000 1000000; do
  "$bin/bench_text" "$n" "$work/text-$n.txt"
done
pinyin="Chinese (Mandarin, latin as Pinyin)"

step() { printf '== %s\n' "$*" >&2; }

# The median of the samples whose figure name matches the pattern (an awk regular expression).
median() {
  awk -v pattern="^($1)\$" '$1 ~ pattern { print $2 }' "$samples" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
count() { awk -v name="$1" '$1 == name' "$samples" | wc -l; }
# The fastest of the samples of one figure: for the cost of a step, which the machine's other work
# can only lengthen.
fastest() { awk -v name="$1" '$1 == name { print $2 }' "$samples" | sort -g | head -1; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
holds() {
  case "$1" in *nan*) echo "not measured" ;; *) awk "BEGIN { exit !($1) }" && echo yes || echo "**no**" ;; esac
}

# 1. SpeakToFile against the command line, on the same text, with the same voice: on every core,
# and held to one core (where it renders in one process).
step "SpeakToFile, 20,000 characters, beside espeak-ng -w ($file_runs runs each, alternating)"
# One run of each per round, so that a change in the machine's load falls on all alike.
for ((i = 0; i < file_runs; i++)); do
  hyperfine --runs 1 --style basic --export-json "$work/file.json" \
    -n SpeakToFile "$bin/speak_to_file '$pinyin' $work/text-20000.txt $work/program.wav" \
    -n espeak-ng "espeak-ng -v cmn-latn-pinyin -w $work/reference.wav -f $work/text-20000.txt" \
    -n one-core "taskset -c 0 $bin/speak_to_file '$pinyin' $work/text-20000.txt $work/single.wav" >&2
  # hyperfine's JSON lists the commands in order, each with its wall time and CPU times (the
  # helpers' included: they are the program's children).
  awk -F: '
    /"command"/ { command++ }
    /"median"/ { print (command == 1 ? "file_program" : command == 2 ? "file_reference" : "file_single"), $2 * 1000 }
    /"user"/ { user[command] = $2 } /"system"/ { kernel[command] = $2 }
    END { print "cpu_program", (user[1] + kernel[1]) * 1000; print "cpu_reference", (user[2] + kernel[2]) * 1000 }
  ' "$work/file.json" | tr -d ',' >>"$samples"
done
wav_program=$(stat -c %s "$work/program.wav")
wav_reference=$(stat -c %s "$work/reference.wav")
wav_single=$(stat -c %s "$work/single.wav")
rm -f "$work/program.wav" "$work/reference.wav" "$work/single.wav"

step "SpeakToFile, 200,000 characters, beside espeak-ng -w ($mid_runs runs each, alternating)"
for ((i = 0; i < mid_runs; i++)); do
  hyperfine --runs 1 --style basic --export-json "$work/file.json" \
    -n SpeakToFile "$bin/speak_to_file '$pinyin' $work/text-200000.txt $work/program.wav" \
    -n espeak-ng "espeak-ng -v cmn-latn-pinyin -w $work/reference.wav -f $work/text-200000.txt" >&2
  awk -F: '/"command"/ { command++ } /"median"/ { print (command == 1 ? "long_program" : "long_reference"), $2 * 1000 }' \
    "$work/file.json" | tr -d ',' >>"$samples"
done
long_program_bytes=$(stat -c %s "$work/program.wav")
rm -f "$work/program.wav" "$work/reference.wav"

# 1b. The cost of appending a helper's part, and the text length from which parts pay.
step "appending a part as large as half the 200,000-character file"
"$bin/assembly_cost" $((long_program_bytes / 2 / 1000000)) "$work" >>"$samples"
step "one process against two parts, texts of growing length ($runs runs each)"
"$bin/render_threshold" "$runs" "$work" >>"$samples"

# 2. Peak resident memory: the long text against the short one, the render helpers' added.
# Runs a command under /usr/bin/time and meanwhile reads the peak resident memory (VmHWM) of the
# processes it starts; prints the command's own peak and the sum of its children's, in MB.
tree_peak_mb() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" &
  local timer=$! command="" children=0 pid peak_kb
  local -A peaks=()
  while kill -0 "$timer" 2>/dev/null; do
    [ -n "$command" ] || command=$(cat /proc/"$timer"/task/*/children 2>/dev/null | awk '{ print $1; exit }')
    if [ -n "$command" ]; then
      for pid in $(cat /proc/"$command"/task/*/children 2>/dev/null); do
        peak_kb=$(awk '/^VmHWM/ { print $2 }' /proc/"$pid"/status 2>/dev/null) || true
        [ -z "$peak_kb" ] || peaks[$pid]=$peak_kb
      done
    fi
    sleep 0.05
  done
  wait "$timer"
  for pid in "${!peaks[@]}"; do children=$((children + peaks[$pid])); done
  echo "$(($(cat "$work/rss") / 1024)) $((children / 1024))"
}
step "peak memory rendering 200 ($runs runs) and 1,000,000 characters ($long_runs runs) to WAV"
for ((i = 0; i < runs; i++)); do
  read -r own helpers < <(tree_peak_mb "$bin/speak_to_file" "$pinyin" "$work/text-200.txt" "$work/short.wav")
  echo "rss_200 $own" >>"$samples"
done
long_wav_bytes="?" long_wav_kind="?"
for ((i = 0; i < long_runs; i++)); do
  start=$(date +%s)
  read -r own helpers < <(tree_peak_mb "$bin/speak_to_file" "$pinyin" "$work/text-1000000.txt" "$work/long.wav")
  echo "long_render_s $(($(date +%s) - start))" >>"$samples"
  echo "rss_1000000 $own" >>"$samples"
  echo "rss_helpers_1000000 $helpers" >>"$samples"
  echo "rss_together_1000000 $((own + helpers))" >>"$samples"
  long_wav_bytes=$(stat -c %s "$work/long.wav")
  long_wav_kind=$(head -c 4 "$work/long.wav")
  rm -f "$work/long.wav"
done
rm -f "$work/short.wav"

# 3. Speak to the first write, and that sound on to the sink's monitor.
step "Speak to the first audio written, 1 and 1,000,000 characters ($((runs + 2)) runs each)"
"$bin/speech_latency" $((runs + 2)) "$work/text-1000000.txt" >>"$samples"

# 3b. Playback that never runs dry, and a sound server that hangs.
step "试听 heard against its rendering, idle and with every core busy ($runs runs each)"
"$bin/playback_continuity" "$runs" "$work" >>"$samples"
rm -f "$work/heard.wav" "$work/rendered.wav"
step "Speak and the clean-up with a hung sound server ($runs runs)"
"$bin/hung_server" "$runs" >>"$samples"

# 4. The user-interface thread while speech plays.
step "main-thread stalls while Speak plays 1,000,000 characters ($runs runs)"
QT_QPA_PLATFORM=offscreen "$bin/main_thread_stalls" "$runs" "$work/text-1000000.txt" >>"$samples"

# 5. The real program under Xvfb.
step "start-up to the main window shown ($((runs * 3)) runs each)"
"$bin/program_timings" startup $((runs * 3)) "$program" "$bin/minimal_window" "$bin/minimal_engine_window" >>"$samples"
step "退出 while 1,000,000 characters are spoken ($runs runs)"
"$bin/program_timings" exit "$runs" "$program" "$work/text-1000000.txt" >>"$samples"

# 6. The Mandarin reader, in process.
step "Mandarin reader: lexicon load, memory, throughput, corpus accuracy"
"$bin/mandarin_reading" build/bench/mandarin-lexicon.bin tests/mandarin/reading-corpus.tsv >"$work/mandarin.txt"
grep -v '^mandarin_accuracy' "$work/mandarin.txt" >>"$samples"
accuracy() { awk -v key="$1" '$1 == "mandarin_accuracy" && $2 == key { printf "%.2f %%", $3 * 100 }' "$work/mandarin.txt"; }
accuracy_by_category() {
  awk -v part="$1/" '$1 == "mandarin_accuracy" && index($2, part) == 1 && $2 != part "all" {
    sub(part, "", $2); printf "%s%s %.2f %% (%d syllables)", (n++ ? ", " : ""), $2, $3 * 100, $4 }' "$work/mandarin.txt"
}
step "the syllables the library speaks for the corpus, espeak-ng alone and with the reader"
"$bin/spoken_syllables" build/bench/mandarin-lexicon.bin tests/mandarin/reading-corpus.tsv >"$work/spoken.txt"
spoken() { awk -v reading="$1" -v key="$2" '$1 == "spoken_accuracy" && $2 == reading && $3 == key { printf "%.2f %%", $4 * 100 }' "$work/spoken.txt"; }
spoken_by_category() {
  awk -v reading="$1" -v part="$2/" '$1 == "spoken_accuracy" && $2 == reading && index($3, part) == 1 && $3 != part "all" {
    sub(part, "", $3); printf "%s%s %.2f %%", (n++ ? ", " : ""), $3, $4 * 100 }' "$work/spoken.txt"
}

# The table; the raw samples stay in the build folder for a closer look.
cp "$samples" build/bench/samples.txt
file_p=$(median file_program); file_r=$(median file_reference); file_s=$(median file_single)
long_p=$(median long_program); long_r=$(median long_reference)
cpu_p=$(median cpu_program); cpu_r=$(median cpu_reference)
rss_l=$(median rss_1000000); rss_s=$(median rss_200); rss_h=$(median rss_helpers_1000000)
rss_t=$(median rss_together_1000000)
asm_ms=$(median assembly_ms); asm_commit=$(median assembly_commit_ms); asm_mb=$(median assembly_mb)
# The shortest text from which two parts beat one process at every longer length measured, by the
# fastest run of each.
threshold=$(for n in 100 200 400 800 1600 3200 6400; do
  echo "$n $(fastest "threshold_single_$n") $(fastest "threshold_parted_$n")"
done | awk '{ n[NR] = $1; s[NR] = $2; p[NR] = $3 } END {
  at = "none"; for (i = NR; i >= 1 && p[i] < s[i]; i--) at = n[i]; print at }')
threshold_row=$(awk -v n="$threshold" '$1 == "threshold_bytes_" n { print $2; exit }' "$samples")
min_part=$(sed -n 's/.*kMinPartBytes = \([0-9]*\);.*/\1/p' platform/speech/parts/PartedRender.h)
fw_1=$(median first_write_1); fw_l=$(median first_write_1000000)
mon=$(median 'monitor_.*'); offset=$(median 'sound_offset_.*')
up_p=$(median startup_program); up_m=$(median startup_minimal); up_t=$(median startup_minimal_text)
up_e=$(median startup_minimal_engine)
exit_ms=$(median exit)
exit_codes=$(awk '$1 == "exit_code" { print $2 }' "$samples" | sort -u | paste -sd, -)
stall_s=$(median stall_speaking); stall_i=$(median stall_idle)
heard_i=$(median heard_ratio_idle); heard_l=$(median heard_ratio_loaded)
under_i=$(awk '$1 == "underruns_idle" { n += $2 } END { print n + 0 }' "$samples")
under_l=$(awk '$1 == "underruns_loaded" { n += $2 } END { print n + 0 }' "$samples")
hung_speak=$(median speak_hung); hung_conn=$(median destroy_connecting); hung_play=$(median destroy_speaking)
m_load=$(median mandarin_load_ms); m_rss=$(median mandarin_resident_mb); m_rate=$(median mandarin_chars_per_s)
m_tuned=$(accuracy tuned/all); m_held=$(accuracy held-out/all)

rows=(
  "| \`SpeakToFile\`, 20,000 Chinese characters to WAV (voice \"$pinyin\"), $(nproc) cores | $(calc %.2f "$file_p / 1000") s | \`espeak-ng -v cmn-latn-pinyin -w\`: $(calc %.2f "$file_r / 1000") s | $(calc %.2f "$file_p / $file_r") | ratio ≤ 0.6 | $(holds "$file_p <= 0.6 * $file_r") | $file_runs |"
  "| \`SpeakToFile\`, 200,000 Chinese characters to WAV, $(nproc) cores | $(calc %.2f "$long_p / 1000") s | \`espeak-ng -v cmn-latn-pinyin -w\`: $(calc %.2f "$long_r / 1000") s | $(calc %.2f "$long_p / $long_r") | ratio ≤ 0.6 | $(holds "$long_p <= 0.6 * $long_r") | $mid_runs |"
  "| (calmest) the fastest run of each, 20,000 / 200,000 characters | $(calc %.2f "$(fastest file_program) / 1000") / $(calc %.2f "$(fastest long_program) / 1000") s | espeak-ng: $(calc %.2f "$(fastest file_reference) / 1000") / $(calc %.2f "$(fastest long_reference) / 1000") s | $(calc %.2f "$(fastest file_program) / $(fastest file_reference)") / $(calc %.2f "$(fastest long_program) / $(fastest long_reference)") | — | — | $file_runs / $mid_runs |"
  "| (floor) the 20,000 characters held to one core (\`taskset -c 0\`): one process | $(calc %.2f "$file_s / 1000") s | \`espeak-ng -w\`: $(calc %.2f "$file_r / 1000") s | $(calc %.2f "$file_s / $file_r") | — | — | $file_runs |"
  "| (engine work) the 20,000-character renderings' CPU time, user + system, helpers included | $(calc %.2f "$cpu_p / 1000") s | espeak-ng: $(calc %.2f "$cpu_r / 1000") s | $(calc %.2f "$cpu_p / $cpu_r") | — | — | $file_runs |"
  "| Appending a render helper's part of $asm_mb MB (half the 200,000-character file) | $(calc %.0f "$asm_ms") ms | with the commit (fsync, rename): $(calc %.0f "$asm_commit") ms | $(calc %.2f "$asm_mb / $asm_ms") GB/s | — | — | 1 |"
  "| Shortest text that two parts render faster than one process, and longer ones too | $threshold characters ($threshold_row bytes) | the engine cuts texts of $((2 * min_part)) bytes and more | — | engine's length ≥ it | $(holds "$((2 * min_part)) >= ${threshold_row:-999999}") | $runs |"
  "| Peak resident memory, 1,000,000 characters to WAV: the program and its render helpers together | $rss_t MB | the program $rss_l MB, helpers $rss_h MB; the program for 200 characters: $rss_s MB | +$(calc %d "$rss_l - $rss_s") MB | < 100 MB together, the program ≤ 20 MB above | $(holds "$rss_t < 100 && $rss_l - $rss_s <= 20") | $(count rss_1000000) / $(count rss_200) |"
  "| \`Speak\` to the first audio written to the sound server, 1 character | $(calc %.1f "$fw_1") ms | 1,000,000 characters: $(calc %.1f "$fw_l") ms | $(calc %.2f "$fw_1 / $fw_l") | < 50 ms | $(holds "$fw_1 < 50") | $(count first_write_1) |"
  "| \`Speak\` to the first audio written to the sound server, 1,000,000 characters | $(calc %.1f "$fw_l") ms | 1 character: $(calc %.1f "$fw_1") ms | $(calc %.2f "$fw_l / $fw_1") | < 50 ms | $(holds "$fw_l < 50") | $(count first_write_1000000) |"
  "| First sound in the sink's monitor, after the first write, less the audio ahead of it in the stream (sink awake) | $(calc %.1f "$mon") ms | — | — | < 20 ms | $(holds "$mon < 20") | $(($(count monitor_1) + $(count monitor_1000000))) |"
  "| Process start to the main window shown (Xvfb) | $(calc %.1f "$up_p") ms | empty Qt Widgets window: $(calc %.1f "$up_m") ms | $(calc %.2f "$up_p / $up_m") | ≤ 1.5 × | $(holds "$up_p <= 1.5 * $up_m") | $(count startup_program) |"
  "| (floor) the empty window with one Chinese label | $(calc %.1f "$up_t") ms | empty Qt Widgets window: $(calc %.1f "$up_m") ms | $(calc %.2f "$up_t / $up_m") | — | — | $(count startup_minimal_text) |"
  "| (floor) that window after starting the text-to-speech component | $(calc %.1f "$up_e") ms | empty Qt Widgets window: $(calc %.1f "$up_m") ms | $(calc %.2f "$up_e / $up_m") | — | — | $(count startup_minimal_engine) |"
  "| \"退出\" while 1,000,000 characters are spoken: selection to process end | $(calc %.1f "$exit_ms") ms, exit code $exit_codes | — | — | < 200 ms, code 0 | $(holds "$exit_ms < 200 && \"$exit_codes\" == \"0\"") | $(count exit) |"
  "| \"试听\" of a $(calc %.1f "$(median rendered_seconds)") s Chinese text: heard length over rendered length, machine as it is | $(calc %.4f "$heard_i") | underruns: $under_i | — | within 1 %, no underrun | $(holds "$heard_i >= 0.99 && $heard_i <= 1.01 && $under_i == 0") | $(count heard_ratio_idle) |"
  "| The same with every core kept busy (one spinning thread per core) | $(calc %.4f "$heard_l") | underruns: $under_l | — | within 1 %, no underrun | $(holds "$heard_l >= 0.99 && $heard_l <= 1.01 && $under_l == 0") | $(count heard_ratio_loaded) |"
  "| \`Speak\` with a hung sound server | $(calc %.3f "$hung_speak") ms | — | — | a few ms | $(holds "$hung_speak < 5") | $(count speak_hung) |"
  "| Clean-up (\`Destroy\`) with a hung sound server: while connecting / while speaking | $(calc %.1f "$hung_conn") / $(calc %.1f "$hung_play") ms | — | — | < 200 ms | $(holds "$hung_conn < 200 && $hung_play < 200") | $(count destroy_speaking) |"
  "| Mandarin reader: lexicon load (\`MandarinReader::Open\`, file in the page cache) | $(calc %.2f "$m_load") ms | — | — | < 10 ms | $(holds "$m_load < 10") | 9 |"
  "| Mandarin reader: resident memory of the process after loading and reading | $m_rss MB | — | — | < 30 MB | $(holds "$m_rss < 30") | 1 |"
  "| Mandarin reader: throughput, corpus text in 8 KB pieces | $(calc %.0f "$m_rate") characters/s | — | — | ≥ 1,000,000 | $(holds "$m_rate >= 1000000") | 5 |"
  "| Mandarin reader: syllable accuracy on the reading corpus, tuned / held-out | $m_tuned / $m_held | — | — | ≥ 99 % | $(holds "${m_held% %} >= 99") | 1 |"
  "| Syllables the library speaks for the corpus, against those it speaks for the gold pinyin, tuned / held-out | with the reader: $(spoken reader tuned/all) / $(spoken reader held-out/all) | espeak-ng alone: $(spoken espeak-ng tuned/all) / $(spoken espeak-ng held-out/all) | — | ≥ 99 % | $(s=$(spoken reader held-out/all); holds "${s% %} >= 99") | 1 |"
  "| Largest main-thread stall while \`Speak\` plays 1,000,000 characters | $(calc %.1f "$stall_s") ms | same event loop, no speech: $(calc %.1f "$stall_i") ms | $(calc %.2f "$stall_s / $stall_i") | < 16 ms | $(holds "$stall_s < 16") | $(count stall_speaking) |"
)

{
  echo "# Benchmark results"
  echo
  echo "Written by \`scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)), load average $(cut -d' ' -f1-3 /proc/loadavg) at the end, niceness $(ps -o ni= -p $$ | tr -d ' ');"
  echo "espeak-ng $(dpkg-query -W -f='${Version}' libespeak-ng1 2>/dev/null), Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null), PulseAudio $(dpkg-query -W -f='${Version}' pulseaudio 2>/dev/null)."
  echo "Every figure is the median of its runs; the reference is measured in the same run."
  echo
  echo "| Figure | Measured | Reference (same run) | Ratio | Goal | Met | Runs |"
  echo "|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "How each figure is taken:"
  echo
  echo "- Medians hide the load of a shared machine only in part: compare each figure with its reference of the same run, not across runs."
  echo "- Texts: a Chinese paragraph (with its punctuation and a line break) repeated to 200, 20,000, 200,000 and 1,000,000 characters (\`bench_text\`)."
  echo "- \`SpeakToFile\`: whole processes under hyperfine, one run of each per round; \`speak_to_file\` creates the program's text-to-speech component, applies voice, rate 0 and volume 100 and renders the file. It renders a long text in one part per core: the first in its own process, the others in render helpers at the same time, whose files it then appends. The pinyin voice is the one the command line is given; the component reads the Han text through its Mandarin reader (the lexicon lies beside \`speak_to_file\`), so its pinyin, and the file's length, differ a little from the command line's. WAV sizes at 20,000 characters: $wav_program bytes (program), $wav_single bytes (program, one core), $wav_reference bytes (espeak-ng). The CPU row shows the work itself, which the machine's load does not change. Two parts need both cores at once, so other work on this shared machine slows them more than one process: the rounds' ratios at 20,000 characters were $(awk '$1 == "file_program" { p[++n] = $2 } $1 == "file_reference" { r[++m] = $2 } END { for (i = 1; i <= n; i++) printf "%s%.2f", (i > 1 ? ", " : ""), p[i] / r[i] }' "$samples"). The calmest row compares the fastest runs, which other work cannot shorten."
  echo "- Appending a part: \`assembly_cost\` writes a file of samples as a helper does, beside the target, then times \`WavFileWriter::AppendFile\`, which copies it with \`copy_file_range\` in 8 MB windows handed to the disk as they go (the page cache holds the part, as after a helper)."
  echo "- Shortest text: \`render_threshold\` renders texts of 100 to 6,400 characters in this process, whole and cut in two at the middle with one render helper, alternating; the text mixes Chinese sentences and English words, read with the pinyin voice, so that a cut can fall anywhere. Each length is compared by the fastest of its runs, which the machine's other work cannot shorten. Fastest, whole against in two parts, in ms: $(for n in 100 200 400 800 1600 3200 6400; do printf '%s characters %s / %s; ' "$n" "$(fastest "threshold_single_$n")" "$(fastest "threshold_parted_$n")"; done) The engine starts helpers from four times that length, so that a busy machine, where a helper's start costs more, still gains. A Chinese text read by the Mandarin voices can only be cut between its pieces of at most 8 KB, so it is rendered in parts from about 8 KB on."
  echo "- Peak memory: \`/usr/bin/time -f %M\` (maximum resident set) around the same \`speak_to_file\`, and the peak (VmHWM) of each render helper it starts, read every 50 ms, summed. The 1,000,000-character file held $long_wav_bytes bytes (\`$long_wav_kind\` header: over 4 GiB the file is RF64) and took $(median long_render_s) s."
  echo "- First write: \`speech_latency\` in-process against a private PulseAudio daemon, a fresh component per run (the first click of \"试听\"): from the call of \`Speak\` to the program's first \`pa_stream_write\`, timed by a wrapper that the benchmark is linked with (\`--wrap=pa_stream_write\`), so the product carries no measuring code. The Mandarin lexicon lies beside the benchmarks as it lies beside the program, so the first \`Speak\` loads it (about 8 ms of the figure; without it, about 4 ms)."
  echo "- Monitor: from the program's first write to the first sample louder than 1000 arriving at a 2 ms-fragment recording client of the sink's monitor, less the audio that lies ahead of that sample in the stream (the earlier writes and the start of its own, which play first), with the sink kept awake by a low-latency player of silence: what the output's buffering and the server add. The stream keeps up to 300 ms in reserve, so writes run ahead of what is heard; the time from one write to hearing it says nothing on its own."
  echo "- Start-up: \`program_timings\` under Xvfb without a window manager, from process start to the X server's map notification for a top-level window with the expected title, the four programs alternating. The floor rows show what showing Chinese text costs (Qt's font set-up through fontconfig, which the empty window never pays), and that plus what the program must do before its window: load the speech libraries (libespeak-ng and libpulse bring 17 libraries with them) and start the engine, which reads its data and lists the voices (\`ETextToSpeech::Create\`). The program is measured against the second floor: $(calc %.2f "$up_p / $up_e") times it."
  echo "- \"退出\": the text pasted into the main window through the clipboard (xclip), read back to check its length, \"试听\" pressed; once its sound reaches the sink's monitor, \"文件\" is clicked, Down Down selects \"退出\", and the time runs from starting \`xdotool key Return\` (its start-up included) to the process's end."
  echo "- Stalls: \`main_thread_stalls\`, a QApplication (offscreen) with a 1 ms precise timer; \`Speak\` is called from the loop, and the largest interval between ticks over 3 s is the stall. The idle reference is the same loop without speech, in the same process; the \`Speak\` call itself took $(calc %.1f "$(median speak_call)") ms (median): it copies the text and hands it to the speech worker."
  echo "- 试听 heard: \`playback_continuity\` renders the text to a file, then speaks it through a private PulseAudio daemon while \`parec\` records the sink's monitor; the heard length (first to last sound) over the rendered one. A stream that runs dry stretches what is heard by its gaps. Underruns are the ones the engine reports on its error output when it closes its stream (PulseAudio tells each stream of them). The loaded runs keep one spinning thread per core at the program's own priority."
  echo "- Hung server: \`hung_server\` stops the daemon with SIGSTOP; \`Speak\` is timed, then \`Destroy\` 100 ms later (the worker waiting on the connection); then, on a fresh component, \`Destroy\` 500 ms after the server hung in the middle of speech (the worker waiting for room in the stream)."
  echo "- Spoken syllables: \`spoken_syllables\` synthesises each corpus sentence with the pinyin voice and reads the library's phoneme trace (\`espeak_SetPhonemeTrace\`): its Mandarin syllables (each ends in its tone digits; English stretches left out) against those of the gold pinyin, edit distance per gold syllable. espeak-ng alone reads the sentence as written; with the reader it reads the reader's pinyin runs. By category, espeak-ng alone, tuned: $(spoken_by_category espeak-ng tuned); held-out: $(spoken_by_category espeak-ng held-out). With the reader, tuned: $(spoken_by_category reader tuned); held-out: $(spoken_by_category reader held-out)."
  echo "- Mandarin reader: \`mandarin_reading\` in process. Load: median of 9 opens of \`mandarin-lexicon.bin\` (mapped, then every node, entry and syllable checked). Memory: VmRSS after the loads and the throughput rounds. Throughput: the corpus sentences as one text, read 20 times in pieces of at most 8 KB, characters (code points) per second, median of 5 rounds. Accuracy: edit distance between the gold and the read syllables of \`tests/mandarin/reading-corpus.tsv\`; tuned by category: $(accuracy_by_category tuned); held-out: $(accuracy_by_category held-out)."
} >bench/RESULTS.md

echo
sed -n '/^| Figure/,/^$/p' bench/RESULTS.md
echo "written to bench/RESULTS.md"
