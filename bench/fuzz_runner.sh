# Shared steps of the run-fuzzers scripts (sourced from the repository root):
#   build_fuzzers TARGET...                 clang build with sanitizers in $FUZZ_BUILD_DIR (build-fuzz)
#   run_fuzzer TARGET SECONDS SEED_FILE...  a bounded run; a finding is kept in build-fuzz/findings and
#                                           ends the script with status 1
fuzz_build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
export REGISTRY_STORE="$fuzz_work/registry.store" XDG_DATA_HOME="$fuzz_work/xdg"

build_fuzzers() {
  # Interface objects are called through their common slots with the generic object type, as every
  # caller of that binary interface does; the function-type check would flag each such call.
  local sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined"
  cmake -S . -B "$fuzz_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORABEL_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build "$fuzz_build_dir" --parallel "${BUILD_JOBS:-$(nproc)}" --target "$@"
}

run_fuzzer() {
  local target=$1 seconds=$2
  shift 2
  local corpus="$fuzz_work/corpus-$target"
  mkdir -p "$corpus"
  [ $# -gt 0 ] && cp "$@" "$corpus/"
  echo "== $target (${seconds}s)"
  local status=0
  "$fuzz_build_dir/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$fuzz_work/" "$corpus" >"$fuzz_work/log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|==|SUMMARY|Done)" "$fuzz_work/log" || true
  # A run that stops on its own (a sanitizer's report outside any input) is a finding too.
  if [ "$status" -ne 0 ] || ls "$fuzz_work"/crash-* "$fuzz_work"/timeout-* "$fuzz_work"/leak-* >/dev/null 2>&1; then
    echo "finding in $target (exit $status):" "$fuzz_work"/crash-* "$fuzz_work"/timeout-* "$fuzz_work"/leak-* 2>/dev/null
    mkdir -p "$fuzz_build_dir/findings"
    cp "$fuzz_work"/crash-* "$fuzz_work"/timeout-* "$fuzz_work"/leak-* "$fuzz_build_dir/findings/" 2>/dev/null || true
    exit 1
  fi
}
