#!/usr/bin/env bash
# Fuzzing with clang and libFuzzer. The fuzz targets (fuzz/) are built as fuzzers in build-fuzz/,
# the whole project instrumented, with AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   tools/fuzz.sh --list             the targets
#   tools/fuzz.sh --replay           every target over its committed corpus, once (CI does this)
#   tools/fuzz.sh TARGET [SECONDS]   a campaign of one target (default 300 s); new inputs go to
#                                    build-fuzz/corpus/TARGET, faults to build-fuzz/findings/
#
# After a campaign, fold what it learned into the committed corpus (smallest set, same coverage):
#   build-fuzz/fuzz/fuzz_TARGET -merge=1 fuzz/corpus/TARGET build-fuzz/corpus/TARGET
# and commit each fault's input, once fixed, under fuzz/corpus/TARGET as its regression test.
# Without clang or libFuzzer, --replay says so and does nothing: the suite's own replay (ctest -L
# fuzz, in every build) still runs each corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
targets=(json image ink pck mazos instantanea servidor cuentas manifiesto)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

have_libfuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local t
  t=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$t/f.cpp"
  clang++ -fsanitize=fuzzer "$t/f.cpp" -o "$t/f" >/dev/null 2>&1
  local ok=$?
  rm -rf "$t"
  return $ok
}

if ! have_libfuzzer; then
  echo "[fuzz] clang with libFuzzer is not installed (clang, libclang-rt-14-dev): no fuzzers built"
  [ "${1:-}" = --replay ] && exit 0
  exit 1
fi

if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLMR_FUZZ=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
fi
cmake --build "$dir" --target fuzz
source tools/sanitizer_env.sh
export LUMAREST_RECURSOS="$PWD"

if [ "${1:-}" = --replay ]; then
  for t in "${targets[@]}"; do
    mapfile -t inputs < <(find "fuzz/corpus/$t" -type f | sort)
    "$dir/fuzz/fuzz_$t" "${inputs[@]}" >"$dir/replay_$t.log" 2>&1 || {
      cat "$dir/replay_$t.log"
      echo "[fuzz] $t: an input of its corpus fails"
      exit 1
    }
    echo "[fuzz] $t: ${#inputs[@]} inputs replayed"
  done
  exit 0
fi

t=${1:?"a target (tools/fuzz.sh --list)"}
secs=${2:-300}
[ -x "$dir/fuzz/fuzz_$t" ] || { echo "[fuzz] no target $t"; exit 1; }
mkdir -p "$dir/corpus/$t" "$dir/findings"
exec "$dir/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" "$dir/corpus/$t" "fuzz/corpus/$t"
