#include <assert.h>
#include <math.h>
#include <stdint.h>

#include "extended.h"
#include "fit.h"
#include "gamma_table.h"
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
// later run's start is allowed when its own slope lies in the window. The
// front end's running sum strays from the exact line by its roundings,
// most where the line passes exactly through an integer, so a chord the
// window allows is taken only once its running sum has been followed
// exactly (reader.h) over every run it crosses.

namespace {

struct curve {
	int64_t range;
	int32_t maxout;
	double gamma;
	double e;
	bool straight;  // gamma 1
	// From here on, per index rather than per level: where f rises by a
	// level or more per index. f' falls for gamma > 1 and rises below.
	double steep_from;
	double steep_below;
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
start_of_level(const curve &c, int32_t level)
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
	if (!(x < (double)c.range))
		return c.range;
	const int64_t below = (int64_t)x;  // x >= 0
	const int64_t start = below + ((double)below < x);
	return start < 1 ? 1 : start;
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
};

static runs curve_runs;

void
start_runs(runs *r)
{
	r->start[0] = 0;
	r->level[0] = 0;
	r->count = 1;
	r->complete = false;
	r->next_start = -1;
}

// Finds the run after the last one found.
void
find_next_run(const curve &c, runs *r)
{
	const int64_t p = r->start[r->count - 1];
	const int32_t level = r->level[r->count - 1];
	assert(!r->complete && level < c.maxout);
	int64_t start;
	int32_t next;

	if (steep_at(c, p + 1)) {
		// Index by index: each costs one evaluation, and here nearly
		// each starts a run.
		r->next_start = -1;
		start = p + 1;
		while ((next = level_at(c, start)) <= level)
			start++;
	} else {
		if (r->next_start < 0) {
			r->next_level = level + 1;
			r->next_start = (int32_t)start_of_level(c, level + 1);
		}
		start = r->next_start > p ? r->next_start : p + 1;
		next = r->next_level;
		// Levels whose start falls on this one or before it are passed
		// over: the run takes the highest.
		for (;;) {
			if (next == c.maxout) {
				r->next_start = -1;
				break;
			}
			const int64_t after = start_of_level(c, next + 1);
			if (after > start) {
				r->next_start = (int32_t)after;
				r->next_level = next + 1;
				break;
			}
			next++;
		}
	}
	assert(start > p && start <= c.range && next > level);
	assert(r->count <= fit_max_levels);
	r->start[r->count] = (int32_t)start;
	r->level[r->count] = next;
	r->count++;
	r->complete = next == c.maxout;
}

bool
have_run(const curve &c, runs *r, int j)
{
	while (j >= r->count && !r->complete)
		find_next_run(c, r);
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
// this many chords too long to be judged by their exact line alone are
// followed before the fit settles for the farthest short enough.
constexpr int scan_limit = 4096;
constexpr int chords_followed = 2;

// The chords the window allows from the current vertex, as run indices.
static int allowed[fit_max_levels + 1];

// Whether the running sum of a chord whose exact line keeps every level
// stays on the same side of every integer as the line, where the line
// does not meet one. The line then clears each edge by 1/length at least
// (its slope differs from each edge's by a fraction of denominator length
// times the edge's); the sum strays from it by less than
// length * (vb + 1) * 2^-52 (the slope's rounding and each addition's,
// relative 2^-53 of values below vb + 1), so it keeps the levels when
// length^2 (vb + 1) < 2^51.
bool
too_short_to_stray(int64_t length, int64_t vb)
{
	return (double)length * (double)length * ((double)vb + 1) < 0x1p51;
}

// One edge of the window, a slope num / den, and where a chord of that
// slope meets an integer: at each run that set the edge or met it again,
// the run's first index for the low edge (the chord must reach the level
// there), its last for the high one (it must stay below the next). The
// exact line is on the integer there, and only the running sum says on
// which side the front end's value falls. Chords of one slope share their
// running sum, so it is followed once along the edge, and only when a
// chord on the edge is asked about.
struct edge {
	int64_t num;
	int64_t den;
	bool low;
	bool holds;     // at the meetings followed so far
	bool started;
	running_sum sum;
	int64_t *step;  // the meetings: steps from the vertex, and levels
	int64_t *level;
	int met;
	int followed;
};

static int64_t low_steps[fit_max_levels + 1], low_levels[fit_max_levels + 1];
static int64_t high_steps[fit_max_levels + 1], high_levels[fit_max_levels + 1];

void
set_edge(edge *e, int64_t num, int64_t den)
{
	e->num = num;
	e->den = den;
	e->holds = true;
	e->started = false;
	e->met = 0;
	e->followed = 0;
}

void
meet_edge(edge *e, int64_t at, int64_t level)
{
	if (e->holds) {
		e->step[e->met] = at;
		e->level[e->met++] = level;
	}
}

__attribute__((noinline)) bool
follow_edge(edge *e, int32_t va)
{
	// A slope of a power of two's fraction, 2^-21 or coarser, adds up
	// without rounding below 2^32: the sum is the line, on its integers.
	if ((e->den & (e->den - 1)) == 0 && e->den <= (1 << 21)) {
		e->holds = e->low;
		return e->holds;
	}
	if (!e->started) {
		start_running_sum(&e->sum, va, va + e->num, e->den);
		e->started = true;
	}
	for (; e->followed < e->met && e->holds; e->followed++) {
		const int64_t v = running_floor_at(&e->sum, e->step[e->followed]);
		e->holds = e->low ? v >= e->level[e->followed]
		    : v < e->level[e->followed];
	}
	return e->holds;
}

inline bool
edge_holds(edge *e, int32_t va)
{
	return e->holds && (e->followed == e->met || follow_edge(e, va));
}

// The run at whose start the next vertex lies, from the vertex (a, va) in
// run i: the farthest whose chord keeps every run's level, else the next
// run's start when nothing of run i remains beyond a, else -1 for the end
// of run i (a flat chord, which always holds).
//
// A chord keeps the levels when its exact line does with room to spare,
// or meets an edge of the window where the running sum along that edge
// holds, and its length and values are too small for the sum to stray by
// that room; a longer chord is followed run by run.
int
next_vertex_run(const curve &c, runs *r, int64_t a, int32_t va, int i)
{
	// The window, [low, high]: low starts at 0, met nowhere; high at the
	// next level at run i's end, or infinite (1/0) where nothing remains
	// of run i.
	static edge low, high;
	const int64_t rest = run_end(c, *r, i) - a;
	low.low = true;
	low.step = low_steps;
	low.level = low_levels;
	set_edge(&low, 0, 1);
	high.low = false;
	high.step = high_steps;
	high.level = high_levels;
	set_edge(&high, 1, rest);
	if (rest > 0)
		meet_edge(&high, rest, va + 1);
	// The edges' slopes, kept apart for the loop.
	int64_t low_num = 0, low_den = 1, high_num = 1, high_den = rest;
	const int32_t *start = r->start, *level = r->level;
	int count = 0;
	int known = r->count;

	const int last_scanned = i + scan_limit;
	for (int j = i + 1; j <= last_scanned; j++) {
		if (j + 1 >= known) {
			have_run(c, r, j + 1);
			known = r->count;
			if (j >= known)
				break;
		}
		const int64_t num = level[j] - va, den = start[j] - a;
		const int64_t over_low = num * low_den - low_num * den;
		const int64_t under_high = high_num * den - num * high_den;
		if ((over_low | under_high) >= 0 &&
		    (over_low > 0 || edge_holds(&low, va)) &&
		    (under_high > 0 || edge_holds(&high, va)))
			allowed[count++] = j;
		if (j + 1 == known)
			break;  // the last run: nothing lies beyond its start
		// Run j between the vertices.
		if (over_low > 0) {
			low_num = num;
			low_den = den;
			set_edge(&low, num, den);
		}
		if (over_low >= 0)
			meet_edge(&low, den, level[j]);
		const int64_t end_num = num + 1, end_den = start[j + 1] - 1 - a;
		const int64_t to_end = end_num * high_den - high_num * end_den;
		if (to_end < 0) {
			high_num = end_num;
			high_den = end_den;
			set_edge(&high, end_num, end_den);
		}
		if (to_end <= 0)
			meet_edge(&high, end_den, level[j] + 1);
		const int64_t width = high_num * low_den - low_num * high_den;
		if (width < 0 || (width == 0 &&
		    !(edge_holds(&low, va) && edge_holds(&high, va))))
			break;
	}

	int followed = 0;
	for (int k = count - 1; k >= 0; k--) {
		const int j = allowed[k];
		if (too_short_to_stray(start[j] - a, level[j]))
			return j;
		if (followed < chords_followed &&
		    (followed++, first_miss(c, *r, a, va, i, j) == 0))
			return j;
	}
	return rest > 0 ? -1 : i + 1;
}

int
digits(int64_t n)
{
	int d = 1;
	while (n >= 10) {
		n /= 10;
		d++;
	}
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
	c.steep_from = INFINITY;
	c.steep_below = INFINITY;
	if (c.e == 1) {
		if (slope_at_top >= 1)
			c.steep_from = 0;
	} else {
		double one = c.range * pow(1 / slope_at_top, 1 / (c.e - 1));
		if (!(one >= 0))
			one = c.e < 1 ? INFINITY : 0;
		c.steep_from = c.e < 1 ? 0 : one;
		c.steep_below = c.e < 1 ? one : INFINITY;
	}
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
	start_runs(r);
	if (p.maxout > 0) {
		int64_t a = 0;
		int32_t va = 0;
		int i = 0;
		for (;;) {
			have_run(c, r, i + 1);
			if (i + 1 == r->count && r->complete)
				break;  // on maxout: flat to highlight
			const int j = next_vertex_run(c, r, a, va, i);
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
