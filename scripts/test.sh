#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test:
#   0. the layering and format checks: no Qt header under core/ or cli/, no
#      system header in core/, cli/, gui/ or app/ outside core/platform, and
#      every source formatted as .clang-format says;
#   1. the full build (core, window, command line, benchmarks) with warnings
#      as errors;
#   2. the desktop files and the Debian package (scripts/check-desktop.sh on
#      the full build and the package that scripts/package.sh makes), and the
#      manual page describing every option of --help (scripts/check-manpage.sh);
#   3. the core alone without Qt and without ICU (the link line proves it
#      needs neither);
#   4. everything again under AddressSanitizer + UndefinedBehaviorSanitizer;
#   5. the Windows build under Wine: the core, the command line and their
#      tests built with mingw-w64 and each test run under Wine, in a Wine
#      prefix of its own below build-windows;
#      then the Windows zip and installer, installed, run and uninstalled in
#      Wine (scripts/check-windows-package.sh);
#   6. each fuzz target (fuzz_open, fuzz_extract, fuzz_dds) for a bounded
#      time, from their seeds; any finding fails the script.
# FUZZ_SECONDS (default 60) bounds fuzz_open and fuzz_extract in step 6 and
# DDS_FUZZ_SECONDS (default 30) the texture decoder's; SKIP_FUZZ=1 leaves
# step 6 out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

step() { printf '\n=== %s\n' "$*"; }

step "layering and format"
if grep -rnE '#\s*include\s*[<"]Q' core cli; then
  echo "core/ and cli/ must not include Qt headers" >&2; exit 1
fi
# What the core, the command line and the window ask of the operating system
# goes through core/platform, which alone includes the system's headers.
system_headers='unistd|fcntl|sys/[a-z_/]+|linux/[a-z_/0-9]+|windows|winbase|winioctl|io|signal|csignal|spawn|dirent|poll|termios|pthread|dlfcn|locale\.h|pwd|grp|libgen'
if grep -rnE "#\s*include\s*<(${system_headers})\.?h?>" core cli gui app --include='*.h' --include='*.cpp' \
    | grep -v '^core/platform/'; then
  echo "only core/platform may include system headers" >&2; exit 1
fi
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

step "full build and tests"
# The benchmarks are built too, so that they keep up with the code they time.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_WERROR=ON -DVS_BUILD_BENCH=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test -j"$jobs" --timeout 600

step "desktop files and the Debian package"
deb=$(scripts/package.sh build-package)
scripts/check-desktop.sh build-test "$deb"
scripts/check-manpage.sh build-test

step "core without Qt"
cmake -S . -B build-core -G Ninja -DVS_WITH_GUI=OFF -DVS_WERROR=ON >/dev/null
cmake --build build-core -j"$jobs"
if grep -q -E 'libQt6|Qt6::' build-core/build.ninja; then
  echo "the core build links Qt" >&2; exit 1
fi
# The code pages are compiled in: nothing of the core build needs ICU.
if grep -q -i -E 'libicu|ICU::' build-core/build.ninja || ldd build-core/cli/vaultscope-cli | grep -q -i icu; then
  echo "the core build links ICU" >&2; exit 1
fi
ctest --test-dir build-core -j"$jobs" --timeout 600

step "sanitizers (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVS_SANITIZE=ON -DVS_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$jobs" --timeout 900

step "Windows build under Wine"
# Without libpng, which Debian has not built for mingw-w64: the PNG writer
# is left out there. The code pages are the core's own tables on both.
windows_start=$(date +%s)
export WINEPREFIX="$PWD/build-windows/wine-prefix" WINEDEBUG=-all
rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"
# Making the prefix takes seconds, which no test's time limit is to pay; one
# server for the whole step, so that the tests started at once do not each
# start their own.
wineserver -p </dev/null >/dev/null 2>&1
wineboot --init >/dev/null 2>&1
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_WERROR=ON -DVS_WITH_GUI=OFF -DVS_WITH_PNG=OFF \
  -DVS_BUILD_BENCH=OFF -DVS_BUILD_FUZZ=OFF >/dev/null
cmake --build build-windows -j"$jobs"
windows_status=0
ctest --test-dir build-windows -j"$jobs" --timeout 300 || windows_status=$?
wineserver -k || true
unset WINEPREFIX WINEDEBUG
echo "Windows build and tests: $(( $(date +%s) - windows_start )) s"
[ "$windows_status" -eq 0 ] || exit "$windows_status"

step "Windows packages"
scripts/check-windows-package.sh build-windows

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_WERROR=ON \
    -DVS_WITH_GUI=OFF -DVS_BUILD_TESTS=OFF -DVS_BUILD_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_open fuzz_extract make_fuzz_seeds fuzz_dds make_dds_seeds
  for target in open extract; do
    step "fuzzing ${target} for ${FUZZ_SECONDS:-60} s"
    # The committed seeds, plus what the seed tool makes now, in a scratch
    # corpus: the committed one only changes by hand.
    corpus=build-fuzz/corpus/$target artifacts=build-fuzz/artifacts/$target
    rm -rf "$corpus" "$artifacts" && mkdir -p "$corpus" "$artifacts"
    cp fuzz/corpus/"$target"/* "$corpus"/
    build-fuzz/fuzz/make_fuzz_seeds "$target" "$corpus"
    # Any finding ends libFuzzer with a failure status, which fails the script.
    build-fuzz/fuzz/fuzz_"$target" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts"/ "$corpus" 2>&1 | tail -n 25
    if [ -n "$(ls -A "$artifacts")" ]; then
      echo "fuzz_${target} left findings in $artifacts" >&2; exit 1
    fi
  done

  step "fuzzing the DDS decoder for ${DDS_FUZZ_SECONDS:-30} s"
  corpus=build-fuzz/corpus/dds artifacts=build-fuzz/artifacts/dds
  rm -rf "$corpus" "$artifacts" && mkdir -p "$corpus" "$artifacts"
  build-fuzz/fuzz/make_dds_seeds "$corpus"
  build-fuzz/fuzz/fuzz_dds -max_total_time="${DDS_FUZZ_SECONDS:-30}" -max_len=4096 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts"/ "$corpus" 2>&1 | tail -n 25
  if [ -n "$(ls -A "$artifacts")" ]; then
    echo "fuzz_dds left findings in $artifacts" >&2; exit 1
  fi
fi

step "all tests passed"
