#include <assert.h>
#include <math.h>
#include <stdint.h>

#include "extended.h"
#include "fit.h"
#include "reader.h"

// The rising piece of the curve, with x counted from shadow:
// f(x) = maxout * (x / range)^e, e = 1/gamma, for x in [0, range].
//
// The table must hold round(f(x)) at every x, so the curve is taken as
// runs: stretches of x with one rounded value, the level. A vertex (x, v)
// of the line sets the table at x to v, so it carries the level there.
//
// Between two vertices the front end's value climbs a straight line and
// is truncated, so the line must lie at or above each run's level at the
// run's first index and below the next level at its last. A line that
// rises ends its chord at the first index of a run, never inside one: the
// indices of that run before the end would lie below its level. So each
// run, read as the exact line through the vertex, asks for a slope at least
// (level - va) / (start - a) and below (level + 1 - va) / (end - a): the
// slopes that pass every run so far form a window, and an ending at a
// later run's start is allowed when its own slope lies in the window.
//
// The front end's running sum strays from the exact line by its roundings,
// which matters where the line meets an integer or the chord is long. A
// chord the window allows is taken: at once where its line clears every
// edge and it is too short to stray that far; by its slope where its
// running sum stays in one binade, for then it is itself a straight line
// of a slope d 2^e, judged against the window exactly; else after its
// running sum has been followed run by run (reader.h).
//
// The steps: find_runs finds the runs ahead as the scans ask for them (one
// pow per run, or a power series between pows); next_vertex_run scans
// the window from a vertex and keeps the chords it allows; chord_holds
// judges them, the farthest first; fit_gamma_table writes the vertices.

