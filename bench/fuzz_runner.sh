# Shared steps of the run-fuzzers scripts (sourced from the repository root):
#   build_fuzzers TARGET...                   clang build with sanitizers in $FUZZ_BUILD_DIR (build-fuzz)
#   start_fuzzer TARGET SECONDS SEED_FILE...  a bounded run in the background; at most $FUZZ_JOBS
#                                             (default: the number of cores) run at once
#   finish_fuzzers                            waits for every run, prints each one's figures; a
#                                             finding is kept in build-fuzz/findings and ends the
#                                             script with status 1
fuzz_build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz_jobs=${FUZZ_JOBS:-$(nproc)}
fuzz_work=$(mktemp -d)
fuzz_targets=()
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

start_fuzzer() {
  local target=$1 seconds=$2
  shift 2
  # Each run has its own corpus, log and artifact folder, so runs side by side cannot mix findings.
  local run="$fuzz_work/$target"
  mkdir -p "$run/corpus" "$run/artifacts" "$run/xdg"
  [ $# -gt 0 ] && cp "$@" "$run/corpus/"
  while [ "$(jobs -rp | wc -l)" -ge "$fuzz_jobs" ]; do wait -n || true; done
  (
    export REGISTRY_STORE="$run/registry.store" XDG_DATA_HOME="$run/xdg"
    status=0
    # One input running a minute has hung: the largest picture a header may declare takes well under
    # a second, and a few on a machine three times busier than its cores.
    "$fuzz_build_dir/bin/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$run/artifacts/" "$run/corpus" >"$run/log" 2>&1 || status=$?
    echo "$status" >"$run/status"
  ) &
  fuzz_targets+=("$target")
}

finish_fuzzers() {
  wait
  local target run found=()
  for target in "${fuzz_targets[@]}"; do
    run="$fuzz_work/$target"
    echo "== $target"
    grep -E "^(stat::number_of_executed_units|==|SUMMARY|Done)" "$run/log" || true
    # A run that stops on its own (a sanitizer's report outside any input) is a finding too.
    if [ "$(cat "$run/status" 2>/dev/null || echo missing)" != 0 ] || [ -n "$(ls -A "$run/artifacts")" ]; then
      echo "finding in $target (exit $(cat "$run/status" 2>/dev/null || echo missing)):" "$run"/artifacts/*
      mkdir -p "$fuzz_build_dir/findings"
      cp "$run"/artifacts/* "$fuzz_build_dir/findings/" 2>/dev/null || true
      found+=("$target")
    fi
  done
  fuzz_targets=()
  if [ ${#found[@]} -gt 0 ]; then
    echo "findings in: ${found[*]}"
    exit 1
  fi
}
