#ifndef TALVIK_FIT_H_
#define TALVIK_FIT_H_

#include "curve_params.h"
#include "entries.h"

// How far, in output levels, the line may lie from the curve at any index:
// with integer values, half a level is what can be promised in general.
constexpr double fit_bound = 0.5;

// Fills t with the line of the fewest entries this fitter finds that,
// read by linear interpolation between consecutive entries, lies within
// half an output level of the exact curve at every index from 0 to maxin,
// for checked parameters. Returns false, as soon as it knows, when that
// line would be longer than max_line_length.
bool fit_gamma_table(const curve_params &p, entry_list *t);

#endif