namespace {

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

// The level at x: f(x) rounded, in the sampler's arithmetic, which every
// machine computes alike.
int32_t
level_at(const curve &c, int64_t x)
{
	if (x >= c.range)
		return c.maxout;
	if (x <= 0)
		return 0;
	// A straight curve lands on half levels, where only exact arithmetic
	// rounds as the curve itself does: (2 maxout x + range) / (2 range).
	if (c.straight)
		return (int32_t)((2 * (uint64_t)c.maxout * (uint64_t)x +
		    (uint64_t)c.range) / (2 * (uint64_t)c.range));
	const double ratio = (double)((extended)(int32_t)x /
	    (extended)(int32_t)c.range);
	const extended f = (extended)pow(ratio, c.e) * (extended)c.maxout;
	return (int32_t)(f + (extended)0.5);
}

// The first x whose level is at least level, from f's inverse: x is where
// f reaches level - 1/2. Its error, a few units in the last place of x, moves
// f by far less than its own last bits allow, and every machine rounds it
// alike.
int64_t
start_of_level(const curve &c, int32_t level, double *where = nullptr)
{
	// The first x with 2 maxout x >= (2 level - 1) range.
	if (c.straight) {
		const uint64_t need = (2 * (uint64_t)level - 1) * (uint64_t)c.range;
		const uint64_t per = 2 * (uint64_t)c.maxout;
		return (int64_t)((need + per - 1) / per);
	}
	const double y = (double)((extended)(2.0 * level - 1) /
	    (extended)(2.0 * c.maxout));
	const double x = (double)((extended)pow(y, c.gamma) *
	    (extended)(int32_t)c.range);
	if (where != nullptr)
		*where = x;
	if (!(x < (double)c.range))
		return c.range;
	const int64_t below = (int64_t)x;  // x >= 0
	const int64_t start = below + ((double)below < x);
	return start < 1 ? 1 : start;
}

// Both of the above cost a pow. Between two pows the curve is taken from a
// power series about the last: g(base + k) = g(base) (1 + t)^p, t = k / base,
// to the t^4 term. Where that value and its error bound (the series' rest,
// the anchor's own error against the curve, the evaluation's roundings)
// leave no doubt about the rounding or the ceiling, it is the one the pow
// would give, since that lies as close to the curve; else the pow is
// computed. So the results, and the lines, are those of the pows alone,
// on every machine, at a fraction of their cost.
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
// place, the product's rounding) and the evaluation's roundings, well
// within 2^-47.
constexpr double series_error = 0x1p-47;
// Anchors closer to 0 than this are not worth a series: t grows fast.
constexpr double series_min_base = 32;

double
pow5(double t)
{
	return t * t * t * t * t;
}

// The series' coefficients for the power p, once for the curve, and its
// reach: the rest below 2^-12 of the largest value it gives (it decides
// only where that leaves no doubt), and t small enough that the terms
// beyond the fifth add little to it.
void
shape(series *s, double p, double largest)
{
	double coefficient = 1;
	for (int n = 1; n <= 4; n++) {
		coefficient *= (p - (n - 1)) / n;
		s->c[n - 1] = coefficient;
	}
	s->rest = fabs(coefficient * (p - 4) / 5);
	s->reach = 0x1p-5;
	while (s->rest * pow5(s->reach) * largest > 0x1p-12)
		s->reach /= 2;
	s->bound = series_error + 1.1 * s->rest * pow5(s->reach);
	s->ready = false;
}

// No use where the next index or level already lies beyond its reach.
void
anchor(series *s, double base, double value)
{
	s->base = base;
	s->value = value;
	s->inverse = 1 / base;
	s->ready = s->inverse <= s->reach;
}

// g at base + k from the series, with the bound on its error; false where
// the series is not to be used there.
inline bool
from_series(const series &s, double k, double *value, double *error)
{
	// k > 0: the fit asks for values past the last anchor.
	const double t = k * s.inverse;
	if (!s.ready || !(t <= s.reach))
		return false;
	const double sum = t * (s.c[0] + t * (s.c[1] + t * (s.c[2] +
	    t * s.c[3])));
	*value = s.value * (1 + sum);
	*error = *value * s.bound + 0x1p-40;
	return true;
}

// The level at x, through the series where it decides.
int32_t
level_near(const curve &c, series *s, int64_t x)
{
	double v, error;
	// The nearest integer, where v is that far from a half level; a
	// straight curve is never anchored.
	if (from_series(*s, (double)x - s->base, &v, &error) &&
	    v < (double)c.maxout + 0.5) {
		const double nearest = (double)(int64_t)(v + 0.5);
		if (fabs(v - nearest) < 0.5 - error)
			return (int32_t)nearest;
	}
	if (c.straight || x <= 0 || x >= c.range)
		return level_at(c, x);
	// As level_at computes it, keeping the value for the series.
	const double ratio = (double)((extended)(int32_t)x /
	    (extended)(int32_t)c.range);
	const extended f = (extended)pow(ratio, c.e) * (extended)c.maxout;
	if (x >= series_min_base)
		anchor(s, (double)x, (double)f);
	return (int32_t)(f + (extended)0.5);
}

// The first x at level or above, through the series where it decides.
inline int64_t
start_near(const curve &c, series *s, int32_t level)
{
	double x, error;
	const double at = level - 0.5;
	if (from_series(*s, at - s->base, &x, &error) &&
	    x < (double)c.range - 1) {
		const double below = (double)(int64_t)x;
		if (x - below > error && below + 1 - x > error)
			return (int64_t)below + 1;
	}
	if (c.straight)
		return start_of_level(c, level);
	double x_at;
	const int64_t start = start_of_level(c, level, &x_at);
	if (at >= series_min_base)
		anchor(s, at, x_at);
	return start;
}

bool
steep_at(const curve &c, int64_t x)
{
	return x >= c.steep_from && x < c.steep_below;
}

// The runs of the curve from x = 0, found as the fit asks for them and
// kept until it ends. Run j covers [start[j], start[j + 1] - 1]; the last,
// at maxout, ends at range.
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

static runs curve_runs;

void
start_runs(const curve &c, runs *r)
{
	r->start[0] = 0;
	r->level[0] = 0;
	r->count = 1;
	r->complete = false;
	r->next_start = -1;
	shape(&r->by_index, c.e, c.maxout);
	shape(&r->by_level, c.gamma, (double)c.range);
}

// Finds the runs after the last one found, up to run want.
void
find_runs(const curve &c, runs *r, int want)
{
	int count = r->count;
	int64_t p = r->start[count - 1];
	int32_t level = r->level[count - 1];
	int64_t next_start = r->next_start;
	int32_t next_level = r->next_level;

	assert(!r->complete && want < fit_max_levels);
	while (count <= want && level < c.maxout) {
		int64_t start;
		int32_t next;
		if (steep_at(c, p + 1)) {
			// Index by index: each costs one evaluation, and here
			// nearly each starts a run.
			next_start = -1;
			start = p + 1;
			// Ends by range at the latest, where the level is maxout.
			while ((next = level_near(c, &r->by_index, start)) <= level) {
				start++;
				assert(start <= c.range);
			}
		} else {
			if (next_start < 0) {
				next_level = level + 1;
				next_start = start_near(c, &r->by_level, level + 1);
			}
			start = next_start > p ? next_start : p + 1;
			next = next_level;
			// Levels whose start falls on this one or before it are
			// passed over: the run takes the highest. Ends by maxout
			// at the latest.
			for (;;) {
				assert(next <= c.maxout);
				if (next == c.maxout) {
					next_start = -1;
					break;
				}
				const int64_t after = start_near(c, &r->by_level,
				    next + 1);
				if (after > start) {
					next_start = after;
					next_level = next + 1;
					break;
				}
				next++;
			}
		}
		assert(start > p && start <= c.range && next > level);
		r->start[count] = (int32_t)start;
		r->level[count] = next;
		count++;
		p = start;
		level = next;
	}
	r->count = count;
	r->next_start = (int32_t)next_start;
	r->next_level = next_level;
	r->complete = level == c.maxout;
}

// Runs found ahead of the one asked for: the scans that ask for them go
// on mostly.
constexpr int runs_ahead = 1024;

bool
have_run(const curve &c, runs *r, int j)
{
	if (j >= r->count && !r->complete)
		find_runs(c, r, j + runs_ahead < fit_max_levels ?
		    j + runs_ahead : fit_max_levels - 1);
	return j < r->count;
}

// Run j's last index; the next run must be found already, if there is one.
int64_t
run_end(const curve &c, const runs &r, int j)
{
	assert(j + 1 < r.count || r.complete);
	return j + 1 < r.count ? r.start[j + 1] - 1 : c.range;
}

// Where the front end, reading the chord from (a, va) to the start of run
// j, first truncates its running sum to something else than a run's level:
// that index less a, or 0 where it keeps every level between. va on what
// remains of run i, which holds a.
int64_t
first_miss(const curve &c, const runs &r, int64_t a, int32_t va, int i, int j)
{
	running_sum s;
	start_running_sum(&s, va, r.level[j], r.start[j] - a);
	const int64_t rest = run_end(c, r, i) - a;
	if (rest > 0) {
		const int64_t above = running_first_above(&s, va, rest);
		if (above <= rest)
			return above;
	}
	for (int m = i + 1; m < j; m++) {
		const int64_t first = r.start[m] - a, last = run_end(c, r, m) - a;
		if (running_floor_at(&s, first) < r.level[m])
			return first;
		const int64_t above = running_first_above(&s, r.level[m], last);
		if (above <= last)
			return above;
	}
	return 0;
}

// Bounds on the work for one vertex, so that every fit costs by its runs:
// the window is followed over this many runs at most, which only a curve
// nearly straight over many levels would pass; and the running sums of
// this many chords that can be judged neither by their exact line nor as
// straight are followed run by run before the fit settles for a nearer,
// over twice the runs scanned at most, the slopes and places of the last
// few that missed kept.
constexpr int scan_limit = 2048;
constexpr int chords_followed = 8;
constexpr int misses_kept = 4;
// Past the farthest chord the window allowed so far, the scan goes on as
// far again, and this many runs more, before it settles: a chord allowed
// beyond is rare, and the scan stays within a few times the chord taken.
constexpr int scan_slack = 256;
// Nor does it scan more than this many times the runs the chords before
// took, on average, and scan_slack more: where the window allows far
// chords that the running sum then refuses, the scans would go on for
// little.
constexpr int scan_reach = 16;

// A slope as a fraction num / den, den >= 0 (1/0 is infinite), both
// below 2^32 so that two compare exactly in 64 bits.
struct fraction {
	int64_t num;
	int64_t den;
};

// A chord the window allows and that is not sure to hold: its run and the
// window then.
struct allowed_chord {
	int32_t run;
	uint32_t low_num, low_den, high_num, high_den;  // each below 2^32
};

// The farthest chords allowed are the ones tried; so many are kept.
constexpr int allowed_kept = 256;
static allowed_chord allowed[allowed_kept];

// Whether the running sum of a chord whose exact line keeps every level
// with room to spare stays on the same side of every integer as the line.
// The line then clears each edge by 1/length at least (its slope differs
// from each edge's by a fraction of denominator length times the edge's);
// the sum strays from it by less than length * (vb + 1) * 2^-52 (the
// slope's rounding and each addition's, relative 2^-53 of values below
// vb + 1), so it keeps the levels when length^2 (vb + 1) < 2^51.
bool
too_short_to_stray(int64_t length, int64_t vb)
{
	return (double)length * (double)length * ((double)vb + 1) < 0x1p51;
}

// A chord whose exact line clears every edge of the window (over_low and
// under_high above 0) and that is too short to stray that far.
inline bool
surely_holds(int64_t over_low, int64_t under_high, int64_t length,
    int32_t vb)
{
	return over_low > 0 && under_high > 0 && too_short_to_stray(length, vb);
}

// a * b as a 128-bit value, in 32-bit halves: not every machine has a
// 128-bit type.
void
multiply(uint64_t a, uint64_t b, uint64_t *high, uint64_t *low)
{
	const uint64_t a0 = a & 0xffffffff, a1 = a >> 32;
	const uint64_t b0 = b & 0xffffffff, b1 = b >> 32;
	const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0;
	const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffff) +
	    (p10 & 0xffffffff);
	*low = (middle << 32) | (p00 & 0xffffffff);
	*high = a1 * b1 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The sign of d * 2^e - f, for e < 0 and -e < 64: d * den against
// num * 2^-e, in 128 bits.
int
compare(uint64_t d, int e, fraction f)
{
	if (f.den == 0)
		return -1;
	uint64_t high, low;
	multiply(d, (uint64_t)f.den, &high, &low);
	const int shift = -e;
	const uint64_t num = (uint64_t)f.num;
	const uint64_t num_high = shift == 0 ? 0 : num >> (64 - shift);
	const uint64_t num_low = num << shift;
	if (high != num_high)
		return high < num_high ? -1 : 1;
	return low < num_low ? -1 : low > num_low;
}

// A chord followed run by run and found to miss a level: chords of the
// same slope share its running sum, so every one that reaches past the
// miss misses too, and is passed over without following it again.
struct miss {
	fraction slope;
	int64_t at;
};

// Whether the chord from (a, va) to the start of run j keeps every level
// between: a straight running sum by its slope against the window, else
// run by run, unless a miss of the same slope rules it out, while the
// budget allows.
bool
chord_holds(const curve &c, const runs &r, int64_t a, int32_t va, int i,
    const allowed_chord &k, miss *missed, int *followed, int64_t *runs_left)
{
	const int32_t vb = r.level[k.run];
	const int64_t length = r.start[k.run] - a;
	uint64_t d;
	int e;
	if (running_sum_is_straight(va, vb, length, &d, &e) && e < 0 && e > -64)
		return compare(d, e, {k.low_num, k.low_den}) >= 0 &&
		    compare(d, e, {k.high_num, k.high_den}) < 0;
	const fraction slope = {vb - va, length};
	const int kept = *followed < misses_kept ? *followed : misses_kept;
	for (int m = 0; m < kept; m++)
		if (missed[m].slope.num * length == slope.num * missed[m].slope.den &&
		    length > missed[m].at)
			return false;
	if (*followed == chords_followed || k.run - i > *runs_left)
		return false;
	*runs_left -= k.run - i;
	const int64_t at = first_miss(c, r, a, va, i, k.run);
	if (at != 0)
		missed[*followed % misses_kept] = {slope, at};
	++*followed;
	return at == 0;
}

// Whether chords on an edge of the window keep the levels where their
// exact line meets an integer, as far as a straight running sum from va
// tells: the low edge's sum must reach those integers (its slope d 2^e at
// or above the edge's), the high edge's stay below them. Chords of one
// slope share their sum, so it is asked once per edge; where the sum is
// not straight, the chord itself is judged later.
enum { unknown = -1 };

bool
edge_holds(int32_t va, fraction edge, bool low, int *known)
{
	if (*known == unknown) {
		uint64_t d;
		int e;
		bool holds = true;
		if (edge.den > 0 &&
		    running_sum_is_straight(va, va + edge.num, edge.den, &d, &e) &&
		    e < 0 && e > -64) {
			const int sign = compare(d, e, edge);
			holds = low ? sign >= 0 : sign < 0;
		}
		*known = holds;
	}
	return *known == 1;
}

// The run at whose start the next vertex lies, from the vertex (a, va) in
// run i: the farthest whose chord keeps every run's level, else the next
// run's start when nothing of run i remains beyond a, else -1 for the end
// of run i (a flat chord, which always holds).
int
next_vertex_run(const curve &c, runs *r, int64_t a, int32_t va, int i,
    int limit)
{
	// The window of slopes whose exact line keeps the levels so far, taken
	// closed: [low, high]. high starts below the next level at run i's
	// end, or infinite where nothing remains of run i.
	const int64_t rest = run_end(c, *r, i) - a;
	fraction low = {0, 1}, high = {1, rest};
	const int32_t *start = r->start, *level = r->level;
	int count = 0;
	int known = r->count;
	const int64_t binade_top = va > 0 ? (int64_t)1 << (64 -
	    __builtin_clzll((uint64_t)va)) : 0;
	int low_holds = unknown, high_holds = unknown;
	int give_up = i + scan_slack;
	int holds_surely = -1;

	const int last_scanned = i + limit;
	int j = i + 1;
	while (j <= last_scanned && j <= give_up) {
		if (j + 1 >= known) {
			have_run(c, r, j + 1);
			known = r->count;
			if (j >= known)
				break;
			if (j + 1 == known) {
				// The last run: nothing lies beyond its start.
				const int64_t num = level[j] - va, den = start[j] - a;
				const int64_t over_low = num * low.den - low.num * den;
				const int64_t under_high = high.num * den -
				    num * high.den;
				if (over_low >= 0 && under_high >= 0 && (over_low > 0 ||
				    edge_holds(va, low, true, &low_holds)) &&
				    (under_high > 0 ||
				    edge_holds(va, high, false, &high_holds))) {
					if (surely_holds(over_low, under_high, den, level[j]))
						holds_surely = j;
					else
						allowed[count++ % allowed_kept] = {j,
						    (uint32_t)low.num, (uint32_t)low.den,
						    (uint32_t)high.num, (uint32_t)high.den};
				}
				j++;
				break;
			}
		}
		int stop = last_scanned < known - 2 ? last_scanned : known - 2;
		int stop_at = give_up;
		if (give_up < stop)
			stop = give_up;
		// The edges' comparisons in the runs' own indices and levels:
		// (L - va) ld - ln (p - a) is L ld - p ln - low_at, and likewise
		// for high, so that a step needs neither a nor va. Each product
		// lies below 2^62, each sum of three within 2^63.
		int64_t low_at = va * low.den - a * low.num;
		int64_t high_at = a * high.num - va * high.den;
		for (; j <= stop; j++) {
			const int64_t lj = level[j], pj = start[j];
			const int64_t over_low = lj * low.den - pj * low.num - low_at;
			bool narrower = false;
			if (over_low >= 0) {
				const int64_t num = lj - va, den = pj - a;
				const int64_t under_high = pj * high.num - lj * high.den -
				    high_at;
				if (under_high >= 0 && (over_low > 0 ||
				    edge_holds(va, low, true, &low_holds)) &&
				    (under_high > 0 ||
				    edge_holds(va, high, false, &high_holds))) {
					// Only the farthest that surely holds is kept.
					if (surely_holds(over_low, under_high, den,
					    level[j]))
						holds_surely = j;
					else
						allowed[count++ % allowed_kept] = {j,
						    (uint32_t)low.num, (uint32_t)low.den,
						    (uint32_t)high.num, (uint32_t)high.den};
					stop_at = 17 * j - 16 * i + scan_slack;
					if (stop_at < stop)
						stop = stop_at;
				}
				if (over_low > 0) {
					low = {num, den};
					low_at = va * low.den - a * low.num;
					low_holds = unknown;
					narrower = true;
				}
			}
			// Run j between the vertices: low above rose with its start.
			const int64_t qj = start[j + 1] - 1;
			if ((lj + 1) * high.den - qj * high.num + high_at < 0) {
				high = {lj + 1 - va, qj - a};
				high_at = a * high.num - va * high.den;
				high_holds = unknown;
				narrower = true;
			}
			if (!narrower)
				continue;
			// A closed window, or one slope only where the front end's
			// sum stays in va's binade and so is straight: its slope
			// would have to reach low and stay below high.
			const int64_t width = high.num * low.den - low.num * high.den;
			if (width < 0 || (width == 0 && lj + 1 < binade_top)) {
				j++;
				goto scanned;
			}
		}
		give_up = stop_at;
	}
scanned:

	miss missed[misses_kept];
	int followed = 0;
	int64_t runs_left = 2 * (int64_t)(j - i) + 64;
	const int first = count > allowed_kept ? count - allowed_kept : 0;
	for (int k = count - 1; k >= first; k--) {
		const allowed_chord &chord = allowed[k % allowed_kept];
		if (chord.run < holds_surely)
			break;
		if (chord_holds(c, *r, a, va, i, chord, missed, &followed,
		    &runs_left))
			return chord.run;
	}
	if (holds_surely >= 0)
		return holds_surely;
	return rest > 0 ? -1 : i + 1;
}

int
digits(int64_t n)
{
	int d = 1;
	for (int64_t ten = 10; n >= ten && d < 10; ten *= 10)
		d++;
	return d;
}

// The entries so far and the length of their line, which is measured as
// it grows so that fitting stops once the line is too long.
struct fitted_line {
	entry_list *t;
	size_t length;
};

bool
add_entry(fitted_line *line, int64_t index, int64_t value)
{
	entry_list *t = line->t;
	const size_t length = 2 + (size_t)digits(index) + (size_t)digits(value) +
	    (t->count > 0 ? 1 : 0);
	assert(t->count == 0 || index > t->entry[t->count - 1].index);
	assert(value >= 0 && value <= INT32_MAX && index <= INT32_MAX);
	if (t->count == entry_list_capacity ||
	    line->length + length > max_line_length)
		return false;
	t->entry[t->count++] = {(int32_t)index, (int32_t)value};
	line->length += length;
	return true;
}

curve
curve_of(const curve_params &p)
{
	curve c;
	c.range = (int64_t)p.highlight - p.shadow;
	c.maxout = p.maxout;
	c.gamma = p.gamma;
	// As the sampler takes it.
	c.e = (double)((extended)1 / (extended)p.gamma);
	c.straight = p.gamma == 1;
	// f'(x) = 1 at x = range * (1 / f'(range))^(1 / (e - 1)).
	const double slope_at_top = (double)p.maxout * c.e / (double)c.range;
	double from = INFINITY, below = INFINITY;
	if (p.maxout == 0) {
		// Flat: no run to find.
	} else if (c.e == 1) {
		if (slope_at_top >= 1)
			from = 0;
	} else {
		double one = c.range * pow(1 / slope_at_top, 1 / (c.e - 1));
		if (!(one >= 0))
			one = c.e < 1 ? INFINITY : 0;
		from = c.e < 1 ? 0 : one;
		below = c.e < 1 ? one : INFINITY;
	}
	// In whole indices: which side of the point a run starts on only
	// decides how it is found.
	c.steep_from = from < 0x1p40 ? (int64_t)from + 1 : (int64_t)1 << 40;
	c.steep_below = below < 0x1p40 ? (int64_t)below + 1 : (int64_t)1 << 40;
	return c;
}

}  // namespace

