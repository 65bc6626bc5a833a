#!/usr/bin/env bash
# Builds every test twice, plainly with warnings as errors and with
# AddressSanitizer + UndefinedBehaviorSanitizer, and runs both under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDEDIDORE_WERROR=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1 ||
    { grep -E -B2 -A8 'error|FAILED' "$dir.build.log" | head -200; return 1; }
}

mkdir -p build
echo "== plain build"
configure_and_build build/tests
echo "== sanitizer build (ASan + UBSan)"
configure_and_build build/tests-sanitize -DDEDIDORE_SANITIZE=ON

# Prints what matters of a run (failures, skipped tests and the summary), not
# every passed test; no label summary, and the list of tests that did not run
# (which CTest prints after it) comes before the pass/fail summary line, so
# that line stays the last.
run_ctest() {
  local dir=$1 timeout=$2 rc=0 summary
  ctest --test-dir "$dir" --no-tests=error --no-label-summary -j "$jobs" --output-on-failure \
    --timeout "$timeout" \
    >"$dir.ctest.log" 2>&1 || rc=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$dir.ctest.log" | tail -1 || true)
  grep -v -E '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+:.*Passed)|^[0-9]+% tests passed' \
    "$dir.ctest.log" | sed '/^$/d' || true
  [ -z "$summary" ] || echo "$summary"
  return $rc
}

status=0
echo "== tests, plain build"
run_ctest build/tests 300 || status=1
echo "== tests, sanitizer build"
run_ctest build/tests-sanitize 600 || status=1
exit $status
