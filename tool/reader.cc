#include <assert.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "reader.h"

static const uint64_t two52 = (uint64_t)1 << 52;
static const uint64_t two53 = (uint64_t)1 << 53;

static binary64
from_integer(uint64_t v)
{
	if (v == 0)
		return {0, 0};
	const int shift = __builtin_clzll(v) - 11;  // to bit 52
	return {v << shift, -shift};
}

// m * 2^e, rounded up by one unit in the last place where up says so; a
// carry into 2^53 moves to the next binade.
static binary64
rounded(uint64_t m, int e, bool up)
{
	if (up)
		m++;
	if (m == two53) {
		m = two52;
		e++;
	}
	return {m, e};
}

// Long division until 53 bits and a guard bit, the remainder as sticky
// bit.
binary64
divide_exactly(uint64_t n, uint64_t d)
{
	uint64_t q = n / d, r = n % d;
	int e = 0;

	assert(n > 0 && d > 0 && n < ((uint64_t)1 << 32));
	while (q < two53) {
		r <<= 1;
		q <<= 1;
		if (r >= d) {
			r -= d;
			q |= 1;
		}
		e--;
	}
	const bool guard = q & 1;
	q >>= 1;
	return rounded(q, e + 1, guard && (r != 0 || (q & 1)));
}

// a + b rounded to nearest, ties to even; b > 0. Three bits beyond the
// significand, the last of them sticky, round a sum of two positive values
// correctly.
static binary64
add(binary64 a, binary64 b)
{
	if (a.m == 0)
		return b;
	if (a.e < b.e) {
		const binary64 t = a;
		a = b;
		b = t;
	}
	const int shift = a.e - b.e;
	const uint64_t big = a.m << 3, small = b.m << 3;
	uint64_t aligned;
	if (shift >= 60)
		aligned = 1;
	else
		aligned = (small >> shift) |
		    ((small & (((uint64_t)1 << shift) - 1)) != 0);
	uint64_t s = big + aligned;
	int e = a.e - 3;
	if (s >= (uint64_t)1 << 56) {
		s = (s >> 1) | (s & 1);
		e++;
	}
	const uint64_t low = s & 7;
	s >>= 3;
	return rounded(s, e + 3, low > 4 || (low == 4 && (s & 1)));
}

// a - b rounded to nearest, ties to even; a > b > 0. The same three bits
// serve: where the exponents differ by 2 or more, the difference loses at
// most one leading bit, and the sticky bit keeps it off every tie; where
// they differ by less, nothing is shifted out and the difference is exact.
static binary64
subtract(binary64 a, binary64 b)
{
	const int shift = a.e - b.e;
	const uint64_t big = a.m << 3, small = b.m << 3;
	uint64_t aligned;
	if (shift >= 60)
		aligned = 1;
	else
		aligned = (small >> shift) |
		    ((small & (((uint64_t)1 << shift) - 1)) != 0);
	uint64_t s = big - aligned;
	int e = a.e - 3;
	while (s < (uint64_t)1 << 55) {
		s <<= 1;
		e--;
	}
	const uint64_t low = s & 7;
	s >>= 3;
	return rounded(s, e + 3, low > 4 || (low == 4 && (s & 1)));
}

static bool
less(binary64 a, binary64 b)
{
	return a.e < b.e || (a.e == b.e && a.m < b.m);
}

static int64_t
truncated(binary64 x)
{
	if (x.m == 0 || x.e <= -64)
		return 0;
	if (x.e >= 0)
		return INT64_MAX;  // 2^52 and more: far past any table value
	return (int64_t)(x.m >> -x.e);
}

// How one addition moves x within its binade, in units in the last place:
// by whole, with half telling a tie; valid while x + slope stays below the
// binade's top, so that the sum rounds to the same grid.
struct binade_step {
	uint64_t whole;
	bool above_half;
	bool half;
	bool fits;  // the slope is below the binade's size
};

