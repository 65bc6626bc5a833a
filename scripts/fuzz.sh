#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for FUZZ_SECONDS (default 60) on a
# copy of its seed corpus. Prints one line a target; exits non-zero when one
# crashed or failed its checks, with the input kept in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
mkdir -p build
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDEDIDORE_FUZZ=ON -DDEDIDORE_WERROR=ON -DDEDIDORE_BUILD_TESTS=OFF -DDEDIDORE_BUILD_UI=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" >"$build.build.log" 2>&1 ||
  { grep -E -B2 -A8 'error|FAILED' "$build.build.log" | head -200; exit 1; }

export QT_QPA_PLATFORM=offscreen
# The largest input each target is given: a database file, a few texts, a
# picture, a tag set, a favourites file.
declare -A max_len=([profile]=4096 [text]=1024 [picture]=16384 [search]=2048 [tag_set]=2048 [favourites]=4096 [exchange]=4096)

# A single allocation over 1 GB fails the run: no input this small may ask
# for one, even if the machine could give it.
status=0
for target in profile text picture search tag_set favourites exchange; do
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  log=$build/$target.log
  rm -rf "$corpus" "$crashes"
  mkdir -p "$corpus" "$crashes"
  cp fuzz/corpus/$target/* "$corpus/"
  rc=0
  "$build/fuzz/${target}_fuzzer" "$corpus" -max_total_time="$seconds" \
    -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$crashes/" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$crashes" -type f | head -1)
  if [ "$rc" -eq 0 ] && [ -z "$found" ]; then
    echo "fuzz $target: ${runs:-?} runs in ${seconds} s, no crash"
  else
    status=1
    reason=$(grep -a -m1 -E '^check failed:|ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:' "$log" || true)
    echo "fuzz $target: ${runs:-?} runs, FAILED (exit $rc): ${reason:-see $log}; input: ${found:-none}"
  fi
done
exit $status
