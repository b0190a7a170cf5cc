#ifndef TALVIK_READER_H_
#define TALVIK_READER_H_

#include <stdint.h>

// The running sum by which a scanning front end fills its table between
// two entries of a line (front_table.h has the rest of its rule). Between
// two entries (i0, v0) and (i1, v1), i1 > i0, it
// starts a running value x = v0, a binary64 double, computes
// slope = (v1 - v0) / (i1 - i0) in double, and for each index
// k = i0 + 1 .. i1 - 1 adds the slope to x, rounding to nearest (ties to
// even), and stores x truncated toward zero.
//
// The running value is computed here in exact integer arithmetic, not with
// the machine's doubles (x87 rounds twice), so that every machine reads a
// line as that front end does. Within one binade each addition moves x by
// the same whole number of units in the last place (after at most one step
// that settles a tie to even), so runs of additions are taken at once and
// only the steps across a binade's edge one by one: a chord costs by the
// binades its value crosses, not by its length.

// A non-negative binary64 value m * 2^e: m is 0, or in [2^52, 2^53).
struct binary64 {
	uint64_t m;
	int e;
};

// n / d rounded to nearest, ties to even, for 0 < n, d < 2^32, in
// integers: what the front end's division gives on any machine.
binary64 divide_exactly(uint64_t n, uint64_t d);

// The running value between two entries.
struct running_sum {
	binary64 x;
	binary64 slope;
	int64_t step;  // additions made so far
	// Additions that can be taken at once from x, each moving its
	// significand by each; 0 when the next must be made alone, -1 when
	// not yet known.
	int64_t left;
	uint64_t each;
};

// The running value at the first entry of a chord from value v0 to v1
// over length indices; 0 <= v0 <= v1 <= 2^31, length >= 1.
void start_running_sum(running_sum *r, int64_t v0, int64_t v1,
    int64_t length);

// Makes additions until step n (n >= r->step) and returns the value then
// truncated toward zero; 2^31 or more where the front end's cast would
// not hold it.
int64_t running_floor_at(running_sum *r, int64_t n);

// The first step n from r->step up to limit at which the truncated value
// exceeds level, advancing r to it; limit + 1, with r at limit, when
// there is none.
int64_t running_first_above(running_sum *r, int64_t level, int64_t limit);

// Whether the running value of a chord from v0 > 0 to v1 over length
// indices stays within v0's binade for its first `additions` additions
// (length - 1 reach the chord's last index before its end, length reach
// its end), each moving it by the same d units of 2^e: then the front
// end's values there are those of the exact line from v0 with slope
// d * 2^e, truncated.
bool running_sum_is_straight(int64_t v0, int64_t v1, int64_t length,
    int64_t additions, uint64_t *d, int *e);

// The front end's fill between two entries of any line: values of either
// sign, the chord rising or falling. A falling chord is followed as the
// rising one from -v0 to -v1, its negation: the division, each addition's
// rounding to nearest and the truncation toward zero are all symmetric
// about 0. A rising sum below 0 lowers its magnitude, in whole units of its
// binade as a rising one raises it, until it reaches or crosses 0.
struct fill {
	running_sum r;  // below 0, r.x is the running value's magnitude
	bool below;     // the running value is below 0
	bool negate;    // a falling chord, followed as its negation
};

// |v0|, |v1| <= 2^31, length >= 1.
void start_fill(fill *f, int64_t v0, int64_t v1, int64_t length);

// The value after n additions (n >= the additions made), truncated toward
// zero.
int64_t fill_value_at(fill *f, int64_t n);

// The fill's values from its own step on, as far as its additions are
// alike: after k more additions, 0 <= k <= count, the value is
// sign * trunc((c0 + each * k) / 2^shift), where |c0 + each * k| < 2^53
// and keeps the sign of c0. count is INT64_MAX where the value no longer
// moves, and 0 where the next addition must be made alone.
struct fill_line {
	int64_t c0;
	uint64_t each;
	int shift;
	int sign;
	int64_t step;  // the fill's own
	int64_t count;
};

fill_line fill_straight(fill *f);

#endif
