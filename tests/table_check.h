#ifndef TALVIK_TESTS_TABLE_CHECK_H_
#define TALVIK_TESTS_TABLE_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "curve_params.h"

struct table_point {
	int64_t index;
	int64_t value;
};

// Reads "[index]value" entries joined by '-', with plain non-negative
// decimal numbers; false when the line is anything else.
bool parse_table_line(std::string_view line, std::vector<table_point> *e);

// Returns what is wrong with a table line for admitted parameters, or an
// empty text when it is well formed: "[index]value" entries joined by '-',
// (0, 0) first, (shadow, 0) where shadow > 0, sampled indices within
// [shadow, highlight] and values within [0, maxout], neither decreasing,
// and (highlight, maxout), (maxin, maxout) last.
std::string table_line_fault(const curve_params &p, std::string_view line);

#endif
