#!/usr/bin/env bash
# Builds and runs every test. `./test.sh --sanitize` does the same under ASan+UBSan,
# then runs the keyed store's and the preference store's threaded tests under
# ThreadSanitizer, then builds and runs everything with clang, so a second
# compiler keeps the code portable. LeakSanitizer skips the third-party leaks
# named in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")"

preset=release
case "${1:-}" in
  "") ;;
  --sanitize) preset=sanitize ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

./scripts/bootstrap.sh
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"

if [[ $preset == sanitize ]]; then
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$jobs"
  ctest --preset tsan -j "$jobs" -R '^(StoreTest|WorkerTest|PlatformFileTest|CrashTest|DetectorTest|PrefsTest)\.'
  cmake --preset clang >/dev/null
  cmake --build --preset clang -j "$jobs"
  ctest --preset clang -j "$jobs"
fi
