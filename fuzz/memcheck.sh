#!/usr/bin/env bash
# Replays fuzz inputs under valgrind memcheck (reads of uninitialised memory,
# which the fuzzer's sanitizers do not see), in the ordinary build.
#   fuzz/memcheck.sh [corpus directory or files...]   (default: fuzz/corpus)
# Exits non-zero and names the inputs when valgrind reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "fuzz/memcheck.sh: valgrind is needed" >&2; exit 1; }
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target as6x09_fuzz_replay
inputs=("$@")
[ ${#inputs[@]} -gt 0 ] || inputs=(fuzz/corpus)
logs=$(mktemp -d)
find "${inputs[@]}" -type f -print0 |
    xargs -0 -P "$(nproc)" -n 20 sh -c 'valgrind -q --error-exitcode=99 --log-file="$0/vg.%p" build/fuzz/as6x09_fuzz_replay "$@" || for f; do valgrind -q --error-exitcode=99 build/fuzz/as6x09_fuzz_replay "$f" >/dev/null 2>&1 || echo "$f"; done' "$logs" > "$logs/failing" || true
if [ -s "$logs/failing" ]; then
    echo "fuzz/memcheck.sh: valgrind reports for these inputs (logs in $logs):" >&2
    cat "$logs/failing" >&2
    exit 1
fi
rm -rf "$logs"
echo "fuzz/memcheck.sh: clean"
