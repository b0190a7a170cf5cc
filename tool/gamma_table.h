#ifndef TALVIK_GAMMA_TABLE_H_
#define TALVIK_GAMMA_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "curve_params.h"

struct table_entry {
	int32_t index;
	int32_t value;
};

// The sampled positions start at or above highlight / 255 and grow by 1.5
// each step, so at most 15 are taken below highlight; four fixed entries
// join them.
enum { gamma_table_capacity = 32 };

struct gamma_table {
	table_entry entry[gamma_table_capacity];
	int count;
};

// "[index]value" entries joined by '-': at most 25 characters each.
enum { gamma_line_capacity = gamma_table_capacity * 25 };

// Writes the line to standard output, followed by a line feed only when
// that is a terminal.
void write_table_line(const char *line, size_t length);

void sample_gamma_table(const curve_params &p, gamma_table *t);

// Writes the entries as "[index]value" joined by '-' and returns the length
// of the line, which is not terminated. line holds 25 bytes per entry.
size_t format_entries(const table_entry *entry, int count, char *line);

#endif
