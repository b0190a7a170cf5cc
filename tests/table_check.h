#ifndef TALVIK_TESTS_TABLE_CHECK_H_
#define TALVIK_TESTS_TABLE_CHECK_H_

#include <string>
#include <string_view>

#include "talvik.h"

// Returns what is wrong with a table line for admitted parameters, or an
// empty text when it is well formed: "[index]value" entries joined by '-',
// (0, 0) first, (shadow, 0) where shadow > 0, sampled indices within
// [shadow, highlight] and values within [0, maxout], neither decreasing,
// and (highlight, maxout), (maxin, maxout) last.
std::string table_line_fault(const curve_params &p, std::string_view line);

#endif
