#!/usr/bin/env bash
# Builds the tool twice (warnings, -Wshadow and -Wconversion included, as errors; then with address and
# undefined-behaviour sanitizers) and runs
# every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
for variant in release asan; do
  dir=build-$variant
  if [ $variant = asan ]; then
    cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVA_SANITIZE=ON -DKORVA_WERROR=ON >/dev/null
  else
    cmake -S . -B $dir -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON >/dev/null
  fi
  cmake --build $dir -j "$jobs"
  echo "== tests ($variant build)"
  (cd $dir && ctest --output-on-failure -j "$jobs")
done
# The Debian package (a few seconds on top of the release build).
echo "== Debian package"
(cd build-release && cpack -G DEB | tail -1)
echo "== fuzzing (core, each target briefly over its kept corpus)"
# A fixed seed: the same inputs on every run, so that a run fails only where the code changed.
FUZZ_SEED=1 bash scripts/fuzz.sh 15
