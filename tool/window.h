#ifndef TALVIK_WINDOW_H_
#define TALVIK_WINDOW_H_

#include <stdint.h>

#include "levels.h"

// The chords of the fit. A vertex (a, va) of the line sets the table at a
// to va; the next vertex lies at the start of a later run j, since a chord
// that rises reads a value below its end's just before it. Between the two
// the front end's value climbs and is truncated, so the chord keeps every
// run's level where its line lies at or above the level at the run's first
// index and below the next level at its last. Read as the exact line from
// (a, va), run m asks for a slope at least (level - va) / (start - a) and
// below (level + 1 - va) / (end - a): the slopes that pass every run so far
// form a window, and the chord to run j is allowed where its own slope
// lies in the window before run j.
//
// The front end's running sum strays from that line by its roundings
// (reader.h), which decides where the line meets an integer or the chord
// is long. So an allowed chord is judged again: at once where its line
// clears every edge and the chord is too short to stray that far; by its
// slope where its running sum stays in one binade, since it is then
// itself an exact line of slope d 2^e; else by following its running sum
// run by run.

// A vertex: its x (counted from shadow; below 0 in the flat part before
// shadow), its level, and the run that holds it.
struct vertex {
	int64_t at;
	int32_t level;
	int32_t run;
};

// A slope num / den, den >= 0 (1/0 is infinite).
struct fraction {
	int64_t num;
	int64_t den;
};

// A chord from the vertex to the start of run `run` that the window
// allows, with the window's edges then, and whether it surely holds.
struct allowed_chord {
	int32_t run;
	bool sure;
	fraction low, high;
};

// The allowed chords from v, in order of run, into out, which holds
// capacity, a power of two: the k-th found goes to out[k % capacity], so
// that the farthest capacity remain. Scans from run v.run + 1 until the
// window closes, the last run, or limit runs, and returns how many it
// found; the runs it passed go to *passed. Where sure_run is given, only
// the chords beyond the farthest that surely holds go to out, and that
// one's run to *sure_run, which is left alone where there is none. v must
// not lie in the last run.
int scan_window(const curve &c, runs *r, const vertex &v, int limit,
    int *sure_run, allowed_chord *out, int capacity, int *passed);

// What the judgements from one vertex have learnt, so that chords of the
// same slope, which share their running sum, are not followed again (the
// last misses_kept misses), and a bound on the runs followed.
constexpr int misses_kept = 4;

struct chord_memory {
	struct known {
		fraction slope;
		int64_t at;   // the first index past v where the sum missed
	};
	known missed[misses_kept];
	int misses;
	int64_t runs_left;
	// The last chord asked whether its sum is straight, and the answer.
	fraction asked;
	bool straight;
	uint64_t d;
	int e;
};

void start_chord_memory(chord_memory *m, int64_t runs_left);

// Whether the front end reads the allowed chord k from v as the rounded
// curve at every index between. Errs only toward false, when the runs it
// may follow are spent.
bool chord_holds(const curve &c, const runs &r, const vertex &v,
    const allowed_chord &k, chord_memory *m);

// The other way round, for an exact search: the cheapest departure of a
// chord to the start of run j that the front end reads exactly, by cost,
// the entries of the best line up to each earlier run's start. A departure
// lies at a run's start, or inside the run (where a flat chord from its
// start leads, an entry more). Scans back from run j - 1 while the window
// of slopes through (start[j], level[j]) whose exact line keeps the levels
// of the runs passed stays open, and, in each run where a departure
// would cost less than the best so far, tries the run's start and else the
// farthest index inside from which such a line leaves. Stops at run 0,
// whose first index is first_at (below 0 where the line's first entry lies
// before shadow), or when *budget runs are passed, counting them down (a
// run tried, or followed in a chord's running sum, counts four).
// The departure from the end of run j - 1, one index before, always holds.
// *entries becomes the entries of the line up to run j's start.
struct departure {
	int64_t at;
	int32_t run;
	// Whether the exact line meets a run's start at its level (the sum must
	// not fall short there), or the next level at a run's end (it must
	// stay short); else it clears every edge.
	bool on_start, on_end;
	bool sure;  // clears every edge and too short to stray
};

departure cheapest_departure(const curve &c, const runs &r, int j,
    int64_t first_at, const int32_t *cost, int64_t *budget,
    int32_t *entries);

#endif
