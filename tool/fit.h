#ifndef TALVIK_FIT_H_
#define TALVIK_FIT_H_

#include "curve_params.h"
#include "gamma_table.h"

// The longest line a fitted table may take: one command-line argument on
// Linux holds at most 131072 bytes with its terminating NUL.
constexpr int fit_line_capacity = 131071;

// No line that fits holds more entries than this.
constexpr int fit_table_capacity = (fit_line_capacity + 1) / entry_min_chars;

// How far, in output levels, the line may lie from the curve at any index:
// with integer values, half a level is what can be promised in general.
constexpr double fit_bound = 0.5;

struct fit_table {
	table_entry entry[fit_table_capacity];
	int count;
	size_t line_length;
};

// Fills t with the line of the fewest entries this fitter finds that,
// read by linear interpolation between consecutive entries, lies within
// half an output level of the exact curve at every index from 0 to maxin.
// Returns false when that line would be longer than fit_line_capacity.
bool fit_gamma_table(const curve_params &p, fit_table *t);

// Writes the fitted table line, or plots the fitted table, for checked
// parameters; a line too long to pass as an argument is reported instead
// and ends the process.
void write_fitted_table(const char *prog, const curve_params &p, bool plot);

#endif
