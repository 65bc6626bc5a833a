#!/usr/bin/env bash
# Runs the Windows build of the core test suites (scripts/cross-windows.sh)
# under Wine, headless, through CTest, and ends with one line that counts
# them. Wine gets a prefix of its own in the build folder, and its server is
# shut down on the way out so that nothing outlives the run.
# DEDIDORE_WINDOWS_BUILD names another build folder (default build/windows-core-cross).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

dir=${DEDIDORE_WINDOWS_BUILD:-build/windows-core-cross}
log=$dir.wine.log
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

export WINEPREFIX=$PWD/$dir/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, and no display: these suites have no windows.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

stop_wine() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}
trap stop_wine EXIT
trap 'exit 1' INT TERM

start=$(date +%s)
mkdir -p "$WINEPREFIX"
# One server for the whole run (it goes into the background and stays until
# stop_wine), and the prefix made once here rather than by two suites at once.
if ! { "$wineserver" -p && timeout 300 "$wine" wineboot --init; } </dev/null >"$log" 2>&1; then
  cat "$log"
  echo "Windows core tests under Wine: 0 passed, 1 failed (Wine did not start)"
  exit 1
fi

rc=0
# Wine now and then loses a test process at start-up (no output at all, a
# failure in a few milliseconds); such a test is run once more. A test that
# fails twice is a failure.
ctest --test-dir "$dir" --no-tests=error -j "$(nproc)" --output-on-failure --timeout 300 \
  --repeat until-pass:2 </dev/null >>"$log" 2>&1 || rc=$?
grep -a -v -E '^ *(Start +[0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+:.*(Passed|Skipped))' "$log" |
  sed -n '/Test project/,$p' | sed '/^$/d'

total=$(sed -n 's/.*tests passed, [0-9]* tests\{0,1\} failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of.*/\1/p' "$log" | tail -1)
skipped=$(grep -a -c -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+:.*Skipped' "$log" || true)
if [ -z "$total" ]; then
  total=0 failed=1 skipped=0
  rc=1
fi
echo "== Windows core tests under Wine took $(($(date +%s) - start)) s"
echo "Windows core tests under Wine: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
exit $rc
