#!/usr/bin/env bash
# Installs what is missing, builds the program, its simulated meter and the
# benchmarks in Release (build/release) and starts the program in its working
# folder. The working folder is made once from the sample in data/, outside the
# source tree, so running the program never changes the repository.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_BUILD_DIR:-$src/build/release}"
workdir="${QV_WORKDIR:-$HOME/Quorvane2}"
"$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"
if [ ! -d "$workdir" ]; then
  mkdir -p "$workdir"
  cp -R "$src/data/." "$workdir/"
  echo "Made the working folder $workdir from the sample."
fi
cd "$workdir"
exec "$build/app/quorvane2" "$@"
