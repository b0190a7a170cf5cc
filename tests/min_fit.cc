#include "min_fit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Whether the front end's (int)x stores v: x within int's range and
// truncated toward zero.
bool
stores(double x, int64_t v)
{
	return x > -2147483649.0 && x < 2147483648.0 && (int64_t)(int)x == v;
}

// The front end's reading of chords from one vertex, its double loop run
// literally. Chords from the same vertex with the same slope run the very
// same sums, so the loop is not run again over the part a previous chord
// ran: it goes on from where that one stopped.
class chord_reader {
public:
	explicit chord_reader(const std::vector<int64_t> &t) : t_(t) {}

	void
	start(int64_t from)
	{
		from_ = from;
		slope_ = NAN;
	}

	// Whether the front end reads the chord from the vertex to j
	// (j > vertex) as the target at every index strictly between.
	bool
	reads(int64_t j)
	{
		const double x0 = (double)t_[from_];
		const double slope = ((double)t_[j] - x0) / (double)(j - from_);
		if (!(slope == slope_)) {
			slope_ = slope;
			x_ = x0;
			next_ = from_ + 1;
			failed_ = false;
		}
		while (!failed_ && next_ < j) {
			x_ += slope_;
			if (stores(x_, t_[next_]))
				next_++;
			else
				failed_ = true;
		}
		// A failure lies at next_ < j: every chord of this slope
		// reaching past it fails there too.
		return !failed_;
	}

private:
	const std::vector<int64_t> &t_;
	int64_t from_ = 0;
	double slope_ = NAN;
	double x_ = 0;
	int64_t next_ = 0;
	bool failed_ = false;
};

// Where the front end's sum stands against target v after m additions of
// s to v0, in its own loop: -1 when it stores less than v, 1 when more, 0
// when v. For a fixed start and count this never falls as s rises: each
// sum is rounded from a sum no smaller, and rounding and truncation keep
// order.
int
side_after(double v0, double s, int64_t m, int64_t v)
{
	double x = v0;
	for (int64_t k = 0; k < m; k++)
		x += s;
	if (x >= 2147483648.0)
		return 1;
	if (x <= -2147483649.0)
		return -1;
	const int64_t stored = (int)x;
	return stored < v ? -1 : stored > v;
}

// The doubles in the order of their values, as integers, and back.
int64_t
order_key(double d)
{
	int64_t b;
	memcpy(&b, &d, sizeof b);
	return b >= 0 ? b : -(b & INT64_MAX);
}

double
from_order_key(int64_t k)
{
	const int64_t b = k >= 0 ? k : (-k) | INT64_MIN;
	double d;
	memcpy(&d, &b, sizeof d);
	return d;
}

// For a <= b.
int64_t
order_midpoint(int64_t a, int64_t b)
{
	return a + (int64_t)(((uint64_t)b - (uint64_t)a) / 2);
}

// Whether every slope in [a, b] from v0 stores less than v_lo after m_lo
// additions or more than v_hi after m_hi. By the order side_after keeps,
// the slopes that do not store less at m_lo are those from the least of
// them up, and all of those store more at m_hi when that least one does;
// the same the other way round. The least (or greatest) is found by
// bisection over the doubles, counting the additions to the nearer index.
bool
no_slope_reads(double v0, double a, double b, int64_t m_lo, int64_t v_lo,
    int64_t m_hi, int64_t v_hi)
{
	if (!(a <= b))
		return true;
	int64_t ka = order_key(a), kb = order_key(b);
	if (m_lo <= m_hi) {
		auto enough = [&](int64_t k) {
			return side_after(v0, from_order_key(k), m_lo, v_lo) >= 0;
		};
		if (!enough(kb))
			return true;
		if (enough(ka))
			kb = ka;
		while ((uint64_t)kb - (uint64_t)ka > 1) {
			const int64_t mid = order_midpoint(ka, kb);
			(enough(mid) ? kb : ka) = mid;
		}
		return side_after(v0, from_order_key(kb), m_hi, v_hi) > 0;
	}
	auto not_too_much = [&](int64_t k) {
		return side_after(v0, from_order_key(k), m_hi, v_hi) <= 0;
	};
	if (!not_too_much(ka))
		return true;
	if (not_too_much(kb))
		ka = kb;
	while ((uint64_t)kb - (uint64_t)ka > 1) {
		const int64_t mid = order_midpoint(ka, kb);
		(not_too_much(mid) ? ka : kb) = mid;
	}
	return side_after(v0, from_order_key(ka), m_lo, v_lo) < 0;
}

}  // namespace

