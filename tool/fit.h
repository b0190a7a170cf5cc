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
// rounded curve at its index, and it has as few entries as the search
// below finds: a shortest path over the runs' starts, exact where the
// chords are short and from the farthest vertices of each step where they
// are long.

enum class fit_outcome {
	fitted,
	too_many_levels,  // fit_levels above fit_max_levels
	too_long,         // a line longer than max_line_length
};

// min(maxout, highlight - shadow) + 1: a bound on the levels the rounded
// curve of checked parameters takes, known before anything is computed.
int64_t fit_levels(const curve_params &p);

// Fills t with the entries of the fitted line for checked parameters.
// Keeps its state (the runs, the vertices found, about 40 MiB at the
// largest) in static storage.
fit_outcome fit_gamma_table(const curve_params &p, entry_list *t);

#endif
