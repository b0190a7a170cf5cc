/*
 * Rebuilds the table the front end reads from a --fit line and measures it against the gamma curve
 * in long double. front_end_stretches parses the entries and emits, in index order, zeros before
 * the first entry and after the last, each entry's value, and the truncated running sums of
 * chord_stretches for each gap between entries. front_end_table, worst_distance and fit_line_fault
 * all take the table through those stretches.
 */
#include "fit_check.h"

#include <cmath>

#include "table_check.h"

namespace {

typedef long double real;

// With shadow 0, highlight 2, maxout 1000 and gamma 1, index 1 gives 500; below shadow it is 0,
// and from highlight on it is maxout.
real
curve_at(const curve_params &p, int64_t i)
{
	if (i <= p.shadow)
		return 0;
	if (i >= p.highlight)
		return p.maxout;
	return p.maxout * powl((real)(i - p.shadow) /
	    ((real)p.highlight - p.shadow), 1.0L / p.gamma);
}

// The frexp exponent, so x lies in [2^(e-1), 2^e): 3.0 gives 2.
int
binade(double x)
{
	int e;
	frexp(x, &e);
	return e;
}

// The front end's values between two entries, indices i0 + 1 .. i1 - 1,
// as stretches of one value.
template <typename Emit>
void
chord_stretches(int64_t i0, int64_t v0, int64_t i1, int64_t v1, Emit emit)
{
	const double slope = (double)(v1 - v0) / (double)(i1 - i0);
	double x = (double)v0;
	double last_step = -1;
	int64_t k = i0 + 1, first = k;
	// value -1 means no stretch is open, so the first index opens one instead of emitting.
	int64_t value = -1;

	while (k < i1) {
		const double next = x + slope;
		const double step = next - x;
		x = next;
		// Sums at or beyond 2^62 saturate to INT64_MAX rather than overflow the cast.
		const int64_t v = x < 0x1p62 ? (int64_t)x : INT64_MAX;
		if (v != value) {
			if (value >= 0)
				emit(first, k - 1, value);
			value = v;
			first = k;
		}
		// Where the same step has come twice within one binade, it
		// comes again until the sum nears the binade's top or the next
		// integer: jump there, two steps short, and go on singly.
		if (step == last_step && step > 0 && binade(x - step) == binade(x)) {
			const double top = ldexp(1.0, binade(x));
			// The lesser of the binade's top and the next integer above the stored value, where
			// the step's rounding or the truncated value can change.
			const double room = fmin(top, (double)value + 1) - x;
			// Stopping two steps short leaves the last steps before that edge to be taken singly.
			const double jump = floor(room / step) - 2;
			if (jump > 0) {
				// Capped so that k, after its own increment below, never passes i1 - 1.
				const int64_t n = (int64_t)fmin(jump, (double)(i1 - 1 - k));
				x += (double)n * step;
				k += n;
			}
		} else if (step == 0) {
			// The sum no longer moves.
			k = i1 - 1;
		}
		last_step = step;
		k++;
	}
	if (value >= 0)
		emit(first, i1 - 1, value);
}

}  // namespace

bool
front_end_stretches(std::string_view line, int64_t maxin,
    const std::function<void(int64_t, int64_t, int64_t)> &emit)
{
	std::vector<table_point> e;
	if (!parse_table_line(line, &e))
		return false;
	int64_t next = 0;
	for (size_t k = 0; k < e.size(); k++) {
		if (e[k].index < next - 1 || e[k].index > maxin)
			return false;
		// Of entries at one index only the last sets the element, though a chord into that index
		// aims at the first one's value.
		if (k + 1 < e.size() && e[k + 1].index == e[k].index)
			continue;
		if (e[k].index > next)
			emit(next, e[k].index - 1, 0);
		emit(e[k].index, e[k].index, e[k].value);
		next = e[k].index + 1;
		if (k + 1 < e.size() && e[k + 1].index > e[k].index + 1) {
			chord_stretches(e[k].index, e[k].value, e[k + 1].index,
			    e[k + 1].value, emit);
			next = e[k + 1].index;
		}
	}
	if (next <= maxin)
		emit(next, maxin, 0);
	return true;
}

