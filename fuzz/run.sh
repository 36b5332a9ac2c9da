#!/usr/bin/env bash
# Fuzzes the parsers and text functions for a bounded time and fails on any crash, hang or
# sanitizer report:
#   1. builds the fuzz targets (every fuzz/<target>_fuzz.cpp but sanity_fuzz.cpp) with AFL++
#      coverage, AddressSanitizer and UndefinedBehaviorSanitizer, and checks that both sanitizers
#      really fire;
#   2. seeds every target: fuzz/seeds/<target>/, fuzz/regressions/<target>/, the corpus kept by
#      earlier runs, and real inputs found on this machine (Rust crates, Python and Go sources,
#      keystone.json files of the tests); a target's dictionary is the file its source names on a
#      line "// Dictionary: fuzz/dict/<name>.dict";
#   3. runs all targets in parallel, FUZZ_SECONDS each; the fuzzer keeps an input slower than one
#      second as a hang;
#   4. replays every such input, FUZZ_HANG_REPLAYS times with FUZZ_HANG_SECONDS each: it is a hang
#      only when no replay finishes in time (a busy machine slows fast inputs past one second);
#   5. copies every input that crashed or really hung into fuzz/regressions/<target>/, where the
#      ordinary build's tests/fuzz_regression_test.cpp replays it, and prints what it did.
# Exit status: 0 nothing found, 1 a crash, hang or sanitizer report, 2 the run itself failed.
# fuzz/README.md says what the fuzz build is made of.
#
# Environment: FUZZ_SECONDS (default 30), FUZZ_TARGETS (default: every target), FUZZ_BUILD
# (default build-fuzz), FUZZ_RUST_SEEDS (directories of .rs files, default the Debian cargo
# registry and the oracle samples when present), FUZZ_WERROR (ON: every compiler warning an
# error; default OFF), FUZZ_HANG_SECONDS (default 10, as tests/fuzz_regression_test.cpp allows),
# FUZZ_HANG_REPLAYS (default 3).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
# Every fuzz/<target>_fuzz.cpp is a target, but the sanitizer probe.
all_targets=()
for src in "$root"/fuzz/*_fuzz.cpp; do
  t=${src##*/}
  t=${t%_fuzz.cpp}
  [ "$t" = sanity ] || all_targets+=("$t")
done
read -r -a targets <<<"${FUZZ_TARGETS:-${all_targets[*]}}"
rust_seeds=${FUZZ_RUST_SEEDS:-/usr/share/cargo/registry $root/../shared/oracle/samples}
hang_seconds=${FUZZ_HANG_SECONDS:-10}
hang_replays=${FUZZ_HANG_REPLAYS:-3}
work=$build/run        # per target: in/ (seeds), out/ (AFL's state), fuzz.log
corpus=$build/corpus   # per target: inputs the fuzzer found, kept as seeds for later runs
regressions=$root/fuzz/regressions

say() { printf 'fuzz: %s\n' "$*"; }
# The Python standard library, as the interpreter reports it (empty when there is none).
python_library() { "$root/bench/python-library.sh" 2>/dev/null || true; }
die() {
  printf 'fuzz: %s\n' "$*" >&2
  exit 2
}

for t in "${targets[@]}"; do
  [ -f "$root/fuzz/${t}_fuzz.cpp" ] || die "no fuzz target $t (fuzz/${t}_fuzz.cpp)"
done
command -v afl-fuzz >/dev/null || die "afl-fuzz not found (Debian package afl++)"
afl_dir=${AFL_DIR:-/usr/lib/afl}
[ -f "$afl_dir/libAFLDriver.a" ] || die "$afl_dir/libAFLDriver.a not found"

# ---------------------------------------------------------------------------------------------
# 1. Build

mkdir -p "$build"
# AFL++'s own compiler when its GCC plugin loads; otherwise g++ with trace-pc coverage (the
# plugin refuses a g++ other than the exact build it was made with).
compiler=g++
if printf 'int main() { return 0; }\n' >"$build/probe.cpp" &&
  afl-g++-fast "$build/probe.cpp" -o "$build/probe" >/dev/null 2>&1; then
  compiler=afl-g++-fast
