#!/usr/bin/env bash
# Measures Kalvor against the baseline program and fuzzes the conversion for a
# bounded time, then writes the report to build/bench/benchmarks.md (docs/benchmarks.md is
# a copy of it, committed by hand). Not part of the tests.
#   bash bench/run.sh            (KALVOR_BENCH_RUNS=30, KALVOR_FUZZ_SECONDS=60 by default)
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
# The fuzz preset's compiler and its libFuzzer, beside what everything else needs.
scripts/install-deps.sh clang libclang-rt-dev
runs=${KALVOR_BENCH_RUNS:-30}
fuzz_seconds=${KALVOR_FUZZ_SECONDS:-60}

for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target conversion_fuzz >/dev/null

echo "fuzzing the conversion for ${fuzz_seconds}s"
mkdir -p build/fuzz/corpus
fuzz_line=$(build/fuzz/tests/conversion_fuzz -max_total_time="$fuzz_seconds" build/fuzz/corpus 2>&1 | grep -E '^Done [0-9]+ runs' || true)
[ -n "$fuzz_line" ] || { echo "the fuzzer found a fault: see build/fuzz" >&2; exit 1; }

echo "starting each program $runs times"
session=build/win64/wine
scripts/wine-session.sh start "$session" win64 >/dev/null
trap 'scripts/wine-session.sh stop "$session" >/dev/null' EXIT
mkdir -p build/bench
KALVOR_WINE_DIR=$(realpath "$session") scripts/wine-exec.sh build/win64/bench/startup_bench.exe "$runs" \
  "Z:$(realpath build/win64/Kalvor.exe)" "Z:$(realpath build/win64/bench/Baseline.exe)" >build/bench/startup.csv

. scripts/wine-loaders.sh win64
python3 -B bench/report.py --wine "$("$WINE" --version)" --samples build/bench/startup.csv \
  --kalvor build/win32/Kalvor.exe --baseline build/win32/bench/Baseline.exe --fuzz "$fuzz_line" --command "bash bench/run.sh" \
  >build/bench/benchmarks.md
cat build/bench/benchmarks.md
echo "report: build/bench/benchmarks.md (to publish it: cp build/bench/benchmarks.md docs/)"
