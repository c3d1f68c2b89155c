#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz and runs each for SECONDS
# (default 3600), all at once, one process each (FUZZ_BUILD names another
# build directory):
#   scripts/fuzz.sh [SECONDS] [TARGET ...]      e.g. scripts/fuzz.sh 15 data_files
# Each target starts from its seed corpus in fuzz/corpus/<target> and grows
# a working corpus in build-fuzz/corpus/<target>, kept between runs. A
# finding is written to build-fuzz/findings/ and makes the script fail; the
# log of every run is in build-fuzz/logs/.
set -euo pipefail
build=${FUZZ_BUILD:-build-fuzz}  # another build directory, for a run beside a long one
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DORM_FUZZ=ON \
  -DORM_BUILD_TESTS=OFF -DORM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

mkdir -p "$build/findings" "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "fuzz/corpus/$t" \
    >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FINDING; failed=1; fi
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
  time=$(grep -a -o 'Done [0-9]* runs in [0-9]* second' "$build/logs/$t.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo '?')
  printf 'fuzz %-14s %-8s %12s executions in %s s\n' "$t" "$status" "$runs" "$time"
  [ "$status" = ok ] || tail -n 30 "$build/logs/$t.log"
done
exit $failed
