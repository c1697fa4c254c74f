#!/usr/bin/env bash
# Kelvo's two entry points: `./kelvo.sh run` and `./kelvo.sh test`.
# Both install what is missing, configure and build; they are safe to run again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
preset="${KELVO_PRESET:-default}"
build_dir="$root/build/$preset"

# What `run` needs: the compiler, the libraries, the fonts (Chinese, colour emoji) and Qt's own
# Chinese texts. `test` and `fuzz` need the rest too.
app_packages=(
  g++ cmake ninja-build pkg-config
  libicu-dev tzdata liberfa-dev libssl-dev libarchive-dev nlohmann-json3-dev libsqlite3-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 libplist-dev libxcb1-dev
  fonts-noto-cjk fonts-noto-color-emoji qt6-translations-l10n
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-daemon
  clang libclang-rt-14-dev
)
# The programs `run` builds and starts: Kelvo, the widget host with its plug-in, and kelvo-cloud.
app_targets=(Kelvo KelvoWidgetHost KelvoWidgetsPlugin kelvo-cloud)

# The packages of the lists given that are not installed, plus Node.js and npm when `node` is given.
missing_packages() {
  local missing=() list
  for list in "$@"; do
    [ "$list" = node ] && continue
    local -n packages="$list"
    for package in "${packages[@]}"; do
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
  done
  if [[ " $* " == *" node "* ]]; then
    command -v node >/dev/null 2>&1 || missing+=(nodejs)
    command -v npm >/dev/null 2>&1 || missing+=(npm)
  fi
  echo "${missing[@]}"
}

install_packages() {
  local missing
  missing="$(missing_packages "$@")"
  [ -n "$missing" ] || return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "kelvo: installing $missing"
    apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  else
    echo "kelvo: these packages are missing; install them and run again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing" >&2
    exit 1
  fi
}

# Everything the tests, benchmarks and fuzzers need, with the Node tools for the cross-checks,
# pinned by their lock files.
install_missing() {
  install_packages app_packages test_packages node
  while IFS= read -r lock; do
    local folder
    folder="$(dirname "$lock")"
    if [ ! -d "$folder/node_modules" ] || [ "$lock" -nt "$folder/node_modules" ]; then
      echo "kelvo: npm ci in ${folder#"$root"/}"
      (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error && touch node_modules)
    fi
  done < <(find "$root/tools" -name package-lock.json -not -path '*/node_modules/*' 2>/dev/null)
}

build() {
  cmake --preset "$preset" -S "$root" -DKELVO_BUILD_TESTS=ON -DKELVO_BUILD_BENCHMARKS=ON
  cmake --build "$build_dir" --parallel "$(nproc)"
}

# Only the programs. A first configure leaves the tests and benchmarks out (their packages may be
# missing); a build folder that has them keeps them, unbuilt until `test`.
build_application() {
  if [ -f "$build_dir/CMakeCache.txt" ]; then
    cmake --preset "$preset" -S "$root"
  else
    cmake --preset "$preset" -S "$root" -DKELVO_BUILD_TESTS=OFF -DKELVO_BUILD_BENCHMARKS=OFF
  fi
  cmake --build "$build_dir" --parallel "$(nproc)" --target "${app_targets[@]}"
}

run_benchmarks() {
  local found=0
  while IFS= read -r program; do
    found=1
    echo "kelvo: benchmark ${program##*/} (short mode)"
    "$program" --benchmark_min_time=0.01 --benchmark_color=false
  done < <(find "$build_dir/benchmark-programs" -maxdepth 1 -type f -executable -name '*Benchmarks' | sort)
  [ "$found" -eq 1 ] || { echo "kelvo: no benchmark programs were built" >&2; exit 1; }
}

