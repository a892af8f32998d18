# Sourced by the measurement scripts (from the checkout's top folder):
# build_bench TARGET... installs what is missing and builds the targets in
# the shared Release tree build-bench (with ccache when the machine has it).
build_bench() {
  scripts/setup
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$PWD"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTQ_TESTS=ON "${launcher[@]}" >/dev/null
  cmake --build build-bench --parallel "${JOBS:-2}" --target "$@" >/dev/null
}
