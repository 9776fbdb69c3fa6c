#!/usr/bin/env bash
# Builds the libFuzzer targets (outside the normal build: clang, not g++).
# Runs grow their corpus under build/fuzz/; tests/fuzz/corpus holds only the seeds.
#   tests/fuzz/build.sh            build into build/fuzz/
#   tests/fuzz/build.sh SECONDS    build, then run both targets in parallel for SECONDS each
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++-14}
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc)

"$cxx" "${flags[@]}" tests/fuzz/kv_reader_fuzz.cpp src/persistence/savable_format.cpp -o "$out/kv_reader_fuzz"
"$cxx" "${flags[@]}" tests/fuzz/board_save_fuzz.cpp src/persistence/board_save.cpp -o "$out/board_save_fuzz"
echo "built $out/kv_reader_fuzz $out/board_save_fuzz"

if [[ $# -ge 1 ]]; then
  seconds=$1
  for target in kv_reader board_save; do
    corpus=$out/corpus-$target
    mkdir -p "$corpus"
    seeds=tests/fuzz/corpus/${target%%_*}
    [[ $target == board_save ]] && seeds=tests/fuzz/corpus/board
    "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$out/$target-" \
      "$corpus" "$seeds" >"$out/$target.log" 2>&1 &
  done
  wait
  tail -n 3 "$out"/*.log
fi