std::vector<int64_t>
front_end_table(std::string_view line, int64_t maxin)
{
	std::vector<int64_t> t;
	front_end_stretches(line, maxin, [&](int64_t first, int64_t last,
	    int64_t v) {
		for (int64_t i = first; i <= last; i++)
			t.push_back(v);
	});
	return t;
}

long double
worst_distance(const curve_params &p, std::string_view line, int64_t *at)
{
	// Starting below any distance lets the first stretch end set both worst and where.
	real worst = -1;
	int64_t where = -1;
	const bool read = front_end_stretches(line, p.maxin, [&](int64_t first,
	    int64_t last, int64_t v) {
		// The curve does not fall: the ends of a stretch are its worst.
		for (int64_t i : {first, last}) {
			const real d = fabsl(v - curve_at(p, i));
			if (d > worst) {
				worst = d;
				where = i;
			}
		}
	});
	if (at != nullptr)
		*at = where;
	return read ? worst : INFINITY;
}

std::string
fit_line_fault(const curve_params &p, std::string_view line,
    std::mt19937_64 &rng)
{
	std::vector<table_point> e;
	if (!parse_table_line(line, &e))
		return "not a sequence of [index]value entries";
	if (e.empty() || e[0].index != 0 || e[0].value != 0)
		return "does not start with [0]0";
	if (e.back().index != p.maxin || e.back().value != p.maxout)
		return "does not end with [maxin]maxout";
	for (size_t i = 1; i < e.size(); i++) {
		if (e[i].index <= e[i - 1].index)
			return "indices do not strictly increase";
		if (e[i].value > p.maxout)
			return "value above maxout";
	}

	// For maxout 255 this is 0.5 + 255 * 2^-40, about 0.50000000023.
	const real allowed = 0.5L + p.maxout * 0x1p-40L;
	std::string fault;
	auto check = [&](int64_t i, int64_t v) {
		if (fault.empty() && fabsl(v - curve_at(p, i)) > allowed)
			fault = "the front end's table holds " + std::to_string(v) +
			    " at " + std::to_string(i) + ", more than half a level "
			    "from the curve";
	};
	if (p.maxin <= 65535) {
		const std::vector<int64_t> t = front_end_table(line, p.maxin);
		for (int64_t i = 0; i <= p.maxin; i++)
			check(i, t[i]);
		return fault;
	}

	struct stretch {
		int64_t first, last, value;
	};
	std::vector<stretch> all;
	front_end_stretches(line, p.maxin, [&](int64_t first, int64_t last,
	    int64_t v) {
		all.push_back({first, last, v});
	});
	// Finds the last stretch starting at or before i; stretches run contiguously from 0, so that
	// stretch holds i.
	auto value_at = [&](int64_t i) {
		size_t lo = 0, hi = all.size();
		while (hi - lo > 1) {
			const size_t mid = (lo + hi) / 2;
			(all[mid].first <= i ? lo : hi) = mid;
		}
		return all[lo].value;
	};
	if (all.size() <= 65536) {
		for (const stretch &s : all) {
			check(s.first, s.value);
			check(s.last, s.value);
		}
	} else {
		std::uniform_int_distribution<size_t> any(0, all.size() - 1);
		for (int n = 0; n < 65536; n++) {
			const stretch &s = all[any(rng)];
			check(s.first, s.value);
			check(s.last, s.value);
		}
	}
	// Chords begin and end at entries, so these are checked even when stretches were only sampled.
	for (const table_point &point : e)
		for (int64_t i : {point.index - 1, point.index, point.index + 1})
			if (i >= 0 && i <= p.maxin)
				check(i, value_at(i));
	return fault;
}