std::vector<int64_t>
rounded_curve(const curve_params &p)
{
	assert(0 <= p.shadow && p.shadow < p.highlight &&
	    p.highlight <= p.maxin && p.maxout >= 0);
	assert(p.gamma >= 0.1 && p.gamma <= 5);
	const int64_t range = (int64_t)p.highlight - p.shadow;
	std::vector<int64_t> t((size_t)p.maxin + 1);
	for (int64_t k = 0; k <= p.maxin; k++) {
		if (k <= p.shadow) {
			t[k] = 0;
		} else if (k >= p.highlight) {
			t[k] = p.maxout;
		} else if (p.gamma == 1) {
			const uint64_t x = (uint64_t)(k - p.shadow);
			t[k] = (int64_t)((2 * (uint64_t)p.maxout * x +
			    (uint64_t)range) / (2 * (uint64_t)range));
		} else {
			const double e = (double)(1.0L / (long double)p.gamma);
			const double ratio = (double)((long double)(k - p.shadow) /
			    (long double)range);
			const long double f = (long double)pow(ratio, e) *
			    (long double)p.maxout;
			t[k] = (int64_t)(f + 0.5L);
		}
	}
	return t;
}

// A breadth-first search: the vertices at distance d, each scanned for
// the chords to vertices not reached yet, give those at d + 1, and the
// search ends when the last index is reached. Within a distance the
// vertices are scanned from the highest index down: a higher one tends to
// reach farther, and what it reaches is not tried again from the lower.
//
// From vertex i (value vi) the chord to j is tried while j grows, and the
// scan stops early by the following argument, which is sound: it never
// passes over a chord the front end reads exactly.
//
// Let M be the largest value of the target, M + 1 <= 2^31, and U = 2^-53
// (M + 1), a double held exactly. Take a chord i -> j of length len <=
// 2^20 (maxin is at most 2^18; the argument holds up to 2^20) and its
// slope s, a double: (vj - vi) / len rounded once, so the exact line
// y_m = vi + m s (0 <= m <= len) lies in [0, M] but for M 2^-53 < 2^-22.
// The front end's sum x_m adds s to x_m-1 and rounds, by at most 2^-53 of
// the result; while |x| < M + 1 each addition errs by at most U, so
// |x_m - y_m| <= m U <= 2^20 2^-22 = 1/4, which keeps |x| below M + 1: by
// induction this holds along the whole chord. The front end stores the
// target vk at k = i + m when x_m lies in [a_k, b_k), with a_k = vk and
// b_k = vk + 1 for vk > 0, a_k = -1 and b_k = 1 for vk = 0 (truncation
// toward zero). So, with the exact rationals lo_k = (a_k - vi) / m and
// hi_k = (b_k - vi) / m, a chord the front end reads has
//	max lo_k - U <= s <= min hi_k + U	over i < k < j.
// The code computes lo_k and hi_k in doubles: the numerators lie within
// M + 1 of 0 and are exact, and the division rounds by at most U. Let lo
// and hi be the largest and least computed values so far, within U of
// max lo_k and min hi_k, and w = 4 U; s + w, s - w, lo - w and hi + w
// round by at most U (1 + 2^-50), lo - hi by at most 2 U (1 + 2^-50).
// Then
// - the chord is refused untried when fl(s + w) < lo: s < lo + U - w <=
//   max lo_k - 2 U, outside the bound; likewise when fl(s - w) > hi;
// - the scan from i stops when fl(lo - hi) > 2 w: max lo_k - min hi_k >=
//   lo - hi - 2 U > 8 U - 4.01 U > 2 U, so no slope is left for the chord
//   to the next j or any farther one, which meet the same constraints and
//   more;
// - where the slopes left are few, fl(hi - lo) <= 2 w, the scan also
//   stops when the front end's own loop shows that none is left. Every
//   slope of a chord to a farther j lies in [fl(lo - w), fl(hi + w)],
//   since fl(lo - w) <= lo - 2.9 U <= max lo_k - 1.9 U, and likewise at
//   the top. The chord must store the target at the index k_lo where lo
//   was set and at k_hi where hi was set, and the value the loop stores
//   after a given count of additions never falls as the slope rises: so
//   no_slope_reads settles by bisection whether every slope in that
//   window stores too little at k_lo or too much at k_hi. It runs the
//   loop some 64 times to the nearer index and once to the farther, and
//   is asked only when k_lo or k_hi has moved since it was last asked,
//   and only where that costs at most 4 times the scan since then (but
//   for bisect_always).
// Every chord not refused is read by the front end's loop, but for one
// whose end is reached already, at a distance no greater.
int64_t
fewest_entries_for_table(const std::vector<int64_t> &t,
    std::vector<min_fit_entry> *line, bool bisect_always)
{
	const int64_t n = (int64_t)t.size();
	assert(n >= 1 && n - 1 <= min_fit_max_maxin);
	int64_t top = 0;
	for (int64_t v : t) {
		assert(v >= 0 && v <= INT32_MAX);
		top = std::max(top, v);
	}

	std::vector<int64_t> prev((size_t)n, -1);
	std::vector<bool> reached((size_t)n, false);
	std::vector<int64_t> at_d = {0}, at_next;
	reached[0] = true;
	int64_t d = 0;

	const double u = ldexp((double)top + 1, -53);
	const double w = 4 * u;
	chord_reader reader(t);
	while (!reached[n - 1]) {
		assert(!at_d.empty());
		std::sort(at_d.begin(), at_d.end(), std::greater<int64_t>());
		for (int64_t i : at_d) {
			reader.start(i);
			const double vi = (double)t[i];
			double lo = -INFINITY, hi = INFINITY;
			int64_t at_lo = -1, at_hi = -1;
			int64_t probed_lo = -1, probed_hi = -1, probed_at = i;
			for (int64_t j = i + 1; j < n; j++) {
				if (!reached[j]) {
					const double s = ((double)t[j] - vi) /
					    (double)(j - i);
					if (s + w >= lo && s - w <= hi &&
					    reader.reads(j)) {
						reached[j] = true;
						prev[j] = i;
						at_next.push_back(j);
					}
				}
				// What the front end must store at j, for the
				// chords reaching past it.
				const double m = (double)(j - i);
				const double a = t[j] == 0 ? -1.0 : (double)t[j];
				const double lo_j = (a - vi) / m;
				const double hi_j = ((double)t[j] + 1 - vi) / m;
				if (lo_j > lo) {
					lo = lo_j;
					at_lo = j;
				}
				if (hi_j < hi) {
					hi = hi_j;
					at_hi = j;
				}
				if (lo - hi > 2 * w)
					break;
				// Where the slopes left are few, look whether any
				// reads both indices that bound them.
				if (hi - lo > 2 * w ||
				    (at_lo == probed_lo && at_hi == probed_hi))
					continue;
				const int64_t near = std::min(at_lo, at_hi) - i;
				const int64_t far = std::max(at_lo, at_hi) - i;
				if (!bisect_always &&
				    64 * near + far > 4 * (j - probed_at))
					continue;
				probed_lo = at_lo;
				probed_hi = at_hi;
				probed_at = j;
				if (no_slope_reads(vi, lo - w, hi + w, at_lo - i,
				    t[at_lo], at_hi - i, t[at_hi]))
					break;
			}
			if (reached[n - 1])
				break;
		}
		at_d.swap(at_next);
		at_next.clear();
		d++;
	}

	if (line != nullptr) {
		line->clear();
		for (int64_t k = n - 1; k >= 0; k = prev[k])
			line->push_back({k, t[k]});
		std::reverse(line->begin(), line->end());
	}
	return d + 1;
}

int64_t
fewest_entries(const curve_params &p, std::vector<min_fit_entry> *line)
{
	if (p.maxin > min_fit_max_maxin)
		return -1;
	return fewest_entries_for_table(rounded_curve(p), line);
}