fi
rm -f "$build/probe.cpp" "$build/probe"
compiler=$(command -v "$compiler")
say "compiler $compiler"
# CMake forgets the other settings when the compiler of an existing build changes.
cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$cached" ] && [ "$cached" != "$compiler" ]; then rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"; fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$compiler" -DQK_FUZZ=ON -DQK_SANITIZE=ON -DQK_TESTS=OFF \
  -DQK_WERROR="${FUZZ_WERROR:-OFF}" -DQK_AFL_DIR="$afl_dir" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; die "configuring $build failed"; }
build_targets=(sanity_fuzz)
for t in "${targets[@]}"; do build_targets+=("${t}_fuzz"); done
cmake --build "$build" --target "${build_targets[@]}" >"$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log" >&2; die "building the fuzz targets failed"; }

# The sanitizers abort on their first report, so the fuzzer sees a crash.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0:print_stacktrace=1

# Both sanitizers must fire on the deliberate faults of the sanity target.
sanity=$build/sanity
mkdir -p "$sanity"
printf heap >"$sanity/heap"
printf int >"$sanity/int"
for probe in "heap:AddressSanitizer: heap-buffer-overflow" "int:runtime error: signed integer overflow"; do
  input=${probe%%:*}
  report=${probe#*:}
  if { "$build/fuzz/sanity_fuzz" "$sanity/$input" >"$sanity/$input.log" 2>&1; } 2>/dev/null; then
    die "the sanity target survived its deliberate fault ($input): sanitizers are off"
  fi
  grep -q "$report" "$sanity/$input.log" ||
    die "no \"$report\" report for the deliberate fault ($input): see $sanity/$input.log"
done
say "sanitizers fire (AddressSanitizer, UndefinedBehaviorSanitizer)"

# ---------------------------------------------------------------------------------------------
# 2. Seeds

# Copies the given files into directory $1, named by content so that duplicates collapse;
# empty files and files over 64 KiB are left out.
add_seeds() {
  local into=$1 f sum
  shift
  for f in "$@"; do
    [ -f "$f" ] && [ -s "$f" ] || continue
    [ "$(stat -c %s "$f")" -le 65536 ] || continue
    sum=$(sha1sum "$f" | cut -c1-16)
    cp "$f" "$into/$sum"
  done
}

# About $1 of the lines on standard input, evenly spread (a fixed sample).
sample() {
  awk -v want="$1" '{ line[NR] = $0 } END {
    step = NR > want ? NR / want : 1
    for (i = 1; i <= NR; i += step) print line[int(i)]
  }'
}

