#!/usr/bin/env bash
# Cross-compiles the core libraries (src/text, src/store; no Qt) and their
# test suites for Windows with Debian's mingw-w64, warnings as errors;
# scripts/windows-tests.sh then runs the suites under Wine. GoogleTest is
# built first from Debian's own sources with the same compiler. The Qt
# program itself is built on Windows (see README).
# DEDIDORE_WINDOWS_BUILD names another build folder (default build/windows-core-cross).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

preset=windows-core-cross
dir=${DEDIDORE_WINDOWS_BUILD:-build/$preset}
googletest=$dir-googletest
log=$dir.log
mkdir -p "$(dirname "$dir")"
jobs=$(nproc)

build() {
  if [ ! -f "$googletest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$googletest/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$googletest/install" &&
      cmake --build "$googletest/build" -j "$jobs" --target install
  fi &&
    cmake --preset "$preset" -B "$dir" -DDEDIDORE_WERROR=ON \
      -DGTest_DIR="$PWD/$googletest/install/lib/cmake/GTest" &&
    cmake --build "$dir" -j "$jobs"
}

if ! build >"$log" 2>&1; then
  grep -E -B2 -A8 'error|Error|FAILED' "$log" | head -100
  echo "== Windows cross build (mingw-w64): FAILED, see $log"
  exit 1
fi
echo "== Windows cross build (mingw-w64): core libraries and their tests compiled without warnings"
