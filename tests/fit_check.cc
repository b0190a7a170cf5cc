#include "fit_check.h"

#include <cmath>
#include <vector>

#include "table_check.h"

namespace {

typedef long double real;

struct curve {
	const curve_params &p;

	real at(int64_t i) const
	{
		if (i <= p.shadow)
			return 0;
		if (i >= p.highlight)
			return p.maxout;
		return p.maxout * powl((real)(i - p.shadow) /
		    ((real)p.highlight - p.shadow), 1.0L / p.gamma);
	}

};

real
line_at(const std::vector<table_point> &e, size_t k, int64_t i)
{
	if (i >= e[k + 1].index)
		return e[k + 1].value;
	return e[k].value + (real)(e[k + 1].value - e[k].value) *
	    (i - e[k].index) / (real)(e[k + 1].index - e[k].index);
}

// The segment holding i: the last entry at or before it.
size_t
segment_of(const std::vector<table_point> &e, int64_t i)
{
	size_t lo = 0, hi = e.size() - 1;
	while (hi - lo > 1) {
		const size_t mid = (lo + hi) / 2;
		if (e[mid].index <= i)
			lo = mid;
		else
			hi = mid;
	}
	return lo;
}

// For the vertices of one segment, from a with value va: the slopes a
// chord may take so that it keeps the bound at every index passed so far.
struct slope_window {
	int64_t a;
	real va;
	real lo = -INFINITY, hi = INFINITY;

	// Narrows the window by the index x, strictly inside the segment.
	void pass(int64_t x, real fx)
	{
		lo = fmaxl(lo, (fx - 0.5L - va) / (x - a));
		hi = fminl(hi, (fx + 0.5L - va) / (x - a));
	}
	bool open() const { return lo <= hi; }
	bool admits(int64_t b, real vb) const
	{
		const real s = (vb - va) / (b - a);
		return s >= lo && s <= hi;
	}
};

}  // namespace

long double
worst_distance(const curve_params &p, std::string_view line)
{
	std::vector<table_point> e;
	if (!parse_table_line(line, &e) || e.size() < 2)
		return INFINITY;
	const curve c{p};
	real worst = 0;
	size_t k = 0;
	for (int64_t i = 0; i <= p.maxin; i++) {
		while (k + 2 < e.size() && e[k + 1].index <= i)
			k++;
		worst = fmaxl(worst, fabsl(line_at(e, k, i) - c.at(i)));
	}
	return worst;
}

std::string
fit_line_fault(const curve_params &p, std::string_view line,
    std::mt19937_64 &rng)
{
	std::vector<table_point> e;
	if (!parse_table_line(line, &e))
		return "not a sequence of [index]value entries";
	const size_t head = p.shadow > 0 ? 2 : 1;
	const size_t tail = p.maxin > p.highlight ? 2 : 1;
	if (e.size() < head + tail)
		return "too few entries";
	if (e[0].index != 0 || e[0].value != 0)
		return "does not start with [0]0";
	if (p.shadow > 0 && (e[1].index != p.shadow || e[1].value != 0))
		return "no [shadow]0 after [0]0";
	const table_point &top = e[e.size() - tail];
	if (top.index != p.highlight || top.value != p.maxout)
		return "no [highlight]maxout where expected";
	if (tail == 2 && (e.back().index != p.maxin ||
	    e.back().value != p.maxout))
		return "does not end with [maxin]maxout";
	for (size_t i = 1; i < e.size(); i++) {
		if (e[i].index <= e[i - 1].index)
			return "indices do not strictly increase";
		if (e[i].value > p.maxout)
			return "value above maxout";
	}

	const curve c{p};
	const real allowed = 0.5L + p.maxout * 0x1p-48L;
	auto far_at = [&](int64_t i) {
		if (i < 0 || i > p.maxin)
			return false;
		return fabsl(line_at(e, segment_of(e, i), i) - c.at(i)) > allowed;
	};
	if (p.maxin <= 65536) {
		for (int64_t i = 0; i <= p.maxin; i++)
			if (far_at(i))
				return "more than half a level from the curve at " +
				    std::to_string(i);
		return "";
	}
	std::uniform_int_distribution<int64_t> any(0, p.maxin);
	for (size_t k = 0; k < e.size(); k++) {
		const int64_t i = e[k].index;
		int64_t probes[] = {i - 1, i, i + 1, any(rng), any(rng),
		    k + 1 < e.size() ? i + (e[k + 1].index - i) / 2 : i};
		for (int64_t at : probes)
			if (far_at(at))
				return "more than half a level from the curve at " +
				    std::to_string(at);
	}
	return "";
}

namespace {

// The curve and its nearest values over [shadow, highlight], by offset.
void
tabulate(const curve_params &p, std::vector<real> *f,
    std::vector<int64_t> *v)
{
	const curve c{p};
	for (int64_t x = 0; x <= (int64_t)p.highlight - p.shadow; x++) {
		f->push_back(c.at(p.shadow + x));
		v->push_back((int64_t)floorl(f->back() + 0.5L));
	}
}

}  // namespace

int64_t
greedy_interior_entries(const curve_params &p)
{
	std::vector<real> f;
	std::vector<int64_t> v;
	tabulate(p, &f, &v);
	const int64_t range = (int64_t)f.size() - 1;
	int64_t count = 0;
	for (int64_t a = 0; a < range; count++) {
		slope_window w{a, (real)v[a]};
		int64_t reach = a + 1;
		for (int64_t b = a + 1; b <= range && w.open(); b++) {
			if (w.admits(b, v[b]))
				reach = b;
			w.pass(b, f[b]);
		}
		a = reach;
	}
	return count - 1;
}

int64_t
fewest_interior_entries(const curve_params &p)
{
	std::vector<real> f;
	std::vector<int64_t> v;
	tabulate(p, &f, &v);
	const int64_t range = (int64_t)f.size() - 1;
	std::vector<int64_t> fewest(range + 1, INT64_MAX);
	fewest[0] = 0;
	for (int64_t a = 0; a < range; a++) {
		slope_window w{a, (real)v[a]};
		for (int64_t b = a + 1; b <= range && w.open(); b++) {
			if (w.admits(b, v[b]) && fewest[a] + 1 < fewest[b])
				fewest[b] = fewest[a] + 1;
			w.pass(b, f[b]);
		}
	}
	return fewest[range] - 1;
}