seed_target() {
  local t=$1 in=$work/$1/in dir
  rm -rf "$in"
  mkdir -p "$in"
  add_seeds "$in" "$root/fuzz/seeds/$t"/* "$regressions/$t"/* "$corpus/$t"/*
  case $t in
    lex | tidy | survey)
      for dir in $rust_seeds; do
        [ -d "$dir" ] || continue
        mapfile -t files < <(find "$dir" -name '*.rs' -size -12k -type f | sort | sample 150)
        add_seeds "$in" "${files[@]}"
      done
      ;;
    keystone)
      mapfile -t files < <(find "$root/tests" -name '*.json' -type f | sort)
      add_seeds "$in" "${files[@]}"
      ;;
    orphans)
      # Real crates as fixtures (fuzz/fixture_tree.hpp): the Cargo.toml, then each .rs file under
      # a "//- <path>" header with its body-less module declarations and path attributes only.
      local dir crate n=0 f sources
      mkdir -p "$work/$t/crates"
      for dir in $rust_seeds; do
        [ -d "$dir" ] || continue
        while read -r crate; do
          n=$((n + 1))
          mapfile -t sources < <(find "$crate" -name '*.rs' -type f | sort)
          {
            cat "$crate/Cargo.toml"
            for f in "${sources[@]:0:16}"; do # a fixture holds 16 files at the most
              printf '//- %s\n' "${f#"$crate"/}"
              grep -m 40 -E '^[[:space:]]*(#\[(path|cfg_attr)|(pub(\([^)]*\))? )?mod [A-Za-z0-9_#]+;)' "$f" ||
                true
            done
          } >"$work/$t/crates/$n" 2>/dev/null
        done < <(find "$dir" -mindepth 2 -maxdepth 2 -name Cargo.toml -type f -printf '%h\n' |
          sort | sample 60)
      done
      add_seeds "$in" "$work/$t/crates"/*
      ;;
    decl)
      # Runs of real source lines: Python's library, Go sources where installed.
      local py gosrc n=0 f
      py=$(python_library)
      gosrc=$(find /usr/lib/go* /usr/share/go* /usr/share/doc -name '*.go' -type f 2>/dev/null |
        sort | head -n 40 || true)
      mapfile -t files < <({ [ -n "$py" ] && find "$py" -name '*.py' -type f | sort | sample 80; } ||
        true)
      mkdir -p "$work/$t/lines"
      for f in "${files[@]}" $gosrc; do
        n=$((n + 1))
        grep -E '^[[:space:]]*(async def|def|class|func|type|[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[:=])' "$f" |
          head -n 60 >"$work/$t/lines/$n" || true
      done
      add_seeds "$in" "$work/$t/lines"/*
      ;;
    normalise)
      # Identifiers of several case styles, from Python's library.
      mkdir -p "$work/$t/names"
      local i=0 name py
      py=$(python_library)
      while read -r name; do
        i=$((i + 1))
        printf '%s' "$name" >"$work/$t/names/$i"
      done < <({ [ -n "$py" ] && find "$py" -maxdepth 1 -name '*.py' -type f | sort |
        head -n 40 | xargs -r grep -ohE '\b_*[A-Za-z][A-Za-z0-9_]{2,30}\b' |
        grep -E '[a-z][A-Z]|[A-Z]{2}[a-z]|_' | sort -u | sample 150; } || true)
      add_seeds "$in" "$work/$t/names"/*
      ;;
  esac
  [ -n "$(ls -A "$in")" ] || die "no seeds for $t"
}

# ---------------------------------------------------------------------------------------------
# 3. Fuzz

# The dictionary a target's source names, if any.
dictionary_of() {
  sed -n 's|^// Dictionary: \(fuzz/dict/.*\.dict\)$|\1|p' "$root/fuzz/${1}_fuzz.cpp" | head -n 1
}

for t in "${targets[@]}"; do seed_target "$t"; done
say "fuzzing ${targets[*]} for ${seconds}s each, in parallel"

# Starts the fuzzer of target $1 in the background, in a fresh output directory; $! is its pid.
start_fuzzer() {
  local t=$1 args dict
  rm -rf "$work/$t/out"
  args=(-i "$work/$t/in" -o "$work/$t/out" -t 1000 -m none -V "$seconds")
  dict=$(dictionary_of "$t")
  if [ -n "$dict" ]; then args+=(-x "$root/$dict"); fi
  AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
    AFL_EXIT_ON_SEED_ISSUES=1 AFL_FAST_CAL=1 \
    afl-fuzz "${args[@]}" -- "$build/fuzz/${t}_fuzz" >"$work/$t/fuzz.log" 2>&1 &
}

pids=()
for t in "${targets[@]}"; do
  start_fuzzer "$t"
  pids+=($!)
done
statuses=()
for pid in "${pids[@]}"; do
  if wait "$pid"; then statuses+=(0); else statuses+=($?); fi
done

# ---------------------------------------------------------------------------------------------
# 4. Results

stat_of() { awk -F' *: *' -v k="$2" '$1 == k { print $2 }' "$1" 2>/dev/null; }

# Keeps one failing input under fuzz/regressions/<target>/ and prints how it fails.
keep() {
  local t=$1 kind=$2 file=$3 sum dest
  sum=$(sha1sum "$file" | cut -c1-16)
  mkdir -p "$regressions/$t"
  dest=$regressions/$t/$kind-$sum
  [ -e "$dest" ] || cp "$file" "$dest"
  say "$t: $kind: fuzz/regressions/$t/$kind-$sum"
  [ "$kind" = crash ] || return 0
  { ASAN_OPTIONS=${ASAN_OPTIONS/symbolize=0/symbolize=1} timeout 10 "$build/fuzz/${t}_fuzz" "$dest" 2>&1; } 2>/dev/null |
    grep -E 'fuzz finding:|ERROR: AddressSanitizer|runtime error:|SUMMARY:' | head -n 3 | sed 's/^/    /' ||
    true
}

# An input the fuzzer timed out on is slow only if it is slow again: a machine under load makes a
# fast input miss the fuzzer's one second now and then. Replays input $2 of target $1 up to
# hang_replays times, each with hang_seconds to finish, and prints what it found: "hang" when
# every replay ran out of time, "crash" when one failed, or "<ms> ms" when one finished in time
# (its time).
replay_hang() {
  local t=$1 file=$2 n start status
  for ((n = 0; n < hang_replays; n++)); do
    start=$EPOCHREALTIME
    if timeout "$hang_seconds" "$build/fuzz/${t}_fuzz" "$file" >/dev/null 2>&1; then status=0; else status=$?; fi
    if [ "$status" -eq 0 ]; then
      awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d ms\n", (b - a) * 1000 }'
      return
    fi
    if [ "$status" -ne 124 ]; then
      echo crash
      return
    fi
  done
  echo hang
}

# Judges an input target $1 timed out on ($2, named $3 in messages): keeps it when the hang
# reproduces (or it crashes on replay) and tells whether it did.
judge_hang() {
  local t=$1 file=$2 name=$3 verdict
  verdict=$(replay_hang "$t" "$file")
  case $verdict in
    hang | crash)
      keep "$t" "$verdict" "$file"
      return 0
      ;;
  esac
  say "$t: $name timed out in the fuzzer but took $verdict when replayed: not a hang"
  return 1
}

found_any=0 # a crash, hang or sanitizer report
broken=0    # a fuzzer that did not run
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=${statuses[$i]}
  out=$work/$t/out/default
  log=$work/$t/fuzz.log
  # A seed that crashes or times out stops the fuzzer before it starts. One that does not time
  # out again was slowed by the machine: the target is fuzzed again, twice at the most.
  seed_outcome=
  for ((attempt = 0; ; attempt++)); do
    seed=$(sed -n "s/.*Test case '\([^']*\)' results in a \(crash\|timeout\).*/\2 \1/p" "$log" |
      head -n 1)
    [ -n "$seed" ] || break
    name=$(basename "${seed#* }")
    name=${name##*orig:} # queue names end in orig:<seed file>
    if [ "${seed%% *}" = crash ]; then
      keep "$t" crash "$work/$t/in/$name"
      seed_outcome=found
      break
    fi
    if judge_hang "$t" "$work/$t/in/$name" "seed $name"; then
      seed_outcome=found
      break
    fi
    if [ "$attempt" -ge 2 ]; then
      say "$t: seeds time out in the fuzzer only, run after run: the machine is too busy to fuzz"
      seed_outcome=busy
      break
    fi
    say "$t: fuzzing it again"
    start_fuzzer "$t"
    if wait $!; then status=0; else status=$?; fi
  done
  case $seed_outcome in
    found)
      found_any=1
      continue
      ;;
    busy)
      broken=1
      continue
      ;;
  esac
  if [ "$status" -ne 0 ] || [ ! -f "$out/fuzzer_stats" ]; then
    say "$t: afl-fuzz failed (status $status); the end of $log:"
    tail -n 15 "$log" | sed 's/^/    /'
    broken=1
    continue
  fi
  for f in "$out"/crashes/id:*; do
    [ -f "$f" ] || continue
    keep "$t" crash "$f"
    found_any=1
  done
  for f in "$out"/hangs/id:*; do
    [ -f "$f" ] || continue
    if judge_hang "$t" "$f" "${f##*/}"; then found_any=1; fi
  done
  say "$t: $(stat_of "$out/fuzzer_stats" execs_done) execs in $(stat_of "$out/fuzzer_stats" run_time)s," \
    "$(stat_of "$out/fuzzer_stats" corpus_count) inputs in the corpus," \
    "$(stat_of "$out/fuzzer_stats" saved_crashes) crashes, $(stat_of "$out/fuzzer_stats" saved_hangs) hangs"
  # What the fuzzer found goes back in as seeds next time (at most 3000 inputs a target).
  mkdir -p "$corpus/$t"
  kept=$(find "$corpus/$t" -type f | wc -l)
  for f in "$out"/queue/id:*; do
    [ -f "$f" ] || continue
    case $f in *orig:*) continue ;; esac
    [ "$kept" -lt 3000 ] || break
    cp "$f" "$corpus/$t/$(sha1sum "$f" | cut -c1-16)"
    kept=$((kept + 1))
  done
done

if [ "$found_any" -ne 0 ]; then
  say "failing inputs are under fuzz/regressions/; make test replays them"
  exit 1
fi
[ "$broken" -eq 0 ] || exit 2
say "no crash, hang or sanitizer report"
