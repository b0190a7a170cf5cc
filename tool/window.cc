#include <assert.h>
#include <math.h>
#include <stdint.h>

#include "reader.h"
#include "window.h"

// The longest chord whose running sum, where its exact line keeps every
// level with room to spare, stays on the same side of every integer as the
// line. The line then clears each edge by 1/length at least (its slope
// differs from each edge's by a fraction of denominator length times the
// edge's); the sum strays from it by less than length * (maxout + 1) *
// 2^-52 (the slope's rounding and each addition's, relative 2^-53 of
// values below maxout + 1), so it keeps the levels when length^2 (maxout +
// 1) < 2^51.
static int64_t
longest_sure(int32_t maxout)
{
	// Asked at every scan, of one curve: worked out once.
	static int32_t asked = -1;
	static int64_t longest;
	if (maxout != asked) {
		asked = maxout;
		longest = (int64_t)sqrt(0x1p51 / ((double)maxout + 1)) - 1;
	}
	return longest;
}

// a * b as a 128-bit value, in 32-bit halves: not every machine has a
// 128-bit type.
static void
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

// The sign of d * 2^e - f, for -64 < e < 0: d * den against num * 2^-e,
// in 128 bits.
static int
compare(uint64_t d, int e, fraction f)
{
	if (f.den == 0)
		return -1;
	uint64_t high, low;
	multiply(d, (uint64_t)f.den, &high, &low);
	const int shift = -e;
	const uint64_t num = (uint64_t)f.num;
	const uint64_t num_high = num >> (64 - shift);
	const uint64_t num_low = num << shift;
	if (high != num_high)
		return high < num_high ? -1 : 1;
	return low < num_low ? -1 : low > num_low;
}

// The sign of a - b.
static int
compare(fraction a, fraction b)
{
	// Below 2^32 each, so that the products fit.
	const int64_t left = a.num * b.den, right = b.num * a.den;
	return left < right ? -1 : left > right;
}

// Whether chords on an edge of the window keep the level where their
// exact line meets it, as far as a running sum from va that stays straight
// up to that index (edge.den additions, one more than the edge's own
// chord makes) tells: the low edge's sum must reach that integer (its
// slope d 2^e at or above the edge's), the high edge's stay below it. Chords of one slope share their
// sum, so it is asked once per edge; where the sum is not straight, each
// chord is judged later.
enum { unknown = -1 };

static bool
edge_holds(int64_t va, fraction edge, bool low, int *known)
{
	if (*known == unknown) {
		uint64_t d;
		int e;
		bool holds = true;
		if (edge.den > 0 &&
		    running_sum_is_straight(va, va + edge.num, edge.den, edge.den,
		    &d, &e) &&
		    e < 0 && e > -64) {
			const int sign = compare(d, e, edge);
			holds = low ? sign >= 0 : sign < 0;
		}
		*known = holds;
	}
	return *known == 1;
}

// A scan forward from the vertex (a, va): the window, its edges compared
// in the runs' own indices and levels ((L - va) ld - ln (p - a) is
// L ld - p ln - low_at, so that a step needs neither a nor va; each
// product lies below 2^62, levels up to 2^31 and lengths up to highlight,
// and the sums are taken modulo 2^64, where only the result need fit), and
// the chords it allows so far.
struct forward_scan {
	int64_t a, va;
	fraction low, high;
	uint64_t low_at, high_at;
	int low_holds, high_holds;
	// Where one slope is left and the sum stays in va's binade, and so is
	// an exact line, none is: it would have to reach low and stay below
	// high.
	int64_t binade_top;
	int64_t sure_length;
	const int32_t *start, *level;
	allowed_chord *out;
	int mask;
	int count;
	int *sure_run;  // where only the farthest sure chord is kept
};

static void
set_low(forward_scan *f, fraction low)
{
	f->low = low;
	f->low_at = (uint64_t)f->va * (uint64_t)low.den -
	    (uint64_t)f->a * (uint64_t)low.num;
	f->low_holds = unknown;
}

static void
set_high(forward_scan *f, fraction high)
{
	f->high = high;
	f->high_at = (uint64_t)f->a * (uint64_t)high.num -
	    (uint64_t)f->va * (uint64_t)high.den;
	f->high_holds = unknown;
}

// Keeps the chord to run j, which the window allows.
static inline void
keep_chord(forward_scan *f, int j, bool sure)
{
	if (sure && f->sure_run != nullptr) {
		f->count = 0;
		*f->sure_run = j;
		return;
	}
	allowed_chord *k = &f->out[f->count++ & f->mask];
	k->run = j;
	k->sure = sure;
	k->low = f->low;
	k->high = f->high;
}

