#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, with clang) and runs each in turn, one process at a time.
#
#   scripts/fuzz.sh [--runs N | --time SECONDS] [--sanitizers LIST] [--label WORD] [TARGET...]
#
# Default: 10,000,000 executions per target, with the address and undefined-behaviour sanitizers.
# --time gives each target that many seconds instead. TARGET names pick targets (default: all that
# fuzz/CMakeLists.txt defines). Each target starts from its seeds in fuzz/corpus/<target>/ plus what
# earlier runs found, kept in <build>/corpus/<target>/. A finding (crash, sanitizer report, broken
# property, leak, timeout, out of memory) is saved under <build>/findings/<target>/ and makes the script
# exit non-zero; its report is printed. Environment: FUZZ_BUILD_DIR (default build/fuzz, or
# build/fuzz-<sanitizers> for other sanitizers), FUZZ_BUILD_JOBS (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10000000
seconds=""
sanitizers="address,undefined"
label="fuzz"
targets=()
while (($#)); do
    case "$1" in
    --runs) runs="$2"; seconds=""; shift 2 ;;
    --time) seconds="$2"; shift 2 ;;
    --sanitizers) sanitizers="$2"; shift 2 ;;
    --label) label="$2"; shift 2 ;;
    -h | --help) sed -n '2,15p' "$0"; exit 0 ;;
    -*) echo "$label: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done

for tool in clang clang++ cmake; do
    command -v "$tool" >/dev/null || { echo "$label: $tool is missing (Debian packages clang, libclang-rt-14-dev, cmake)" >&2; exit 2; }
done

default_dir=build/fuzz
[[ "$sanitizers" == "address,undefined" ]] || default_dir="build/fuzz-${sanitizers//,/-}"
build="${FUZZ_BUILD_DIR:-$default_dir}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
source_dir="$(pwd)/fuzz"

echo "$label: building in $build"
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DFUZZ_SANITIZERS="$sanitizers" >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 2; }
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" >"$build/build.log" 2>&1 \
    || { cat "$build/build.log"; exit 2; }

((${#targets[@]})) || mapfile -t targets <"$build/fuzz-targets.txt"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0
started=$SECONDS
for target in "${targets[@]}"; do
    [[ -x "$build/$target" ]] || { echo "$label $target: no such target" >&2; failed=$((failed + 1)); continue; }
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"

    flags=(-print_final_stats=1 -timeout=20 -artifact_prefix="$findings/")
    if [[ -n "$seconds" ]]; then
        flags+=(-max_total_time="$seconds")
    else
        flags+=(-runs="$runs")
    fi
    [[ -f "fuzz/dict/$target.dict" ]] && flags+=(-dict="$source_dir/dict/$target.dict")
    if [[ -f "fuzz/options/$target.txt" ]]; then
        while read -r option; do
            [[ -z "$option" || "$option" == \#* ]] || flags+=("$option")
        done <"fuzz/options/$target.txt"
    fi
    seeds=()
    [[ -d "fuzz/corpus/$target" ]] && seeds=("$source_dir/corpus/$target")

    target_started=$SECONDS
    status=0
    "$build/$target" "${flags[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
    elapsed=$((SECONDS - target_started))
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    found=$(find "$findings" -type f -newer "$build/build.log" | sort)

    if ((status != 0)) || [[ -n "$found" ]]; then
        failed=$((failed + 1))
        echo "---- $target: report ----"
        grep -v -E '^#[0-9]+|^INFO:|^\s*$' "$log" | head -n 80
        echo "$label $target: ${executions:-?} executions in ${elapsed} s, FINDING (exit $status):" $found
    else
        echo "$label $target: ${executions:-?} executions in ${elapsed} s, 0 findings"
    fi
done

total=${#targets[@]}
echo "$label: $((total - failed)) of $total targets without findings, $((SECONDS - started)) s of fuzzing"
((failed == 0))