int64_t
fit_levels(const curve_params &p)
{
	const int64_t range = (int64_t)p.highlight - p.shadow;
	return (p.maxout < range ? p.maxout : range) + 1;
}

fit_outcome
fit_gamma_table(const curve_params &p, entry_list *t)
{
	if (fit_levels(p) > fit_max_levels)
		return fit_outcome::too_many_levels;

	fitted_line line = {t, 0};
	t->count = 0;
	if (!add_entry(&line, 0, 0) ||
	    (p.shadow > 0 && !add_entry(&line, p.shadow, 0)))
		return fit_outcome::too_long;

	const curve c = curve_of(p);
	runs *r = &curve_runs;
	start_runs(c, r);
	if (p.maxout > 0) {
		int64_t a = 0;
		int32_t va = 0;
		int i = 0;
		// The runs the chords took of late, on average.
		int64_t taken = scan_limit;
		for (;;) {
			have_run(c, r, i + 1);
			if (i + 1 == r->count && r->complete)
				break;  // on maxout: flat to highlight
			const int64_t limit = scan_slack + scan_reach * taken;
			const int j = next_vertex_run(c, r, a, va, i,
			    limit < scan_limit ? (int)limit : scan_limit);
			taken = (3 * taken + (j < 0 ? 0 : j - i)) / 4;
			if (j < 0) {
				a = run_end(c, *r, i);
			} else {
				a = r->start[j];
				va = r->level[j];
				i = j;
			}
			if (a == c.range)
				break;
			if (!add_entry(&line, p.shadow + a, va))
				return fit_outcome::too_long;
		}
	}
	if (!add_entry(&line, p.highlight, p.maxout) ||
	    (p.maxin > p.highlight && !add_entry(&line, p.maxin, p.maxout)))
		return fit_outcome::too_long;
	return fit_outcome::fitted;
}