// Run j against the window: keeps the chord to its start where the window
// allows it, then narrows the window by the run; whether the window is
// closed.
static inline bool
closed_by(forward_scan *f, int j, bool last)
{
	const uint64_t lj = (uint64_t)f->level[j], pj = (uint64_t)f->start[j];
	const int64_t over_low = (int64_t)(lj * (uint64_t)f->low.den -
	    pj * (uint64_t)f->low.num - f->low_at);
	const int64_t under_high = (int64_t)(pj * (uint64_t)f->high.num -
	    lj * (uint64_t)f->high.den - f->high_at);
	if (over_low >= 0 && under_high >= 0 &&
	    (over_low > 0 || edge_holds(f->va, f->low, true, &f->low_holds)) &&
	    (under_high > 0 || edge_holds(f->va, f->high, false,
	    &f->high_holds)))
		keep_chord(f, j, over_low > 0 && under_high > 0 &&
		    f->start[j] - f->a <= f->sure_length);
	if (last)
		return true;  // nothing lies beyond its start
	bool narrower = false;
	if (over_low > 0) {
		set_low(f, {f->level[j] - f->va, f->start[j] - f->a});
		narrower = true;
	}
	const uint64_t qj = (uint64_t)f->start[j + 1] - 1;
	if ((int64_t)((lj + 1) * (uint64_t)f->high.den -
	    qj * (uint64_t)f->high.num + f->high_at) < 0) {
		set_high(f, {f->level[j] + 1 - f->va, f->start[j + 1] - 1 - f->a});
		narrower = true;
	}
	if (!narrower)
		return false;
	const int64_t width = f->high.num * f->low.den - f->low.num *
	    f->high.den;
	return width < 0 || (width == 0 && f->level[j] + 1 < f->binade_top);
}

int
scan_window(const curve &c, runs *r, const vertex &v, int limit,
    int *sure_run, allowed_chord *out, int capacity, int *passed)
{
	forward_scan f;
	f.a = v.at;
	f.va = v.level;
	// The window of slopes whose exact line keeps the levels so far, taken
	// closed: [low, high]. high starts below the next level at the end of
	// v's run, infinite where nothing of it lies beyond v.
	have_run(c, r, v.run + 1);
	set_low(&f, {0, 1});
	set_high(&f, {1, run_end(c, *r, v.run) - v.at});
	f.binade_top = v.level > 0 ?
	    (int64_t)1 << (64 - __builtin_clzll((uint64_t)v.level)) : 0;
	f.sure_length = longest_sure(c.maxout);
	f.start = r->start;
	f.level = r->level;
	f.out = out;
	f.mask = capacity - 1;
	f.count = 0;
	f.sure_run = sure_run;
	assert((capacity & f.mask) == 0);

	const int stop = limit < fit_max_levels - v.run ? v.run + limit :
	    (int)fit_max_levels;
	// In stretches of runs whose next is known, then the last run alone.
	for (int j = v.run + 1;;) {
		const bool last = !have_run(c, r, j + 1);
		const int stretch_end = r->count - 1 < stop ? r->count - 1 : stop;
		for (; j < stretch_end; j++)
			if (closed_by(&f, j, false)) {
				*passed = j - v.run;
				return f.count;
			}
		if (last || j == stop) {
			closed_by(&f, j, last);
			*passed = j - v.run;
			return f.count;
		}
	}
}

void
start_chord_memory(chord_memory *m, int64_t runs_left)
{
	m->misses = 0;
	m->runs_left = runs_left;
	m->asked = {0, 0};
}

// Where the front end, reading the chord from v to the start of run j,
// first truncates its running sum to something else than a run's level:
// that index less v's, or 0 where it keeps every level between.
static int64_t
first_miss(const curve &c, const runs &r, const vertex &v, int j)
{
	const int64_t a = v.at;
	running_sum s;
	start_running_sum(&s, v.level, r.level[j], r.start[j] - a);
	const int64_t rest = run_end(c, r, v.run) - a;
	if (rest > 0) {
		const int64_t above = running_first_above(&s, v.level, rest);
		if (above <= rest)
			return above;
	}
	for (int m = v.run + 1; m < j; m++) {
		const int64_t first = r.start[m] - a, last = run_end(c, r, m) - a;
		if (running_floor_at(&s, first) < r.level[m])
			return first;
		const int64_t above = running_first_above(&s, r.level[m], last);
		if (above <= last)
			return above;
	}
	return 0;
}

