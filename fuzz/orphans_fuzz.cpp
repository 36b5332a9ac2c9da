// Fuzz target: the Cargo.toml reader and the search for orphans, on a tree written from the input.
// Dictionary: fuzz/dict/orphans.dict
#include "entry.hpp"

QK_FUZZ_ENTRY(fuzz::check_orphans)
