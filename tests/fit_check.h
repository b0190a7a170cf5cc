#ifndef TALVIK_TESTS_FIT_CHECK_H_
#define TALVIK_TESTS_FIT_CHECK_H_

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "curve_params.h"

// The table the scanning front end builds from a line, by its own rule:
// each entry [i]v sets element i to v; between two entries it starts at
// the first value, adds (v1 - v0) / (i1 - i0) at each index in the
// machine's doubles and stores the sum truncated toward zero. This suite
// runs on x86-64, whose doubles round each addition once, as the front
// end's do. Written apart from the tool's reader: the running sum is
// stepped here, and a run of equal increments within one binade is
// jumped over in doubles.

// The table as stretches of one value, in order of index, from index 0 up
// to maxin; false when the line is not "[index]value" entries joined by
// '-' with indices that never fall.
bool front_end_stretches(std::string_view line, int64_t maxin,
    const std::function<void(int64_t first, int64_t last, int64_t value)> &emit);

// The table element by element, for maxin up to a few million.
std::vector<int64_t> front_end_table(std::string_view line, int64_t maxin);

// Returns what is wrong with a --fit line for admitted parameters, or an
// empty text: "[index]value" entries joined by '-', the first (0, 0), the
// last (maxin, maxout); indices strictly increasing, values in
// [0, maxout]; and the front end's table
// within half a level of the curve, which is computed in long double:
// at every index for maxin up to 65535; above, at both ends of every
// stretch of one value where there are at most 65536 stretches, else at a
// sample of them drawn from rng, and at every entry and its neighbours.
// The tool computes the curve with pow, so a distance may exceed half a
// level by the last bits of that: maxout * 2^-40.
std::string fit_line_fault(const curve_params &p, std::string_view line,
    std::mt19937_64 &rng);

// The largest distance between the front end's table and the curve over
// every index from 0 to maxin, and where it lies.
long double worst_distance(const curve_params &p, std::string_view line,
    int64_t *at = nullptr);

#endif