bool
chord_holds(const curve &c, const runs &r, const vertex &v,
    const allowed_chord &k, chord_memory *m)
{
	if (k.sure)
		return true;
	const int32_t vb = r.level[k.run];
	const int64_t length = r.start[k.run] - v.at;
	const fraction slope = {vb - v.level, length};
	// Chords of one slope share their sum: straight over the shorter
	// where it is over the longer, and not over the longer where it is not
	// over the shorter. Chords that touch an edge of the window come in
	// rows of one slope, the farthest asked first.
	const int64_t asked_length = m->asked.den;
	if (asked_length == 0 || compare(m->asked, slope) != 0 ||
	    (m->straight ? length > asked_length : length < asked_length)) {
		m->asked = slope;
		m->straight = running_sum_is_straight(v.level, vb, length,
		    length - 1, &m->d, &m->e) && m->e < 0 && m->e > -64;
	}
	if (m->straight)
		return compare(m->d, m->e, k.low) >= 0 &&
		    compare(m->d, m->e, k.high) < 0;
	// A chord of a slope that missed before misses again where it reaches
	// past the miss.
	const int kept = m->misses < misses_kept ? m->misses : misses_kept;
	for (int n = 0; n < kept; n++)
		if (compare(m->missed[n].slope, slope) == 0)
			return length <= m->missed[n].at;
	const int64_t runs = k.run - v.run;
	if (runs > m->runs_left)
		return false;
	m->runs_left -= runs;
	const int64_t at = first_miss(c, r, v, k.run);
	if (at == 0)
		return true;
	m->missed[m->misses++ % misses_kept] = {slope, at};
	return false;
}

// Whether the front end reads the chord from d to the start of run j as
// the rounded curve at every index between: sure, or judged by its
// straight sum's slope against the edges it meets, or its running sum
// followed run by run.
static bool
departure_holds(const curve &c, const runs &r, const departure &d, int j,
    int64_t *budget)
{
	const int64_t length = r.start[j] - d.at;
	if (d.sure || length == 1)
		return true;
	const vertex v = {d.at, r.level[d.run], d.run};
	const fraction slope = {r.level[j] - v.level, length};
	uint64_t step;
	int e;
	// A straight sum is the exact line of its slope: on an edge, on the
	// right side of the line's own slope, and short enough to clear the
	// others as the line does.
	if (length <= longest_sure(c.maxout) &&
	    running_sum_is_straight(v.level, r.level[j], length, length - 1,
	    &step, &e) && e < 0 && e > -64) {
		const int sign = compare(step, e, slope);
		return (!d.on_start || sign >= 0) && (!d.on_end || sign < 0);
	}
	// Following the sum costs about four times a step of the scan.
	*budget -= 4 * (j - d.run);
	return first_miss(c, r, v, j) == 0;
}

// Departures that may miss, kept per backward scan: a scan meets a few
// cheaper than the best sure one at most runs, and where more, the
// dearest give way.
constexpr int back_kept = 32;

// The backward scan's state: the chord's end, the window [lo, hi] of
// slopes through it that keep the levels of the runs passed (a line on an
// edge meets an integer, where the front end's sum decides), and the
// cheapest departure that holds so far.
struct back_scan {
	const curve *c;
	const runs *r;
	int j;
	int64_t pj, lj;
	int64_t lo_num, lo_den, hi_num, hi_den;  // hi_den 0: no bound yet
	int64_t sure_length;
	departure best;   // the cheapest that surely holds
	int32_t entries;  // of the line up to best
	// Cheaper ones that may miss, in the order found: each cheaper than
	// the sure one, and mostly each than the one before.
	departure kept_departure[back_kept];
	int32_t entries_of[back_kept];
	int kept;
};

// From b the slope is rise / (pj - b), growing with b.
static departure
from(const back_scan &s, int m, int64_t rise, int64_t b)
{
	departure d = {b, m, rise * s.hi_den == s.hi_num * (s.pj - b),
	    rise * s.lo_den == s.lo_num * (s.pj - b), false};
	d.sure = !d.on_start && !d.on_end && s.pj - b <= s.sure_length;
	return d;
}

// Keeps d, of so many entries, to be judged once the scan ends; one that
// surely holds makes those that cost as much or more needless.
static void
take(back_scan *s, const departure &d, int32_t entries)
{
	if (d.sure) {
		while (s->kept > 0 && s->entries_of[s->kept - 1] >= entries)
			s->kept--;
		s->best = d;
		s->entries = entries;
		return;
	}
	int at = s->kept;
	if (at == back_kept) {
		// Full: in place of the dearest, where this one costs less.
		at = 0;
		for (int k = 1; k < back_kept; k++)
			if (s->entries_of[k] > s->entries_of[at])
				at = k;
		if (s->entries_of[at] <= entries)
			return;
	} else {
		s->kept++;
	}
	s->kept_departure[at] = d;
	s->entries_of[at] = entries;
}

