#ifndef TALVIK_TESTS_MIN_FIT_H_
#define TALVIK_TESTS_MIN_FIT_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "curve_params.h"

// The fewest entries a line can have that a scanning front end reads as
// the rounded curve: the measure the fit's entry counts are held to.
// Written apart from the tool's fit and reader, on x86-64, where long
// double is the 80-bit format and doubles round each operation once.

// An entry [index]value.
typedef std::pair<int64_t, int64_t> min_fit_entry;

// The largest maxin searched: 2^18. Measured on the 2-core development
// machine: 16-bit tables in 0.02 s (0.2 s with maxout 255), 2^18 with
// gamma 2.2 or 0.45 in 4 s; the slowest known are gamma 1 with maxout one
// or two below the range, 2.5 s at 16 bits and 40 s at 2^18.
constexpr int64_t min_fit_max_maxin = int64_t(1) << 18;

// The rounded curve, the table the fit must make the front end build, at
// every index 0..maxin: 0 up to shadow, maxout from highlight on, and in
// between, with x = k - shadow and range = highlight - shadow, (2 maxout
// x + range) / (2 range) in unsigned 64-bit integers when gamma is
// exactly 1 (a tie rounds up), else (int64_t)(f + 0.5L) with f =
// (long double)pow(ratio, e) * (long double)maxout, where ratio =
// (double)((long double)x / range) and e = (double)(1.0L / gamma).
// For admitted parameters: 0 <= shadow < highlight <= maxin, maxout >= 0,
// 0.1 <= gamma <= 5.
std::vector<int64_t> rounded_curve(const curve_params &p);

// The front end's reading of a line whose indices strictly rise, into a
// table of n ints, all 0 at first: each entry [I]V sets element I to V;
// between consecutive entries (P, Vp) and (I, V) it runs
//	double x = Vp, slope = ((double)V - x) / (double)(I - P);
//	for (k = P + 1; k < I; k++) { x += slope; table[k] = (int)x; }
// and indices after the last entry keep 0.

// Among the lines
// - whose indices strictly rise, the first at index 0, the last at
//   target.size() - 1,
// - each entry [k] carrying target[k],
// - that the front end reads as target at every index,
// the fewest entries: a shortest path from 0 to the last index in the
// graph whose nodes are the indices and whose edges are the chords the
// front end reads exactly. When line is not null it receives one such
// line. The target's values lie in 0..2147483647, its length in
// 1..min_fit_max_maxin + 1. The search stops a scan early where the front
// end's loop, bisected over the slopes left, shows that none of them can
// do; it does that only where it costs little against the scan, and
// wherever it can with bisect_always, which the tests use.
int64_t fewest_entries_for_table(const std::vector<int64_t> &target,
    std::vector<min_fit_entry> *line = nullptr, bool bisect_always = false);

// The same for the rounded curve of admitted parameters; -1, and line
// left alone, when maxin is above min_fit_max_maxin.
int64_t fewest_entries(const curve_params &p,
    std::vector<min_fit_entry> *line = nullptr);

#endif
