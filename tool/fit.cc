#include <assert.h>
#include <math.h>
#include <stdint.h>

#include "fit.h"

// The rising piece of the curve, with x counted from shadow:
// f(x) = maxout * (x / range)^e, e = 1/gamma, for x in [0, range].
//
// A vertex at x carries the integer value nearest f(x), so the line is
// fixed by the indices chosen, and a chord between two vertices keeps the
// bound when it stays within half a level of f at the integers between
// them. f is concave for gamma > 1 and convex for gamma < 1, so a chord
// strays farthest from it on one side only, at the integers around the
// point where f has the chord's slope: two evaluations decide a chord
// whatever its length.
//
// From each vertex the fitter takes the farthest next vertex whose chord
// keeps the bound. Solving for where a chord just touches the bound gives
// that vertex to within a step or two, so the cost grows with the entries
// written, not with the range.

namespace {

// A vertex's value may lie this far from f: it is f rounded.
constexpr double rounding_reach = 0.5;
// Kept clear of the bound besides what f's last bits may hide, so that a
// chord judged in double precision to just keep it does.
constexpr double bound_margin = 1e-9;
// f computed in double may be off by its last bits, less than this
// fraction of maxout.
constexpr double pow_error = 0x1p-44;
// The touching point: a start that Newton's method improves on, from the
// curvature at the vertex, with the vertex's own distance from the bound
// taken as at least this much so that the start never sits on the vertex;
// a step this short (in indices) is as close as the integers around it
// need; and no more steps than this, which from that start has always
// sufficed (the point only chooses where the search by index begins).
constexpr double touch_min_gap = 0.01;
constexpr double touch_close_enough = 1e-3;
constexpr int touch_max_steps = 8;

struct curve {
	double range;
	double maxout;
	double e;
	double inverse_e;     // gamma, to invert f
	double slope_power;   // 1 / (e - 1), to find where f has a slope
	double sign;          // +1 concave: the line sags below f; -1 convex
	double interior;      // the bound, less what f's rounding may hide
};

double
level(const curve &c, double x)
{
	return c.maxout * pow(x / c.range, c.e);
}

double
vertex_value(const curve &c, double x)
{
	return floor(level(c, x) + rounding_reach);
}

// How far the chord from (a, va) to (b, vb) strays from f, on the side
// where it can stray, at the integers strictly between a and b.
bool
chord_fits(const curve &c, double a, double va, double b, double vb)
{
	if (b - a < 2)
		return true;
	const double s = (vb - va) / (b - a);
	const double t = s * c.range / (c.maxout * c.e);
	// Where f' = s: beyond the chord's ends, the worst integer is the one
	// next to the end that f approaches.
	double x;
	if (t <= 0)
		x = c.sign > 0 ? b : a;
	else
		x = c.range * pow(t, c.slope_power);
	x = fmin(fmax(floor(x), a + 1), b - 1);
	for (double at = x; at <= x + 1 && at < b; at++) {
		const double chord = va + s * (at - a);
		if (c.sign * (level(c, at) - chord) > c.interior)
			return false;
	}
	return true;
}

// The chord to b may keep the bound only if the chord to the most
// favourable value b could carry does: f(b) + 0.5 where the line sags
// below f, f(b) - 0.5 where it rises above. Once this fails it fails for
// every farther b.
bool
may_fit(const curve &c, double a, double va, double b)
{
	return chord_fits(c, a, va, b, level(c, b) + c.sign * rounding_reach);
}

// The largest x in [lo, hi] for which holds() is true, given that it holds
// at lo and, once false, stays false; guess is where to start looking.
template <typename Pred>
double
last_true(double lo, double hi, double guess, Pred holds)
{
	double x = fmin(fmax(guess, lo), hi);
	double bad;  // the smallest known x where it fails, or hi + 1

	assert(lo <= hi && holds(lo));

	if (holds(x)) {
		double step = 1;
		for (;;) {
			if (x == hi)
				return x;
			const double next = fmin(x + step, hi);
			if (!holds(next)) {
				bad = next;
				break;
			}
			x = next;
			step *= 2;
		}
	} else {
		bad = x;
		double step = 1;
		for (;;) {
			const double next = fmax(bad - step, lo);
			if (next == lo || holds(next)) {
				x = next;
				break;
			}
			bad = next;
			step *= 2;
		}
	}
	while (bad - x > 1) {
		const double mid = floor(x + (bad - x) / 2);
		if (holds(mid))
			x = mid;
		else
			bad = mid;
	}
	return x;
}

// Where a line through (a, va) touches f shifted by the bound toward the
// line: the point past which the chord's worst index stops moving. Newton's
// method on g(x) = sign * (f(x) - va - f'(x) (x - a)) - interior, which
// rises through 0 as x grows.
double
touch_point(const curve &c, double a, double va)
{
	double x;
	if (a == 0)
		x = c.range * pow(c.interior / (c.maxout * fabs(1 - c.e)),
		    c.inverse_e);
	else {
		const double fa = level(c, a);
		x = a + sqrt(2 * fmax(c.interior - c.sign * (fa - va), touch_min_gap) /
		    fabs(c.e * (c.e - 1) * fa / (a * a)));
	}
	for (int i = 0; i < touch_max_steps; i++) {
		x = fmin(fmax(x, a + 0.5), c.range);
		const double fx = level(c, x);
		const double g = c.sign * (fx - va - c.e * fx / x * (x - a)) -
		    c.interior;
		const double dg = fabs(c.e * (c.e - 1) * fx / (x * x)) * (x - a);
		const double step = g / dg;
		if (!(fabs(step) < c.range))
			break;
		x -= step;
		if (fabs(step) < touch_close_enough)
			break;
	}
	return fmin(fmax(x, a + 0.5), c.range);
}

// With the chord's worst index fixed, a chord to b keeps the bound exactly
// when the value at b lies on the curve's side of one line through (a, va),
// the line through the worst of the indices around the touching point.
// Returns the largest such b in [lo, range], or lo - 1.
//
// G(b) = sign * (f(b) - line(b)) + 0.5, how far f(b) rounded may lie on the
// curve's side, is concave and falls past the touching point, so the
// tangent at any point bounds it from above; only where that bound allows
// does f have to be evaluated. Where the line sags, the value must reach
// the next integer above the line, which only the last index below each
// integer crossing can do; where it rises, the value must stay at the
// integer below, and the bound says how far down to jump.
double
farthest_on_line(const curve &c, double a, double va, double s, double lo)
{
	auto line = [&](double b) { return va + s * (b - a); };
	double b = c.range, fb = c.maxout;
	double g0 = c.sign * (fb - line(b)) + rounding_reach;
	double slope0 = c.sign * (c.e * fb / b - s);
	double b0 = b;

	// Past the touching point the line rises, and f moves away from it;
	// where roundings say otherwise, leave it to the search by index.
	if (!(s > 0 && slope0 < 0))
		return lo - 1;
	while (b >= lo) {
		[[maybe_unused]] const double was = b;
		const double l = line(b);
		const double k = c.sign > 0 ? ceil(l) : floor(l);
		const double gap = c.sign * (k - l);
		const double bound = g0 + slope0 * (b - b0);
		if (gap <= bound) {
			fb = b == c.range ? c.maxout : level(c, b);
			const double v = floor(fb + rounding_reach);
			if (c.sign * (v - k) >= 0)
				return b;
			g0 = c.sign * (fb - l) + rounding_reach;
			slope0 = c.sign * (c.e * fb / b - s);
			b0 = b;
			if (!(slope0 < 0))
				return lo - 1;
		}
		if (bound < 0) {
			// Nothing reaches a line this far past f: go down to where
			// the bound lets anything reach it.
			b = fmin(b - 1, floor(b0 - g0 / slope0));
		} else if (c.sign > 0) {
			// The last index below the previous integer crossing.
			b = fmin(b - 1, floor(a + (k - 1 - va) / s));
		} else {
			// Within the stretch below the same integer, how far down
			// the gap can shrink to what the bound allows.
			const double over = gap - (g0 + slope0 * (b - b0));
			const double down = fmax(1, floor(over / (s - slope0)) + 1);
			const double first = ceil(a + (k - va) / s);
			b = b - down >= first ? b - down : fmin(b - 1, first - 1);
		}
		// Every branch moves down by at least one index.
		assert(b < was);
	}
	return lo - 1;
}

// The smallest x in [lo, b] whose vertex carries the value v = f(b)
// rounded.
double
first_with_value(const curve &c, double lo, double b, double v)
{
	if (b == lo || vertex_value(c, b - 1) < v)
		return b;
	const double guess = ceil(c.range * pow((v - 0.5) / c.maxout,
	    c.inverse_e));
	// The last x below the value's first, plus one.
	return last_true(lo - 1, b - 1, guess - 1, [&](double at) {
		return at < lo || vertex_value(c, at) < v;
	}) + 1;
}

// The farthest vertex after a, with value va, whose chord keeps the bound.
double
next_vertex(const curve &c, double a, double va)
{
	if (chord_fits(c, a, va, c.range, c.maxout))
		return c.range;

	const double lo = a + 1;
	const double x0 = fmax(floor(touch_point(c, a, va)), lo), x1 = x0 + 1;
	if (x1 < c.range) {
		auto slope_to = [&](double x) {
			return (level(c, x) - c.sign * c.interior - va) / (x - a);
		};
		const double s0 = slope_to(x0), s1 = slope_to(x1);
		const double s = c.sign > 0 ? fmax(s0, s1) : fmin(s0, s1);
		const double b = farthest_on_line(c, a, va, s, x1 + 1);
		if (b > x1 && chord_fits(c, a, va, b, vertex_value(c, b)))
			return b;
	}

	// Short chords, which end before the touching point, and any that the
	// line above misjudged by a rounding: search the indices themselves.
	double b = last_true(lo, c.range, x1,
	    [&](double at) { return may_fit(c, a, va, at); });

	// Only the value b rounds to can spoil it. Indices sharing a value form
	// a run, and along a run a line that sags fits at the run's first index
	// if anywhere, and a line that rises at its last.
	for (;;) {
		const double v = vertex_value(c, b);
		if (chord_fits(c, a, va, b, v))
			return b;
		const double first = first_with_value(c, lo, b, v);
		if (c.sign > 0 && first < b && chord_fits(c, a, va, first, v))
			return last_true(first, b - 1, b - 1, [&](double at) {
				return chord_fits(c, a, va, at, v);
			});
		// A chord of one index always fits, so b stays above a.
		assert(first - 1 < b && first - 1 >= lo);
		b = first - 1;
	}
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

}  // namespace

bool
fit_gamma_table(const curve_params &p, entry_list *t)
{
	fitted_line line = {t, 0};

	t->count = 0;
	if (!add_entry(&line, 0, 0))
		return false;
	if (p.shadow > 0 && !add_entry(&line, p.shadow, 0))
		return false;

	curve c;
	c.range = (double)p.highlight - p.shadow;
	c.maxout = p.maxout;
	c.e = 1 / p.gamma;
	c.inverse_e = p.gamma;
	c.slope_power = c.e != 1 ? 1 / (c.e - 1) : 0;
	c.sign = c.e < 1 ? 1 : -1;
	c.interior = fit_bound - bound_margin - c.maxout * pow_error;

	// A straight curve, or a flat one, needs nothing between its ends.
	if (c.e != 1 && p.maxout > 0) {
		double a = 0, va = 0;
		for (;;) {
			a = next_vertex(c, a, va);
			if (a == c.range)
				break;
			va = vertex_value(c, a);
			if (!add_entry(&line, p.shadow + (int64_t)a, (int64_t)va))
				return false;
		}
	}
	if (!add_entry(&line, p.highlight, p.maxout))
		return false;
	if (p.maxin > p.highlight && !add_entry(&line, p.maxin, p.maxout))
		return false;
	return true;
}
