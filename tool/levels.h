#ifndef TALVIK_LEVELS_H_
#define TALVIK_LEVELS_H_

#include <stdint.h>

#include "curve_params.h"

// The rising piece of the curve, with x counted from shadow:
// f(x) = maxout * (x / range)^e, e = 1/gamma, for x in [0, range], and the
// whole levels it takes when rounded. The fit needs the rounded curve as
// runs: stretches of x with one level.

// The most levels the rounded curve may take, min(maxout, highlight -
// shadow) + 1, for --fit: that bound, not the levels the curve takes in
// the end, decides a refusal before anything is computed. The runs are
// kept in arrays of this size.
constexpr int64_t fit_max_levels = (int64_t)1 << 21;

struct curve {
	int64_t range;
	int32_t maxout;
	double gamma;
	double e;
	bool straight;  // gamma 1
	// From here on, per index rather than per level: where f rises by a
	// level or more per index. f' falls for gamma > 1 and rises below.
	int64_t steep_from;
	int64_t steep_below;
};

curve curve_of(const curve_params &p);

// The level at x: f(x) rounded, a tie up, in the sampler's arithmetic,
// which every machine computes alike. 0 at and below 0, maxout at and
// above range.
int32_t level_at(const curve &c, int64_t x);

// The first x whose level is at least level, 1 <= level <= maxout.
int64_t start_of_level(const curve &c, int32_t level);

// A pow costs about 100 instructions. Between two pows the curve is taken
// from a power series about the last: g(base + k) = g(base) (1 + t)^p,
// t = k / base, to the t^4 term, with a bound on its error. Where that
// bound leaves no doubt about a rounding, the series gives what the pow
// would; elsewhere the pow is computed.
struct series {
	double base;      // the anchor, in the variable's units
	double value;     // g(base), as the pow gave it
	double inverse;   // 1 / base
	double c[4];      // the series' coefficients of t .. t^4
	double rest;      // its fifth coefficient, as a bound on the rest
	double reach;     // the largest t it is used for
	double bound;     // the relative error within that reach
	bool ready;
};

// The relative error allowed besides the series' rest: the anchor's value
// against the curve (the ratio's rounding times the power, pow's last
// place, the product's rounding) and the evaluation's roundings, each a
// few units of 2^-53, so well within 2^-47.
constexpr double series_error = 0x1p-47;
// And an absolute error for values near 0, where relative units vanish.
constexpr double series_absolute_error = 0x1p-40;

// The coefficients of (1 + t)^p, and a reach within which the series'
// rest stays below 2^-12 of largest, the largest value it will give.
void shape_series(series *s, double p, double largest);
// Anchors the series at g(base) = value; it is not used where 1/base
// already lies beyond its reach.
void anchor_series(series *s, double base, double value);
// g(base + k), k > 0, and the bound on its error; false where the series
// is not to be used there. Inline: the runs ask for it at every level.
inline bool
from_series(const series &s, double k, double *value, double *error)
{
	const double t = k * s.inverse;
	if (!s.ready || !(t <= s.reach))
		return false;
	const double sum = t * (s.c[0] + t * (s.c[1] + t * (s.c[2] +
	    t * s.c[3])));
	*value = s.value * (1 + sum);
	*error = *value * s.bound + series_absolute_error;
	return true;
}

// The runs of the rounded curve from x = 0, found as the fit asks for
// them. Run j covers [start[j], start[j + 1] - 1] at level[j]; the last,
// at maxout, ends at range. Two arrays of 2^21 + 1 integers, 16 MiB: keep
// it in static storage, where the pages the fit never touches cost
// nothing.
struct runs {
	int32_t start[fit_max_levels + 1];
	int32_t level[fit_max_levels + 1];
	int count;
	bool complete;        // the last run is found
	int32_t next_start;   // the next run, once found by level, or -1
	int32_t next_level;
	series by_index;      // the curve about the last pow, x to f(x)
	series by_level;      // and its inverse, level to x
};

// Starts with run 0 (level 0 from x = 0) alone.
void start_runs(const curve &c, runs *r);

void find_runs(const curve &c, runs *r, int want);

// Whether run j exists, finding the runs up to it (and a batch beyond)
// where they are not yet known.
inline bool
have_run(const curve &c, runs *r, int j)
{
	// Runs found ahead of the one asked for: the scans that ask go on,
	// mostly.
	constexpr int runs_ahead = 1024;
	if (j >= r->count && !r->complete)
		find_runs(c, r, j + runs_ahead < fit_max_levels ?
		    j + runs_ahead : fit_max_levels - 1);
	return j < r->count;
}

// Run j's last index; run j + 1 must be known already, if there is one.
int64_t run_end(const curve &c, const runs &r, int j);

#endif