// Keeps the departures from run m: its start, where its slope lies in the
// window; and unless that surely holds, where one more entry still costs
// less than the best sure one, the farthest b inside the run whose slope
// lies in the window, off its edges, or on one where none is off. Their
// chords are judged once the scan ends (judge_kept).
static void
try_run(back_scan *s, int m, int64_t pm, int64_t qm, int64_t rise,
    int32_t at_start)
{
	const int64_t length = s->pj - pm;
	const int64_t over_lo = rise * s->lo_den - s->lo_num * length;
	const int64_t under_hi = s->hi_num * length - rise * s->hi_den;
	if (over_lo >= 0 && under_hi >= 0) {
		const bool sure = over_lo > 0 && under_hi > 0 &&
		    length <= s->sure_length;
		take(s, {pm, m, under_hi == 0, over_lo == 0, sure}, at_start);
		if (sure)
			return;
	}
	if (qm == pm || at_start + 1 >= s->entries)
		return;
	int64_t last = qm;
	if (s->hi_den > 0) {
		const int64_t at_hi = s->pj - (rise * s->hi_den + s->hi_num - 1) /
		    s->hi_num;
		if (at_hi < last)
			last = at_hi;
	}
	int64_t first = pm + 1;
	if (s->lo_num > 0 && s->pj - rise * s->lo_den / s->lo_num > first)
		first = s->pj - rise * s->lo_den / s->lo_num;
	if (first > last)
		return;
	departure d = from(*s, m, rise, last);
	if (!d.sure && last - 1 >= first && from(*s, m, rise, last - 1).sure)
		d = from(*s, m, rise, last - 1);
	take(s, d, at_start + 1);
}

// Of the departures kept that may miss, the cheapest whose chord holds,
// judged from the cheapest, while the budget lasts; else the sure one.
static void
judge_kept(back_scan *s, int64_t *budget)
{
	for (;;) {
		int pick = -1;
		for (int k = 0; k < s->kept; k++)
			if (s->entries_of[k] < s->entries &&
			    (pick < 0 || s->entries_of[k] < s->entries_of[pick]))
				pick = k;
		if (pick < 0 || *budget <= 0)
			return;
		if (departure_holds(*s->c, *s->r, s->kept_departure[pick], s->j,
		    budget)) {
			s->best = s->kept_departure[pick];
			s->entries = s->entries_of[pick];
			return;
		}
		s->entries_of[pick] = INT32_MAX;
	}
}

departure
cheapest_departure(const curve &c, const runs &r, int j, int64_t first_at,
    const int32_t *cost, int64_t *budget, int32_t *entries)
{
	const int64_t pj = r.start[j], lj = r.level[j];
	const int32_t *start = r.start, *level = r.level;
	// Static, its lists too large for a small stack; they need no
	// clearing, and are not cleared, which would cost more than the scan.
	static back_scan s;
	s.c = &c;
	s.r = &r;
	s.j = j;
	s.pj = pj;
	s.lj = lj;
	s.sure_length = longest_sure(c.maxout);
	s.kept = 0;
	// One index before, from the end of run j - 1, a chord always holds.
	s.best = {pj - 1, j - 1, false, false, true};
	s.entries = cost[j - 1] + (pj - 1 != (j > 1 ? start[j - 1] : first_at));
	// The window in locals, where the compiler keeps it in registers; it
	// goes to the record only for the departures, which are few.
	int64_t lo_num = 0, lo_den = 1, hi_num = 1, hi_den = 0;
	int64_t tries = 0;
	// Run m, from pm, against the window; whether it closes it.
	auto closes = [&](int m, int64_t pm) {
		const int64_t qm = start[m + 1] - 1;
		const int64_t rise = lj - level[m];
		// Below the next level at the run's end: a slope of at least
		// (rise - 1) / (pj - qm).
		if ((rise - 1) * lo_den > lo_num * (pj - qm)) {
			lo_num = rise - 1;
			lo_den = pj - qm;
			if (lo_num * hi_den > hi_num * lo_den)
				return true;
		}
		if (cost[m] < s.entries) {
			s.lo_num = lo_num;
			s.lo_den = lo_den;
			s.hi_num = hi_num;
			s.hi_den = hi_den;
			try_run(&s, m, pm, qm, rise, cost[m]);
			tries++;
		}
		// At or above the level at the run's start.
		if (rise * hi_den >= hi_num * (pj - pm))
			return false;
		hi_num = rise;
		hi_den = pj - pm;
		return lo_num * hi_den > hi_num * lo_den;
	};
	const int stop = j - *budget > 0 ? (int)(j - *budget) : 0;
	int m = j - 1;
	while (m > 0 && m >= stop && !closes(m, start[m]))
		m--;
	if (m == 0 && stop == 0 && !closes(0, first_at))
		m--;
	// A run tried costs about four passed.
	*budget -= j - 1 - m + 4 * tries;
	judge_kept(&s, budget);
	*entries = s.entries + 1;
	return s.best;
}
