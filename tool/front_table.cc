#include <assert.h>
#include <stdint.h>
#include <string.h>

#include "front_table.h"
#include "reader.h"

// The writes of a line in the order the front end makes them. Where they
// overlap, the last wins: they are laid down from the last back, each
// taking the stretches between cut points that no later one took.

enum {
	max_writes = 2 * line_capacity,
	max_cuts = 2 * max_writes + 2,
};

// Static: a line may hold 65536 entries.
static table_piece write_of[max_writes];
static uint32_t cut[max_cuts];
static uint32_t sorted[max_cuts];
static int32_t owner[max_cuts];
static int32_t next_free[max_cuts];

static int
list_writes(const line_entries &l)
{
	int count = 0;
	for (int i = 0; i < l.count; i++) {
		const line_entry &e = l.entry[i];
		// In 64 bits: the previous index may be INT32_MAX.
		if (i > 0 && e.filled &&
		    (int64_t)e.index > (int64_t)l.entry[i - 1].index + 1) {
			const line_entry &p = l.entry[i - 1];
			write_of[count++] = {p.index + 1, e.index - 1, true, p.index,
			    p.value, e.index, e.value};
		}
		write_of[count++] = {e.index, e.index, false, e.index, e.value,
		    e.index, e.value};
	}
	return count;
}

// Least significant digit first, 11 bits at a time: three passes over
// keys below 2^32, without a comparison.
static void
sort_cuts(int count)
{
	static int position[1 << 11];
	uint32_t *from = cut, *to = sorted;
	for (int shift = 0; shift < 32; shift += 11) {
		memset(position, 0, sizeof position);
		for (int i = 0; i < count; i++)
			position[(from[i] >> shift) & 0x7ff]++;
		int sum = 0;
		for (int &p : position) {
			const int n = p;
			p = sum;
			sum += n;
		}
		for (int i = 0; i < count; i++)
			to[position[(from[i] >> shift) & 0x7ff]++] = from[i];
		uint32_t *t = from;
		from = to;
		to = t;
	}
	// Three passes leave the keys in sorted[].
}

static int
unique_cuts(int count)
{
	int n = 0;
	for (int i = 0; i < count; i++)
		if (n == 0 || sorted[i] != sorted[n - 1])
			sorted[n++] = sorted[i];
	return n;
}

// The stretch that starts at cut point x.
static int
stretch_at(int count, uint32_t x)
{
	int lo = 0, hi = count;
	while (hi - lo > 1) {
		const int mid = lo + (hi - lo) / 2;
		if (sorted[mid] <= x)
			lo = mid;
		else
			hi = mid;
	}
	return lo;
}

// The first stretch from s that no later write took.
static int
first_free(int s)
{
	while (next_free[s] != s) {
		next_free[s] = next_free[next_free[s]];
		s = next_free[s];
	}
	return s;
}

static void
lay_down(int writes, int cuts)
{
	for (int s = 0; s < cuts; s++) {
		owner[s] = -1;
		next_free[s] = s;
	}
	for (int w = writes - 1; w >= 0; w--) {
		const int end = stretch_at(cuts, (uint32_t)write_of[w].last + 1);
		for (int s = first_free(stretch_at(cuts, (uint32_t)write_of[w].first));
		    s < end; s = first_free(s + 1)) {
			owner[s] = w;
			next_free[s] = s + 1;
		}
	}
}

// The stretches in order, one piece for each run of one owner.
static void
collect(int cuts, front_table *out)
{
	out->count = 0;
	for (int s = 0; s + 1 < cuts;) {
		int e = s + 1;
		while (e + 1 < cuts && owner[e] == owner[s])
			e++;
		table_piece p = {0, 0, false, 0, 0, 0, 0};
		if (owner[s] >= 0)
			p = write_of[owner[s]];
		p.first = (int32_t)sorted[s];
		p.last = (int32_t)(sorted[e] - 1);
		out->piece[out->count++] = p;
		s = e;
	}
}

// Where each write lies past the one before, as in most lines, the
// pieces are the writes and the gaps between them.
static bool
in_order(int writes, int32_t maxin, front_table *out)
{
	for (int w = 1; w < writes; w++)
		if (write_of[w].first <= write_of[w - 1].last)
			return false;
	int64_t next = 0;
	out->count = 0;
	for (int w = 0; w < writes; w++) {
		if (write_of[w].first > next)
			out->piece[out->count++] = {(int32_t)next, write_of[w].first - 1,
			    false, 0, 0, 0, 0};
		out->piece[out->count++] = write_of[w];
		next = (int64_t)write_of[w].last + 1;
	}
	if (next <= maxin)
		out->piece[out->count++] = {(int32_t)next, maxin, false, 0, 0, 0, 0};
	return true;
}

void
table_of_line(const line_entries &l, int32_t maxin, front_table *out)
{
	const int writes = list_writes(l);
	if (in_order(writes, maxin, out))
		return;
	int count = 0;
	cut[count++] = 0;
	cut[count++] = (uint32_t)maxin + 1;
	for (int w = 0; w < writes; w++) {
		cut[count++] = (uint32_t)write_of[w].first;
		cut[count++] = (uint32_t)write_of[w].last + 1;
	}
	sort_cuts(count);
	const int cuts = unique_cuts(count);
	lay_down(writes, cuts);
	// No write passes maxin, so the last cut point is maxin + 1.
	collect(cuts, out);
}

void
entries_as_line(const entry_list &t, line_entries *out)
{
	for (int i = 0; i < t.count; i++)
		out->entry[i] = {t.entry[i].index, t.entry[i].value, i > 0};
	out->count = t.count;
}

int
front_piece_at(const front_table &t, int64_t index)
{
	int lo = 0, hi = t.count;
	while (hi - lo > 1) {
		const int mid = lo + (hi - lo) / 2;
		if (t.piece[mid].first <= index)
			lo = mid;
		else
			hi = mid;
	}
	assert(index >= t.piece[lo].first && index <= t.piece[lo].last);
	return lo;
}

static bool
same_chord(const table_piece &a, const table_piece &b)
{
	return a.from_index == b.from_index && a.to_index == b.to_index &&
	    a.from_value == b.from_value && a.to_value == b.to_value;
}

fill *
chord_fill_at(piece_reader *r, const table_piece &p, int64_t index)
{
	const int64_t step = index - p.from_index;
	if (!r->have || !same_chord(r->chord, p) || step < r->f.r.step) {
		start_fill(&r->f, p.from_value, p.to_value, (int64_t)p.to_index -
		    p.from_index);
		r->chord = p;
		r->have = true;
	}
	fill_value_at(&r->f, step);
	return &r->f;
}

int64_t
read_piece(piece_reader *r, const table_piece &p, int64_t index)
{
	if (!p.chord)
		return p.from_value;
	return fill_value_at(chord_fill_at(r, p, index), index - p.from_index);
}
