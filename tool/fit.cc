#include <assert.h>
#include <stdint.h>

#include "fit.h"
#include "window.h"

// The choice of vertices. Every vertex carries the rounded curve at its
// index, and a chord that rises ends at a run's start (window.h), so a
// line is a path over the runs' starts: from index 0, each chord to a
// later run's start, until the last run's (maxout), and on to maxin. A
// vertex may also sit inside a run, where a flat chord from the run's
// start leads; it costs an entry and lets the next chord start later.
//
// Two searches:
// - exact, where the curve bends up or is straight (gamma at most 1) over
//   at most exact_max_levels levels: for each run's start in turn, the
//   cheapest departure whose chord the front end reads exactly
//   (cheapest_departure), from the starts before and the farthest points
//   inside their runs. A shortest path over those vertices; it costs the
//   runs times the runs a chord's window spans.
// - greedy: from each vertex, the farthest run start whose chord holds
//   (scan_window), else the end of its run. Where the curve bends down
//   (gamma above 1) the farthest reach grows with the vertex's index, and
//   this comes within a few entries of the fewest; it costs about the runs
//   the chords span, once. It also finishes a line where the exact search
//   spends its budget.

namespace {

// No scanner has more levels than 16 bits give.
constexpr int exact_max_levels = 65537;

// The runs the exact search may pass in all its scans, 15 to 45
// instructions each, a run tried or followed in a chord's running sum
// counting four: about 330 million instructions at most, and with the
// rest of the line within 400 million as measured (bench/run.sh). Straight
// curves of many levels spend it, their windows staying open far; from
// nearly_straight to gamma 1 the line is then finished back from its last
// run (finish_backward), which such a curve's long chords favour, else by
// the greedy search.
constexpr int64_t exact_budget = (int64_t)7 << 20;
constexpr double nearly_straight = 0.999;

// A greedy scan goes at most scan_reach times as far as the chords before
// took on average, and scan_slack runs more; scan_reach_near where the
// curve bends up or is nearly straight over many levels (gamma at most 1,
// or above 2^20 levels), whose window stays open far beyond the chords
// that hold. All its scans pass at most greedy_budget runs, 25 to 50
// instructions each; beyond, each goes scan_slack runs at most.
constexpr int64_t scan_slack = 256;
constexpr int64_t scan_reach = 8;
constexpr int64_t scan_reach_near = 1;
constexpr int64_t greedy_budget = (int64_t)1 << 21;

static runs curve_runs;

// The exact search's state, per run: the entries of the best line to the
// run's start, and the departure of its last chord.
static int32_t cost[exact_max_levels];
static departure came_from[exact_max_levels];

// The greedy's chords, the farthest kept: more than the window allows
// beyond the farthest sure chord but on the longest scans; a power of two.
constexpr int allowed_kept = 4096;
static allowed_chord allowed[allowed_kept];

int
digits(int64_t n)
{
	int d = 1;
	for (int64_t ten = 10; n >= ten && d < 10; ten *= 10)
		d++;
	return d;
}

// Lines of this many entries or fewer are never too long: a line's length
// is counted only beyond, every so many entries.
constexpr int always_fits = max_line_length / entry_max_chars;
constexpr int count_every = 1024;

// Whether the entries' line is too long.
bool
too_long(const entry_list &t)
{
	if (t.count <= always_fits)
		return false;
	int64_t length = t.count - 1;  // the '-' between
	for (int n = 0; n < t.count; n++)
		length += 2 + digits(t.entry[n].index) + digits(t.entry[n].value);
	return length > max_line_length;
}

bool
add_entry(entry_list *t, int64_t x, int64_t value, const curve_params &p)
{
	const int64_t index = p.shadow + x;
	assert(t->count == 0 || index > t->entry[t->count - 1].index);
	if (t->count == entry_list_capacity)
		return false;
	t->entry[t->count++] = {(int32_t)index, (int32_t)value};
	return t->count % count_every != 0 || !too_long(*t);
}

// The last entry, at maxin, where the last vertex lies before it.
fit_outcome
end_line(entry_list *t, const curve_params &p)
{
	const table_entry &last = t->entry[t->count - 1];
	if ((last.index < p.maxin && !add_entry(t, p.maxin - p.shadow,
	    last.value, p)) || too_long(*t))
		return fit_outcome::too_long;
	return fit_outcome::fitted;
}

// Where the exact search has spent its budget at run j on a curve that is
// straight or nearly (gamma from nearly_straight to 1), whose windows stay
// open far: from the last run back, the cheapest departure where a chord
// reaches the runs searched, else the farthest back, until one does. Returns the last run, or j where it
// spends its own budget first (the greedy search then goes on from j).
int
finish_backward(const curve &c, runs *r, int j, int64_t first_at)
{
	int last = j;
	while (have_run(c, r, last + 1))
		last++;
	// Beyond the runs searched, a departure further back costs less.
	for (int m = j + 1; m <= last; m++)
		cost[m] = INT32_MAX / 2 + m;
	int64_t budget = greedy_budget;
	for (int k = last; k > j; k = came_from[k].run) {
		int32_t entries;
		came_from[k] = cheapest_departure(c, *r, k, first_at, cost, &budget,
		    &entries);
		if (budget <= 0)
			return j;
	}
	return last;
}

// The exact search, run by run until the last or until the budget is
// spent (then finish_backward), and the line to the last run, which it
// returns.
int
fit_exactly(const curve &c, runs *r, const curve_params &p, entry_list *t)
{
	int64_t budget = exact_budget;
	int j = 0;
	cost[0] = 1;
	came_from[0] = {-(int64_t)p.shadow, -1, false, false, true};
	while (budget > 0 && have_run(c, r, j + 1)) {
		j++;
		came_from[j] = cheapest_departure(c, *r, j, came_from[0].at, cost,
		    &budget, &cost[j]);
	}
	if (c.gamma >= nearly_straight && have_run(c, r, j + 1))
		j = finish_backward(c, r, j, came_from[0].at);

	// Back from run j's start, each chord's end and its departure.
	int count = 0;
	for (int k = j; k > 0; k = came_from[k].run) {
		const departure &d = came_from[k];
		count += 1 + (d.at != (d.run > 0 ? r->start[d.run] : came_from[0].at));
	}
	if (++count > entry_list_capacity)
		return -1;
	t->count = count;
	for (int k = j;;) {
		t->entry[--count] = {(int32_t)(p.shadow + (k > 0 ? r->start[k] :
		    came_from[0].at)), r->level[k]};
		if (k == 0)
			break;
		const departure &d = came_from[k];
		const int64_t start = d.run > 0 ? r->start[d.run] : came_from[0].at;
		if (d.at != start)
			t->entry[--count] = {(int32_t)(p.shadow + d.at),
			    r->level[d.run]};
		k = d.run;
	}
	assert(count == 0);
	return too_long(*t) ? -1 : j;
}

// The greedy search on from v, the line's last vertex so far. Where the
// curve is nearly straight over many levels, the window stays open far
// beyond the chords that hold; a scan goes at most scan_reach times as
// far as the chords before took on average, and scan_slack runs more.
bool
fit_greedily(const curve &c, runs *r, const curve_params &p, vertex v,
    entry_list *t)
{
	const int64_t reach = p.gamma > 1 && fit_levels(p) <= (int64_t)1 << 20 ?
	    scan_reach : scan_reach_near;
	// Runs per chord, of late; after the exact search (a straight curve of
	// many levels), the first scan may take a quarter of the budget, which
	// its one long chord needs.
	int64_t taken = v.run > 0 ? greedy_budget / 4 / reach : scan_slack;
	int64_t budget = greedy_budget;
	while (have_run(c, r, v.run + 1)) {
		int sure = -1;
		int64_t limit = scan_slack + reach * taken;
		if (limit > budget)
			limit = budget > scan_slack ? budget : scan_slack;
		int passed;
		const int found_count = scan_window(c, r, v, limit < fit_max_levels ?
		    (int)limit : (int)fit_max_levels, &sure, allowed, allowed_kept,
		    &passed);
		budget -= passed;
		const int least = found_count > allowed_kept ?
		    found_count - allowed_kept : 0;
		chord_memory memory;
		start_chord_memory(&memory, 64 + (int64_t)(found_count > 0 ?
		    allowed[(found_count - 1) & (allowed_kept - 1)].run - v.run : 0));
		int next = sure;
		// Those beyond the farthest that surely holds, the farthest first.
		for (int a = found_count - 1; a >= least; a--) {
			const allowed_chord &chord = allowed[a & (allowed_kept - 1)];
			if (chord_holds(c, *r, v, chord, &memory)) {
				next = chord.run;
				break;
			}
		}
		taken = (3 * taken + (next >= 0 ? next - v.run : 0)) / 4;
		if (next >= 0)
			v = {r->start[next], r->level[next], next};
		else
			v.at = run_end(c, *r, v.run);  // flat to the run's end
		if (!add_entry(t, v.at, v.level, p))
			return false;
	}
	return true;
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

	const curve c = curve_of(p);
	runs *r = &curve_runs;
	t->count = 0;
	start_runs(c, r);
	vertex v = {-(int64_t)p.shadow, 0, 0};
	if (p.gamma <= 1 && fit_levels(p) <= exact_max_levels) {
		const int j = fit_exactly(c, r, p, t);
		if (j < 0)
			return fit_outcome::too_long;
		v = {r->start[j], r->level[j], j};
	} else {
		add_entry(t, v.at, 0, p);
	}
	if (!fit_greedily(c, r, p, v, t))
		return fit_outcome::too_long;
	return end_line(t, p);
}
