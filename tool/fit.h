#ifndef TALVIK_FIT_H_
#define TALVIK_FIT_H_

#include <stdint.h>

#include "curve_params.h"
#include "entries.h"

// The fitted table: a line from which the front end (see reader.h) builds
// a table that holds, at every index 0..maxin, the curve's value rounded
// to the nearest level (ties either way, and within the last bits of pow):
// no table the front end can hold lies closer to the curve.

// The most levels the rounded curve may take, min(maxout, highlight -
// shadow) + 1, for --fit: the fitter visits every level, and no scanner
// has more than 65,536 of them.
constexpr int64_t fit_max_levels = (int64_t)1 << 21;

enum class fit_outcome {
	fitted,
	too_many_levels,  // more than fit_max_levels
	too_long,         // a line longer than max_line_length
};

// The levels the rounded curve of checked parameters takes.
int64_t fit_levels(const curve_params &p);

// Fills t with the entries of the fitted line for checked parameters: each
// from the last, the farthest index whose line keeps the table exact.
// Decides too_many_levels before fitting, and too_long as soon as the
// entries so far are too long.
fit_outcome fit_gamma_table(const curve_params &p, entry_list *t);

#endif
