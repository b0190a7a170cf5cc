#include <stdint.h>

#include "fit.h"
#include "levels.h"
#include "measure.h"
#include "reader.h"

// The table against the rounded curve, piece by piece, and within a piece
// line by line: a stretch of the fill where its additions are alike, so
// that its value is a whole number of units plus so many per index,
// truncated (a constant piece is one such line). Within a line, run by
// run of the curve's levels: the line moves one way, so at one level the
// indices short of it come first, then those at it, then those past it,
// and the difference is largest at an end. Each is found by a division,
// and the cost goes by pieces, lines and levels, not by indices.

// Static: two arrays of 2^21 + 1 integers, touched only as far as the
// curve's levels go.
static runs curve_runs;

namespace {

struct walk {
	const curve_params *p;
	const curve *c;
	runs *r;
	int j;        // the run the last stretch met
	int64_t end;  // and its last index
	piece_reader chords;
	table_measure m;
};

}  // namespace

// The last index of run j in the table's indices: run 0 takes in every
// index up to shadow, the last every index from highlight on.
static int64_t
run_last(walk *w, int j)
{
	if (!have_run(*w->c, w->r, j + 1))
		return w->p->maxin;
	return (int64_t)w->p->shadow + w->r->start[j + 1] - 1;
}

static void
consider(table_measure *m, int64_t difference, int64_t at)
{
	if (difference < 0)
		difference = -difference;
	if (difference > m->largest) {
		m->largest = difference;
		m->at = at;
	}
}

// The line's value after k additions, before its sign: truncated toward
// zero.
static int64_t
line_value(const fill_line &l, int64_t k)
{
	const int64_t t = l.c0 + (int64_t)(l.each * (uint64_t)k);
	return t >= 0 ? t >> l.shift : -((-t) >> l.shift);
}

// The first k at which the line's value, before its sign, is at least
// u; INT64_MAX where it is not within the line's binade.
static inline int64_t
line_reaches(const fill_line &l, int64_t u)
{
	if (line_value(l, 0) >= u)
		return 0;
	const int64_t top = (int64_t)(((uint64_t)1 << 53) >> l.shift);
	if (l.each == 0 || (l.c0 < 0 && u > 0) || (l.c0 >= 0 && u > top))
		return INT64_MAX;
	const int64_t each = (int64_t)l.each;
	if (l.c0 >= 0)  // t >= u * 2^shift
		return ((u << l.shift) - l.c0 + each - 1) / each;
	// Below 0, trunc(t / 2^shift) >= u where t > (u - 1) * 2^shift; u
	// lies above the line's least value, so within 2^53.
	return (((u - 1) * ((int64_t)1 << l.shift)) - l.c0) / each + 1;
}

// Indices a..b at one level, on the line whose k = 0 is index base.
static void
measure_stretch(walk *w, const fill_line &l, int64_t base, int64_t a,
    int64_t b, int64_t level)
{
	table_measure *m = &w->m;
	const int64_t u = l.sign * level;
	const int64_t ka = a - base, kb = b - base;
	const int64_t ua = line_value(l, ka), ub = line_value(l, kb);
	if (ua != u)
		consider(m, ua - u, a);
	if (ua == u && ub == u)
		return;
	int64_t equal = 0;
	if (ua <= u && ub >= u) {
		const int64_t reach = ua == u ? ka : line_reaches(l, u);
		const int64_t past = ub == u ? kb + 1 : line_reaches(l, u + 1);
		equal = past - reach;
	}
	m->differing += b - a + 1 - equal;
	// Where the value moves away from the level toward b, it is farthest
	// first where it reaches its value at b.
	if (ub - u > m->largest)
		consider(m, ub - u, base + line_reaches(l, ub));
}

// Indices a..e of one line, level by level.
static void
measure_line(walk *w, const fill_line &l, int64_t base, int64_t a,
    int64_t e)
{
	while (a <= e) {
		while (w->end < a)
			w->end = run_last(w, ++w->j);
		const int64_t b = w->end < e ? w->end : e;
		measure_stretch(w, l, base, a, b, w->r->level[w->j]);
		a = b + 1;
	}
}

static void
measure_piece(walk *w, const table_piece &piece)
{
	if (!piece.chord) {
		const fill_line l = {piece.from_value, 0, 0, 1, 0, INT64_MAX};
		measure_line(w, l, piece.first, piece.first, piece.last);
		return;
	}
	const int64_t from = piece.from_index;
	for (int64_t a = piece.first; a <= piece.last;) {
		const fill_line l = fill_straight(chord_fill_at(&w->chords, piece,
		    a));
		const int64_t base = from + l.step;
		const int64_t e = l.count >= piece.last - base ? piece.last
		    : base + l.count;
		measure_line(w, l, base, a, e);
		a = e + 1;
	}
}

table_measure
measure_table(const curve_params &p, const front_table &t)
{
	table_measure m = {false, (int64_t)p.maxin + 1, 0, 0, 0};
	if (fit_levels(p) > fit_max_levels)
		return m;
	const curve c = curve_of(p);
	start_runs(c, &curve_runs);
	walk w = {&p, &c, &curve_runs, 0, 0, {}, m};
	w.end = run_last(&w, 0);
	w.m.measured = true;
	for (int i = 0; i < t.count; i++)
		measure_piece(&w, t.piece[i]);
	return w.m;
}
