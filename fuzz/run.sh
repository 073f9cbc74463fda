#!/usr/bin/env bash
# Builds the libFuzzer target in build-fuzz and fuzzes the assembler for the
# given number of seconds (default 120) on a copy of the seed corpus.
# Exits non-zero on any finding (crash, sanitizer report, leak, timeout,
# out-of-memory); the reproducer is left in build-fuzz/findings/.
#   fuzz/run.sh [seconds] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
shift || true

command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is needed" >&2; exit 1; }
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DAS6X09_FUZZ=ON -DAS6X09_TESTS=OFF -DAS6X09_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target as6x09_fuzz

work=build-fuzz/run
rm -rf "$work" build-fuzz/findings && mkdir -p "$work/corpus" build-fuzz/findings
cp fuzz/corpus/* "$work/corpus/"
status=0
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
build-fuzz/fuzz/as6x09_fuzz "$work/corpus" \
    -dict=fuzz/as6x09.dict -max_len=65536 -timeout=30 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/ "$@" || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A build-fuzz/findings)" ]; then
    echo "fuzz/run.sh: the fuzzer found something (status $status): $(ls build-fuzz/findings)" >&2
    exit 1
fi
echo "fuzz/run.sh: clean after ${seconds} s"
