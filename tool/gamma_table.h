#ifndef TALVIK_GAMMA_TABLE_H_
#define TALVIK_GAMMA_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "curve_params.h"

struct table_entry {
	int32_t index;
	int32_t value;
};

// The first sample lies (highlight - shadow) / first_step_divisor above
// shadow, and each later position is position_growth times the one before.
// The divisor stays 255 whatever maxout is: it is part of the rule.
constexpr int first_step_divisor = 255;
constexpr double position_growth = 1.5;

// (0, 0), (shadow, 0), (highlight, maxout) and (maxin, maxout).
constexpr int gamma_fixed_entries = 4;

// The most samples taken below highlight. With shadow >= 0 the first
// position lies at or above highlight / first_step_divisor, and sampling
// stops once a position reaches highlight; the factors 1 - 1e-6 cover the
// rounding of each position to single precision (2^-24) many times over.
constexpr int
max_gamma_samples()
{
	int n = 0;
	for (double at = (1 - 1e-6) / first_step_divisor; at < 1;
	    at *= position_growth * (1 - 1e-6))
		n++;
	return n;
}

constexpr int gamma_table_capacity = 32;
static_assert(max_gamma_samples() + gamma_fixed_entries <=
    gamma_table_capacity, "a sampled table outgrows its array");

struct gamma_table {
	table_entry entry[gamma_table_capacity];
	int count;
};

// "[index]value" and its '-': two 32-bit integers of up to 11 characters
// each, sign included, and three more.
constexpr int entry_max_chars = 25;
// The shortest: "[0]0" and its '-'.
constexpr int entry_min_chars = 5;
constexpr int gamma_line_capacity = gamma_table_capacity * entry_max_chars;

// Writes the line to standard output, followed by a line feed only when
// that is a terminal: callers that read it through a pipe or a file rely
// on a line without one.
void write_table_line(const char *line, size_t length);

void sample_gamma_table(const curve_params &p, gamma_table *t);

// Writes the entries as "[index]value" joined by '-' and returns the length
// of the line, which is not terminated. line holds entry_max_chars bytes
// per entry.
size_t format_entries(const table_entry *entry, int count, char *line);

#endif
