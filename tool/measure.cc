#include <stdint.h>

#include "fit.h"
#include "levels.h"
#include "measure.h"
#include "reader.h"

// The table against the rounded curve, piece by piece and, within a
// piece, run by run of the curve's levels. Where one chord's fill meets
// one level, the fill moves one way only (each addition of one slope
// moves the running sum the same way), so the difference is largest at
// one end of the stretch, and the indices where the fill equals the level
// lie together: two searches for the first index past a value find them.
// The cost goes by pieces and levels, not by indices.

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
	table_measure m;
};

// One piece as the measure reads it: a fill advanced in order of index.
struct reading {
	const table_piece *piece;
	fill f;
	int direction;  // +1 rising or flat, -1 falling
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

static int64_t
value_at(reading *g, int64_t index)
{
	if (!g->piece->chord)
		return g->piece->from_value;
	return fill_value_at(&g->f, index - g->piece->from_index);
}

// The piece's fill afresh at index: the stretches where the table is the
// level, the common case, are measured without keeping a copy.
static fill
fill_at(const table_piece &piece, int64_t index)
{
	fill f;
	start_fill(&f, piece.from_value, piece.to_value,
	    (int64_t)piece.to_index - piece.from_index);
	fill_value_at(&f, index - piece.from_index);
	return f;
}

// A stretch of a chord from a to b where the fill is not the level
// throughout: where it reaches the largest difference first, and at how
// many indices it equals the level.
static void
measure_strays(walk *w, const reading &g, int64_t a, int64_t b, int64_t fa,
    int64_t fb, int64_t level)
{
	table_measure *m = &w->m;
	const table_piece &piece = *g.piece;
	const int64_t from = piece.from_index, limit = b - from;
	const int64_t db = fb - level < 0 ? level - fb : fb - level;
	if (db > m->largest) {
		// The fill moves one way, so the difference grows toward b.
		fill f = fill_at(piece, a);
		consider(m, db, from + fill_first_beyond(&f, fb - g.direction,
		    limit));
	}
	int64_t equal = 0;
	if ((fa - level) * g.direction <= 0 && (fb - level) * g.direction >= 0) {
		fill f = fill_at(piece, a);
		const int64_t first = fill_first_beyond(&f, level - g.direction,
		    limit);
		equal = fill_first_beyond(&f, level, limit) - first;
	}
	m->differing += b - a + 1 - equal;
}

// The stretch a..b of one piece at one level.
static void
measure_stretch(walk *w, reading *g, int64_t a, int64_t b, int64_t level)
{
	const int64_t fa = value_at(g, a);
	if (fa != level)
		consider(&w->m, fa - level, a);
	const int64_t fb = b == a ? fa : value_at(g, b);
	if (fa == level && fb == level)
		return;
	if (fa == fb)
		w->m.differing += b - a + 1;
	else
		measure_strays(w, *g, a, b, fa, fb, level);
}

static void
measure_piece(walk *w, const table_piece &piece)
{
	reading g = {&piece, {}, 1};
	if (piece.chord) {
		start_fill(&g.f, piece.from_value, piece.to_value,
		    (int64_t)piece.to_index - piece.from_index);
		g.direction = g.f.negate ? -1 : 1;
	}
	for (int64_t a = piece.first; a <= piece.last;) {
		while (w->end < a)
			w->end = run_last(w, ++w->j);
		const int64_t b = w->end < piece.last ? w->end : piece.last;
		measure_stretch(w, &g, a, b, w->r->level[w->j]);
		a = b + 1;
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
	walk w = {&p, &c, &curve_runs, 0, 0, m};
	w.end = run_last(&w, 0);
	w.m.measured = true;
	for (int i = 0; i < t.count; i++)
		measure_piece(&w, t.piece[i]);
	return w.m;
}
