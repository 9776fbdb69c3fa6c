#!/usr/bin/env bash
# Builds the libFuzzer targets (outside the normal build: clang, not g++).
# Runs grow their corpus under build/fuzz/; tests/fuzz/corpus holds only the seeds.
#   tests/fuzz/build.sh            build into build/fuzz/
#   tests/fuzz/build.sh SECONDS    build, then run every target in parallel (one core each) for SECONDS each
set -euo pipefail
cd "$(dirname "$0")/../.."
out=build/fuzz
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++-14}
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc)

"$cxx" "${flags[@]}" tests/fuzz/kv_reader_fuzz.cpp src/persistence/savable_format.cpp -o "$out/kv_reader_fuzz"
"$cxx" "${flags[@]}" tests/fuzz/board_save_fuzz.cpp src/persistence/board_save.cpp -o "$out/board_save_fuzz"
"$cxx" "${flags[@]}" tests/fuzz/prefs_reader_fuzz.cpp src/engine/platform/prefs_format.cpp -o "$out/prefs_reader_fuzz"

# The content loader needs the engine's core, assets, camera, ui and input folders. clang 14
# on libstdc++ 12 has no std::source_location: a shim stands in; gcc's libbacktrace serves.
objs=$out/content-objs
mkdir -p "$objs"
gccinc=$(gcc -print-file-name=include)
for src in src/engine/{core,assets,camera,ui,input}/*.cpp tests/fuzz/content_loader_fuzz.cpp; do
  obj=$objs/$(echo "$src" | tr / _).o
  [[ $obj -nt $src ]] || echo "$src $obj"
done | xargs -r -P 4 -n 2 sh -c '"$0" -std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined \
  -fno-sanitize-recover=undefined -Itests/fuzz/shim -Isrc -isystem /usr/include/stb -idirafter '"$gccinc"' -c "$1" -o "$2"' "$cxx"
"$cxx" -fsanitize=fuzzer,address,undefined "$objs"/*.o "$(gcc -print-file-name=libbacktrace.a)" -lstb -lspdlog -lfmt -ldl \
  -o "$out/content_loader_fuzz"
echo "built $out/kv_reader_fuzz $out/board_save_fuzz $out/prefs_reader_fuzz $out/content_loader_fuzz"

if [[ $# -ge 1 ]]; then
  seconds=$1
  core=0
  for target in kv_reader board_save prefs_reader content_loader; do
    corpus=$out/corpus-$target
    mkdir -p "$corpus"
    seeds=tests/fuzz/corpus/${target%%_*}
    [[ $target == board_save ]] && seeds=tests/fuzz/corpus/board
    taskset -c $((core++ % $(nproc))) "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
      -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$out/$target-" "$corpus" "$seeds" >"$out/$target.log" 2>&1 &
  done
  wait
  tail -n 3 "$out"/*.log
fi
