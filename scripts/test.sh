#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (CTest).
# SKYLINE_SANITIZE=1 builds into build-asan/ with address and undefined-behaviour sanitizers,
# SKYLINE_SANITIZE=thread into build-tsan/ with the thread sanitizer.
# The suite includes the seeded fuzz test (SKYLINE_FUZZ_SECONDS, default 60) and the kill -9
# durability test (SKYLINE_DURABILITY_KILLS, default 200); both run sanitized in those builds.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${SKYLINE_SANITIZE:-0}" in
  1)
    export SKYLINE_BUILD_DIR=build-asan SKYLINE_BUILD_TYPE=Debug
    export SKYLINE_CMAKE_ARGS="${SKYLINE_CMAKE_ARGS:-} -DSKYLINE_SANITIZE=ON -DSKYLINE_BENCH=OFF"
    ;;
  thread)
    export SKYLINE_BUILD_DIR=build-tsan SKYLINE_BUILD_TYPE=RelWithDebInfo
    export SKYLINE_CMAKE_ARGS="${SKYLINE_CMAKE_ARGS:-} -DSKYLINE_SANITIZE_THREAD=ON -DSKYLINE_BENCH=OFF"
    ;;
esac
./scripts/setup.sh
build_dir=${SKYLINE_BUILD_DIR:-build}
# Tests never touch the player's real settings or display.
settings_dir="$(mktemp -d)"
trap 'rm -rf "$settings_dir"' EXIT
export SKYLINE_SETTINGS="$settings_dir/settings.db"
run=()
if command -v xvfb-run >/dev/null; then run=(xvfb-run -a); fi
"${run[@]}" ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 300
