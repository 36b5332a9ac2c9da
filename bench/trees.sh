# shellcheck shell=bash
# Sourced by the benchmark scripts: scratch trees made of a real one without copying its bytes.

# rs_bytes DIR: the total size of the .rs files below DIR.
rs_bytes() { find "$1" -name '*.rs' -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}'; }

# link_tree SRC DEST: DEST becomes a copy of SRC made of hard links, or a plain copy where SRC is
# on another file system.
link_tree() { cp -al "$1" "$2" 2>/dev/null || cp -a "$1" "$2"; }

# link_copies SRC N DIR: N copies of SRC side by side, DIR/copy-1 to DIR/copy-N.
link_copies() {
  local i
  mkdir -p "$3"
  for ((i = 1; i <= $2; i++)); do link_tree "$1" "$3/copy-$i"; done
}
