#ifndef TALVIK_FIT_H_
#define TALVIK_FIT_H_

#include <stdint.h>

#include "curve_params.h"
#include "entries.h"
#include "levels.h"

// The fitted line: the front end (reader.h) builds from it a table that
// holds, at every index 0..maxin, the curve's value rounded to the nearest
// level (level_at, levels.h): no table the front end can hold lies closer
// to the curve. Its indices rise from 0 to maxin, each entry carries the
// rounded curve at its index, and it has as few entries as the searches
// in fit.cc find: the fewest where gamma is at most 1 (up to 65537
// levels, and within the exact search's budget), else from each vertex
// the farthest chord that holds.

enum class fit_outcome {
	fitted,
	too_many_levels,  // fit_levels above fit_max_levels
	too_long,         // a line longer than max_line_length
};

// min(maxout, highlight - shadow) + 1: a bound on the levels the rounded
// curve of checked parameters takes, known before anything is computed.
int64_t fit_levels(const curve_params &p);

// Fills t with the entries of the fitted line for checked parameters.
// Keeps its state (the runs, 16 MiB, and the exact search's, 2 MiB) in
// static storage, touched only as far as a fit goes.
fit_outcome fit_gamma_table(const curve_params &p, entry_list *t);

#endif
