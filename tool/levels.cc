#include <assert.h>
#include <math.h>
#include <stdint.h>

#include "extended.h"
#include "levels.h"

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
// f reaches level - 1/2, computed alike on every machine, and given in
// *where for the series. Its error is a few units in the last place of x,
// which decides the index only where x lies that close to a whole one.
static int64_t
start_and_place(const curve &c, int32_t level, double *where)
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
	*where = x;
	if (!(x < (double)c.range))
		return c.range;
	const int64_t below = (int64_t)x;  // x >= 0
	int64_t start = below + ((double)below < x);
	if (start < 1)
		start = 1;
	// Where x lies within its last bits of a whole index, the curve meets
	// a half level there, and only level_at says on which side of the
	// index the level starts, as the sampler rounds it.
	const double nearest = (double)(int64_t)(x + 0.5);
	if (fabs(x - nearest) <= 0x1p-40 * (nearest + 1)) {
		while (start > 1 && level_at(c, start - 1) >= level)
			start--;
		while (start < c.range && level_at(c, start) < level)
			start++;
	}
	return start;
}

int64_t
start_of_level(const curve &c, int32_t level)
{
	double x;
	return start_and_place(c, level, &x);
}

// Anchors closer to 0 than this are not worth a series: t grows fast.
constexpr double series_min_base = 32;

static double
pow5(double t)
{
	return t * t * t * t * t;
}

// The series' coefficients for the power p, once for the curve, and its
// reach: the rest below 2^-12 of the largest value it gives (it decides
// only where that leaves no doubt), and t small enough that the terms
// beyond the fifth add little to it.
void
shape_series(series *s, double p, double largest)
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
anchor_series(series *s, double base, double value)
{
	s->base = base;
	s->value = value;
	s->inverse = 1 / base;
	s->ready = s->inverse <= s->reach;
}


// The level at x, through the series where it decides.
static int32_t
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
	if ((double)x >= series_min_base)
		anchor_series(s, (double)x, (double)f);
	return (int32_t)(f + (extended)0.5);
}

// The first x at level or above, through the series where it decides.
static int64_t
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
	const int64_t start = start_and_place(c, level, &x_at);
	if (at >= series_min_base)
		anchor_series(s, at, x_at);
	return start;
}

static bool
steep_at(const curve &c, int64_t x)
{
	return x >= c.steep_from && x < c.steep_below;
}

void
start_runs(const curve &c, runs *r)
{
	r->start[0] = 0;
	r->level[0] = 0;
	r->count = 1;
	r->complete = false;
	r->next_start = -1;
	shape_series(&r->by_index, c.e, c.maxout);
	shape_series(&r->by_level, c.gamma, (double)c.range);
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

// Run j's last index; the next run must be found already, if there is one.
int64_t
run_end(const curve &c, const runs &r, int j)
{
	assert(j + 1 < r.count || r.complete);
	return j + 1 < r.count ? r.start[j + 1] - 1 : c.range;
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
		double one = (double)c.range * pow(1 / slope_at_top, 1 / (c.e - 1));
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

