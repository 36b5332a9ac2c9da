// Fuzz target: the Rust parser and the survey of one source text.
// Dictionary: fuzz/dict/rust.dict
#include "entry.hpp"

QK_FUZZ_ENTRY(fuzz::check_survey)
