#!/usr/bin/env bash
# Builds the tool twice (warnings, -Wshadow and -Wconversion included, as errors; then with address and
# undefined-behaviour sanitizers) and runs every test in both builds, makes the Debian package and fuzzes
# the core briefly. Ends with one line naming each stage and its result; exits non-zero when any failed.
# A stage whose build failed is skipped; the other stages still run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
summary=()
failed=0
# The last line names each stage and its result, also when the run stops early (an interrupt).
print_summary() {
  local line
  line=$(printf '%s, ' "${summary[@]}")
  echo "${line%, }"
}
trap print_summary EXIT
trap 'exit 130' INT TERM

# stage NAME COMMAND...: runs COMMAND, records "NAME: ok" or "NAME: FAILED"; its status is COMMAND's.
# Each stage's commands run in a shell of their own with -e, so a stage stops at its first failing command.
stage() {
  local name=$1
  shift
  echo "== $name"
  if bash -euo pipefail -c "$*"; then
    summary+=("$name: ok")
  else
    summary+=("$name: FAILED")
    failed=1
    return 1
  fi
}
skip() { summary+=("$1: skipped"); }

stage "dependencies" "bash scripts/deps.sh" || exit 1
release_built=0
for variant in release asan; do
  dir=build-$variant
  if [ $variant = asan ]; then
    flags="-DCMAKE_BUILD_TYPE=Debug -DKORVA_SANITIZE=ON -DKORVA_WERROR=ON"
  else
    flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WERROR=ON"
  fi
  if stage "$variant build" "cmake -S . -B $dir -G Ninja $flags >/dev/null; cmake --build $dir -j $jobs"; then
    [ $variant = asan ] || release_built=1
    stage "$variant tests" "cd $dir && ctest --output-on-failure -j $jobs" || true
  else
    skip "$variant tests"
  fi
done
# The Debian package (a few seconds on top of the release build), with korva-cli and its manual page in it.
if ((release_built)); then
  stage "package" "cd build-release && cpack -G DEB | tail -1 && dpkg-deb -c korva-qz-vador_*.deb > package.list && grep ' ./usr/bin/korva-cli\$' package.list && grep ' ./usr/share/man/man1/korva-cli.1.gz\$' package.list" || true
else
  skip "package"
fi
# Fuzzing: the core, each target briefly over its kept corpus. A fixed seed: the same inputs on every run,
# so that a run fails only where the code changed.
stage "fuzz" "FUZZ_SEED=1 bash scripts/fuzz.sh 15" || true
exit $failed