# Test suites built with AddressSanitizer and UndefinedBehaviorSanitizer (preset asan, in
# build/asan), where the first finding ends the program and fails its test. Given suite names
# (folders of Tests/), only those are built and run, without the long sync soak (its paths are
# the other sync tests' too, and sanitized it alone takes minutes); given none, every test.
sanitized_suites=(KelvoCoreTests KelvoFilesTests KelvoPlatformTests AstronomyTests)
run_sanitized_tests() {
  local asan_dir="$root/build/asan" folders=() excluded=()
  cmake --preset asan -S "$root" >/dev/null
  if [ "$#" -eq 0 ]; then
    cmake --build "$asan_dir" --parallel "$(nproc)"
    folders=("$asan_dir")
  else
    cmake --build "$asan_dir" --parallel "$(nproc)" --target "$@"
    for suite in "$@"; do folders+=("$asan_dir/Tests/$suite"); done
    excluded=(-E '^SyncSoak\.')
  fi
  for folder in "${folders[@]}"; do
    echo "kelvo: tests under the sanitizers in ${folder#"$root"/}"
    (cd "$folder" && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$root/cmake/lsan-suppressions.txt" \
      ctest --output-on-failure --parallel "$(nproc)" "${excluded[@]}")
  done
}

# The libFuzzer programs (clang, ASan, UBSan) in build/fuzz, each run for the given seconds from a
# copy of its seed corpus (with its dictionary from Fuzz/Dictionaries, when it has one), so what it
# finds stays in the build folder and Fuzz/ is only read. Every program runs, whatever the ones
# before it found; the findings are listed at the end and fail the run.
run_fuzzers() {
  local seconds="$1" fuzz_dir="$root/build/fuzz" programs=() failed=()
  cmake --preset fuzz -S "$root" >/dev/null
  cmake --build "$fuzz_dir" --target fuzzers --parallel "$(nproc)"
  mapfile -t programs < <(find "$fuzz_dir/fuzz-programs" -maxdepth 1 -type f -executable | sort)
  [ "${#programs[@]}" -gt 0 ] || { echo "kelvo: no fuzz programs were built" >&2; exit 1; }
  mkdir -p "$fuzz_dir/findings"
  for program in "${programs[@]}"; do
    local name="${program##*/}"
    local work="$fuzz_dir/corpus/$name" log="$fuzz_dir/findings/$name.log" dictionary="$root/Fuzz/Dictionaries/$name.dict"
    local status=0 options=()
    mkdir -p "$work"
    [ -f "$dictionary" ] && options+=("-dict=$dictionary")
    echo "kelvo: fuzz $name for ${seconds}s"
    "$program" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 "${options[@]}" \
      -artifact_prefix="$fuzz_dir/findings/$name-" "$work" "$root/Fuzz/Corpus/$name" >"$log" 2>&1 || status=$?
    grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$log" || true
    if [ "$status" -ne 0 ]; then
      tail -n 40 "$log" >&2
      echo "kelvo: $name found a fault (exit $status)" >&2
      failed+=("$name")
    fi
  done
  [ "${#failed[@]}" -eq 0 ] && return 0
  echo "kelvo: ${#failed[@]} of ${#programs[@]} fuzzers found faults:" >&2
  for name in "${failed[@]}"; do
    local input
    input="$(sed -n 's/.*Test unit written to //p' "$fuzz_dir/findings/$name.log" | tail -n 1)"
    echo "  $name: ${input:-no input written}; log $fuzz_dir/findings/$name.log" >&2
  done
  exit 1
}

case "${1:-}" in
  run)
    install_packages app_packages
    build_application
    shift
    exec "$build_dir/Sources/Kelvo/Kelvo" "$@"
    ;;
  widgets)
    install_packages app_packages
    build_application
    exec "$build_dir/Sources/KelvoWidgetHost/KelvoWidgetHost" --gallery
    ;;
  test)
    install_missing
    if [ "$preset" = asan ]; then
      run_sanitized_tests
      exit 0
    fi
    build
    (cd "$build_dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
    run_sanitized_tests "${sanitized_suites[@]}"
    run_benchmarks
    if command -v clang++ >/dev/null 2>&1; then run_fuzzers 5; fi
    ;;
  fuzz)
    install_missing
    run_fuzzers "${2:-60}"
    ;;
  *)
    echo "usage: $0 run|widgets|test|fuzz [seconds]" >&2
    exit 2
    ;;
esac
