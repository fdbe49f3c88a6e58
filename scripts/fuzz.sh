#!/usr/bin/env bash
# Builds the core with libFuzzer (clang, address and undefined-behaviour sanitizers) and runs every fuzz
# target for SECONDS (default 15) over its kept corpus in fuzz/corpus/. New inputs go to a scratch corpus in
# build-fuzz/, never into the repository; an input that fails is left in build-fuzz/artifacts/ and ends the
# script with an error. The test command runs it briefly; for a long run: bash scripts/fuzz.sh 600
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]. FUZZ_SEED fixes libFuzzer's seed (0, the default, picks one).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(frame_decoder receive_framing ini_reader parameter_file settings_file telnet_session)
bash scripts/deps.sh
dir=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build $dir -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p $dir/artifacts
status=0
for t in "${targets[@]}"; do
  scratch=$dir/corpus/$t
  mkdir -p "$scratch"
  log=$dir/fuzz_$t.log
  echo "== fuzz $t for ${seconds} s"
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     $dir/fuzz/fuzz_$t -max_total_time="$seconds" -seed="${FUZZ_SEED:-0}" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" "$scratch" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "   ok: ${runs:-?} executions in ${seconds} s, no failure"
  else
    status=1
    echo "   FAILED (log: $log, inputs: $dir/artifacts/$t-*)"
    grep -E "ERROR|check failed|runtime error" "$log" | head -5 || true
  fi
done
exit $status