static binade_step
step_in_binade(binary64 x, binary64 slope)
{
	binade_step s = {0, false, false, true};
	const int shift = slope.e - x.e;

	if (shift >= 0) {
		if (shift > 10)
			s.fits = false;
		else
			s.whole = slope.m << shift;
		return s;
	}
	if (-shift >= 64)
		return s;
	const int k = -shift;
	s.whole = slope.m >> k;
	const uint64_t rest = slope.m & (((uint64_t)1 << k) - 1);
	const uint64_t half = (uint64_t)1 << (k - 1);
	s.above_half = rest > half;
	s.half = rest == half;
	return s;
}

// The additions that can be taken at once from x: how far each moves it
// (0 where x no longer moves) and how many stay in the binade; 0 additions
// where the next one must be made alone (a tie from an odd significand, or
// a step across the binade's edge).
static void
run_of_steps(binary64 x, binary64 slope, uint64_t *each, int64_t *count)
{
	const binade_step s = step_in_binade(x, slope);

	*count = 0;
	*each = 0;
	if (x.m == 0 || !s.fits || (s.half && (x.m & 1)))
		return;
	// From an even significand a tie rounds to the even neighbour, and the
	// significand stays even.
	const uint64_t d = s.whole + (s.above_half || (s.half && (s.whole & 1)));
	*each = d;
	if (d == 0) {
		*count = INT64_MAX;
		return;
	}
	if (x.m + d > two53 - 1)
		return;
	*count = (int64_t)((two53 - 1 - x.m) / d);
}

// The slope as the front end divides. Where doubles are computed as
// doubles, a quotient of two integers below 2^53 is rounded once, as the
// front end's is, and the hardware is faster; x87 rounds it twice.
static binary64
slope_of(uint64_t rise, uint64_t length)
{
#if FLT_EVAL_METHOD == 0
	// A normal double: 52 fraction bits below an implicit one, and the
	// exponent biased by 1023.
	const double q = (double)rise / (double)length;
	uint64_t bits;
	memcpy(&bits, &q, sizeof bits);
	return {(bits & (two52 - 1)) | two52, (int)(bits >> 52) - 1023 - 52};
#else
	return divide_exactly(rise, length);
#endif
}

void
start_running_sum(running_sum *r, int64_t v0, int64_t v1, int64_t length)
{
	assert(v0 >= 0 && v1 >= v0 && v1 <= (int64_t)1 << 31 && length >= 1);
	r->x = from_integer((uint64_t)v0);
	r->slope = v1 > v0 ? slope_of((uint64_t)(v1 - v0), (uint64_t)length)
	    : binary64{0, 0};
	r->step = 0;
	r->left = r->slope.m == 0 ? INT64_MAX : -1;
	r->each = 0;
}

bool
running_sum_is_straight(int64_t v0, int64_t v1, int64_t length,
    int64_t additions, uint64_t *d, int *e)
{
	running_sum r;
	start_running_sum(&r, v0, v1, length);
	if (v0 <= 0 || r.slope.m == 0)
		return false;
	// v0's significand is even (an integer below 2^32 has 21 zero bits
	// below it), so the steps are alike from the first.
	run_of_steps(r.x, r.slope, &r.each, &r.left);
	if (r.left < additions)
		return false;
	*d = r.each;
	*e = r.x.e;
	return true;
}

// Knows how many additions can be taken at once from here.
static void
plan(running_sum *r)
{
	if (r->left < 0)
		run_of_steps(r->x, r->slope, &r->each, &r->left);
}

static void
add_alone(running_sum *r)
{
	r->x = add(r->x, r->slope);
	r->step++;
	r->left = -1;
}

static void
add_at_once(running_sum *r, int64_t count)
{
	r->x.m += r->each * (uint64_t)count;
	r->step += count;
	if (r->left != INT64_MAX)
		r->left -= count;
}

int64_t
running_floor_at(running_sum *r, int64_t n)
{
	assert(n >= r->step);
	while (r->step < n) {
		plan(r);
		if (r->left == 0)
			add_alone(r);
		else
			add_at_once(r, r->left < n - r->step ? r->left : n - r->step);
	}
	return truncated(r->x);
}

