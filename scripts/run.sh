#!/usr/bin/env bash
# Builds Dedidore, installs it into its program folder outside the checkout
# (DEDIDORE_HOME, by default ~/Dedidore), puts it into the desktop's menu and
# starts it there. The databases, "存档.ini" and "参考图" live in that folder,
# so a clean rebuild loses nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

home=${DEDIDORE_HOME:-$HOME/Dedidore}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEDIDORE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cmake --install build/release --prefix "$home" >/dev/null

# The install step wrote a desktop entry for this folder; registering it is
# what puts "Dedidore助手" into the menu.
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
if [ -f "$home/dedidore.desktop" ] && mkdir -p "$applications" 2>/dev/null; then
  cp "$home/dedidore.desktop" "$applications/dedidore.desktop"
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$applications" || true
  fi
fi

if [ -x "$home/dedidore" ]; then
  exec "$home/dedidore" "$@"
fi
echo "Built and installed into $home."
