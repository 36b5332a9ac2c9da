#!/usr/bin/env bash
# bench/before-after.sh BASE [BUILD]: the tool built at commit BASE against the build in BUILD
# (default build), verb by verb, on the Rust crates of /usr/share/cargo/registry and on 4 copies
# of them side by side (hard links, so the copies cost no disk).
#
# BASE is built in a temporary worktree (Release, the tool and survey-dump only), unless
# BASE_BUILD names a directory where that build already is. Every run is pinned to one core
# (CORE, default the last one) and the two builds take turns, case by case, for REPS rounds
# (default 5), so that a slower stretch of the machine falls on both. For each case it prints the
# best wall time of each build and their ratio (new / base), and the peak resident memory of each
# with its ratio and the new build's peak over the source bytes of the tree. The first round also
# compares what the two print (standard output, exit status, the file written) and marks a case
# whose output differs; bench/same-output.sh is the full check of that.
#
# Environment: REGISTRY (the tree), COPIES (default 4; 0 skips the copies), REPS, CORE,
# BASE_BUILD.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: bench/before-after.sh BASE_COMMIT [BUILD]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
base_commit=$1
build=$(cd "${2:-build}" && pwd)
registry=${REGISTRY:-/usr/share/cargo/registry}
copies=${COPIES:-4}
reps=${REPS:-5}
core=${CORE:-$(($(nproc) - 1))}

# shellcheck source-path=SCRIPTDIR source=trees.sh
. "$here/trees.sh"

for tool in /usr/bin/time taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
for tool in "$build/quillon-keystone" "$build/survey-dump"; do
  [ -x "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 1; }
done
[ -d "$registry" ] || { echo "no crates under $registry" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qk-before-after.XXXXXX")
worktree=""
cleanup() {
  if [ -n "$worktree" ]; then git -C "$repo" worktree remove --force "$worktree" >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${BASE_BUILD:-}" ]; then
  base_build=$(cd "$BASE_BUILD" && pwd)
else
  worktree=$work/base
  echo "building $base_commit in $worktree ..."
  git -C "$repo" worktree add --detach "$worktree" "$base_commit" >/dev/null
  base_build=$worktree/build
  cmake -S "$worktree" -B "$base_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$base_build" -j "$(nproc)" --target quillon-keystone survey-dump >/dev/null
fi

# run SIDE CASE ROUND COMMAND...: one pinned run of COMMAND, whose time and peak memory are
# appended to $work/SIDE.CASE; in the first round its output is kept for the comparison.
run() {
  local side=$1 case=$2 round=$3
  shift 3
  local out=/dev/null start wall
  [ "$round" -eq 0 ] && out=$work/$side.$case.stdout
  start=$EPOCHREALTIME
  taskset -c "$core" /usr/bin/time -f '%M' -o "$work/time" "$@" >"$out" 2>/dev/null &&
    status=0 || status=$?
  wall=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.4f", b - a}')
  echo "$wall $(tail -n 1 "$work/time")" >>"$work/$side.$case"
  if [ "$round" -eq 0 ]; then
    echo "$status" >>"$out"
    if [ -f "$work/out" ]; then cat "$work/out" >>"$out"; fi
  fi
  rm -f "$work/out"
}

# compare TREE LABEL: every case on TREE, the two builds in turn, then the table.
compare() {
  local tree=$1 label=$2
  local bytes
  bytes=$(rs_bytes "$tree")
  # check reads the keystone the base build derives from the same tree.
  "$base_build/quillon-keystone" map "$tree" --json "$work/keystone.json" >/dev/null 2>&1 || true
  local cases=(
    "map|map $tree"
    "map --json|map $tree --json $work/out"
    "check|check $tree --declared $work/keystone.json"
    "graph|graph $tree"
    "graph --dup|graph $tree --dup"
    "tree|tree $tree"
    "orphans|orphans $tree"
    "port|port $tree $tree"
    "survey-dump|@survey-dump $tree"
  )
  rm -f "$work"/base.* "$work"/new.*
  local round n side spec args exe
  for ((round = 0; round < reps; round++)); do
    n=0
    for spec in "${cases[@]}"; do
      args=${spec#*|}
      for side in base new; do
        exe=$base_build
        [ "$side" = new ] && exe=$build
        if [[ $args == @survey-dump* ]]; then
          # shellcheck disable=SC2086
          run "$side" "$n" "$round" "$exe/survey-dump" ${args#@survey-dump }
        else
          # shellcheck disable=SC2086
          run "$side" "$n" "$round" "$exe/quillon-keystone" $args
        fi
      done
      n=$((n + 1))
    done
  done

  echo
  printf '== %s: %s (%.1f MB of .rs), best of %d, core %d\n' "$label" "$tree" \
    "$(awk -v b="$bytes" 'BEGIN {print b / 1e6}')" "$reps" "$core"
  printf '  %-12s %9s %9s %7s   %9s %9s %7s %8s  %s\n' verb "base s" "new s" ratio "base MB" \
    "new MB" ratio "new/src" output
  n=0
  for spec in "${cases[@]}"; do
    local same=same
    cmp -s "$work/base.$n.stdout" "$work/new.$n.stdout" || same=DIFFERS
    paste "$work/base.$n" "$work/new.$n" | awk -v verb="${spec%%|*}" -v bytes="$bytes" \
      -v same="$same" '
      NR == 1 || $1 < bt { bt = $1 }
      NR == 1 || $3 < nt { nt = $3 }
      $2 > bm { bm = $2 }
      $4 > nm { nm = $4 }
      END {
        printf "  %-12s %9.3f %9.3f %6.2fx   %9.1f %9.1f %6.2fx %7.2fx  %s\n", verb, bt, nt,
          nt / bt, bm / 1024, nm / 1024, nm / bm, nm * 1024 / bytes, same
      }'
    n=$((n + 1))
  done
}

compare "$registry" "the registry"
if [ "$copies" -gt 0 ]; then
  link_copies "$registry" "$copies" "$work/copies"
  compare "$work/copies" "$copies copies of the registry"
fi