int64_t
running_first_above(running_sum *r, int64_t level, int64_t limit)
{
	assert(level >= 0 && limit >= r->step);
	for (;;) {
		if (truncated(r->x) > level)
			return r->step;
		if (r->step == limit)
			return limit + 1;
		plan(r);
		if (r->left == 0) {
			add_alone(r);
			continue;
		}
		if (r->each == 0) {
			// x no longer moves.
			r->step = limit;
			return limit + 1;
		}
		// x is below level + 1 < 2^32 here, so its exponent is negative
		// and level + 1 in units of x's last place is below 2^53 when it
		// lies within the binade at all.
		int64_t take = r->left;
		if (r->x.e > -64 && (uint64_t)(level + 1) < (two53 >> -r->x.e)) {
			const uint64_t target = (uint64_t)(level + 1) << -r->x.e;
			const uint64_t need = (target - r->x.m + r->each - 1) / r->each;
			if ((int64_t)need < take)
				take = (int64_t)need;
		}
		if (take > limit - r->step)
			take = limit - r->step;
		add_at_once(r, take);
	}
}

void
start_fill(fill *f, int64_t v0, int64_t v1, int64_t length)
{
	assert(v0 >= -((int64_t)1 << 31) && v0 <= (int64_t)1 << 31 &&
	    v1 >= -((int64_t)1 << 31) && v1 <= (int64_t)1 << 31 && length >= 1);
	f->negate = v1 < v0;
	if (f->negate) {
		v0 = -v0;
		v1 = -v1;
	}
	f->below = v0 < 0;
	if (!f->below) {
		start_running_sum(&f->r, v0, v1, length);
		return;
	}
	running_sum *r = &f->r;
	r->x = from_integer((uint64_t)-v0);
	r->slope = v1 > v0 ? slope_of((uint64_t)(v1 - v0), (uint64_t)length)
	    : binary64{0, 0};
	r->step = 0;
	r->left = r->slope.m == 0 ? INT64_MAX : -1;
	r->each = 0;
}

// Below 0, the additions that can be taken at once: each lowers the
// magnitude by whole units while the exact difference stays within its
// binade, which a magnitude of 2^52 + 1 units or more after it ensures. A
// tie is settled as when rising: from an even significand, to the even
// neighbour.
static void
plan_below(running_sum *r)
{
	if (r->left >= 0)
		return;
	const binade_step s = step_in_binade(r->x, r->slope);
	r->left = 0;
	r->each = 0;
	if (!s.fits || (s.half && (r->x.m & 1)))
		return;
	const uint64_t d = s.whole + (s.above_half || (s.half && (s.whole & 1)));
	r->each = d;
	if (d == 0)
		r->left = INT64_MAX;
	else if (r->x.m >= two52 + 1 + d)
		r->left = (int64_t)((r->x.m - two52 - 1) / d);
}

// One addition below 0, made exactly; at 0 or across it the sum goes on
// above.
static void
add_alone_below(fill *f)
{
	running_sum *r = &f->r;
	if (less(r->slope, r->x)) {
		r->x = subtract(r->x, r->slope);
	} else {
		f->below = false;
		r->x = less(r->x, r->slope) ? subtract(r->slope, r->x)
		    : binary64{0, 0};
	}
	r->step++;
	r->left = -1;
}

static void
lower_at_once(running_sum *r, int64_t count)
{
	r->x.m -= r->each * (uint64_t)count;
	r->step += count;
	if (r->left != INT64_MAX)
		r->left -= count;
}

int64_t
fill_value_at(fill *f, int64_t n)
{
	assert(n >= f->r.step);
	running_sum *r = &f->r;
	while (f->below && r->step < n) {
		plan_below(r);
		if (r->left == 0)
			add_alone_below(f);
		else
			lower_at_once(r, r->left < n - r->step ? r->left
			    : n - r->step);
	}
	const int64_t v = f->below ? -truncated(r->x) : running_floor_at(r, n);
	return f->negate ? -v : v;
}

fill_line
fill_straight(fill *f)
{
	running_sum *r = &f->r;
	if (f->below)
		plan_below(r);
	else
		plan(r);
	fill_line l = {0, 0, 0, f->negate ? -1 : 1, r->step, r->left};
	// Below 2^-11 the value stays 0 within the binade.
	if (r->x.m == 0 || r->x.e <= -64)
		return l;
	l.c0 = f->below ? -(int64_t)r->x.m : (int64_t)r->x.m;
	l.each = r->each;
	l.shift = -r->x.e;
	return l;
}
