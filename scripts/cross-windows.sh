#!/usr/bin/env bash
# Cross-compiles the core libraries (src/text, src/store; no Qt) for Windows
# with Debian's mingw-w64, so the Windows side of the platform code compiles
# on every change. The Qt program itself is built on Windows (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

preset=windows-core-cross
log=build/$preset.log
mkdir -p build
if ! { cmake --preset "$preset" -DDEDIDORE_WERROR=ON &&
       cmake --build --preset "$preset" -j "$(nproc)"; } >"$log" 2>&1; then
  grep -E -B2 -A8 'error|Error|FAILED' "$log" | head -100
  echo "== Windows cross build (mingw-w64): FAILED, see $log"
  exit 1
fi
echo "== Windows cross build (mingw-w64): core libraries compiled without warnings"
