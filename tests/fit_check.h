#ifndef TALVIK_TESTS_FIT_CHECK_H_
#define TALVIK_TESTS_FIT_CHECK_H_

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "curve_params.h"

// Returns what is wrong with a --fit line for admitted parameters, or an
// empty text: "[index]value" entries joined by '-'; (0, 0), (shadow, 0)
// where shadow > 0, entries strictly between shadow and highlight,
// (highlight, maxout), (maxin, maxout) where maxin > highlight; indices
// strictly increasing, values in [0, maxout]; and the line, read by linear
// interpolation, within half a level of the exact curve at every index up
// to maxin when maxin <= 65536, else at every entry, its neighbours, the
// midpoints between entries and random indices drawn from rng.
//
// The curve is evaluated in long double; the tool computes it in double,
// so a distance may exceed half a level by the last bits of that:
// 2^-48 of maxout.
std::string fit_line_fault(const curve_params &p, std::string_view line,
    std::mt19937_64 &rng);

// The largest distance between the line and the exact curve over every
// index from 0 to maxin.
long double worst_distance(const curve_params &p, std::string_view line);

// Entries strictly between shadow and highlight in two lines that keep the
// bound, each vertex carrying the value nearest the curve: the one the
// furthest-reach greedy builds (from each vertex the farthest next one that
// keeps the bound), and the fewest possible, by exhaustive search. Both
// test every index between two vertices; the optimum takes time in the
// square of the range.
int64_t greedy_interior_entries(const curve_params &p);
int64_t fewest_interior_entries(const curve_params &p);

#endif
