#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draws.h"
#include "reader.h"

namespace {

// The front end's own loop, in the machine's doubles: this suite runs on
// x86-64, whose doubles round each addition once, as the front end's do.
std::vector<int64_t>
chord_by_doubles(int32_t v0, int32_t v1, int64_t length)
{
	std::vector<int64_t> t = {v0};
	double x = v0;
	const double slope = ((double)v1 - x) / (double)length;
	for (int64_t k = 1; k < length; k++) {
		x += slope;
		t.push_back(x < 0x1p62 ? (int64_t)x : INT64_MAX);
	}
	return t;
}

// Chords drawn toward what makes the running value stray: values near
// 2^31 and near 0, lengths that divide the rise or miss it by one, slopes
// that are ties in the last place, long flat stretches.
struct chord {
	int32_t v0, v1;
	int64_t length;
};

chord
draw_chord(std::mt19937_64 &rng)
{
	auto below = [&](int64_t n) {
		return (int64_t)std::uniform_int_distribution<int64_t>(0, n - 1)(rng);
	};
	const int32_t tops[] = {1, 3, 255, 4095, 65535, 1 << 24, INT32_MAX};
	const int32_t top = tops[below(7)];
	int32_t v0 = (int32_t)below((int64_t)top + 1);
	if (below(4) == 0)
		v0 = below(2) ? 0 : top;
	int32_t v1 = v0 + (int32_t)below((int64_t)top - v0 + 1);
	int64_t length = 1 + below(below(3) == 0 ? 100000 : 300);
	if (below(4) == 0 && v1 > v0 && v1 - v0 <= 50000)
		length = (v1 - v0) * (1 + below(3)) + below(3) - 1;
	if (length < 1)
		length = 1;
	return {v0, v1, length};
}

TEST(RunningSum, EqualsTheFrontEndsLoop)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 3000; n++) {
		const chord c = draw_chord(rng);
		SCOPED_TRACE("seed " + std::to_string(seed) + ", chord " +
		    std::to_string(n) + ": [0]" + std::to_string(c.v0) + "-[" +
		    std::to_string(c.length) + "]" + std::to_string(c.v1));
		const std::vector<int64_t> want = chord_by_doubles(c.v0, c.v1,
		    c.length);

		// Index by index, and in stretches of one value.
		running_sum r;
		start_running_sum(&r, c.v0, c.v1, c.length);
		for (int64_t k = 0; k < c.length; k++)
			ASSERT_EQ(running_floor_at(&r, k), want[k]) << "at " << k;
		start_running_sum(&r, c.v0, c.v1, c.length);
		for (int64_t k = 0; k < c.length;) {
			const int64_t v = running_floor_at(&r, k);
			const int64_t next = running_first_above(&r, v, c.length - 1);
			for (int64_t i = k; i < next; i++) {
				ASSERT_EQ(want[i], v) << "at " << i;
			}
			if (next < c.length) {
				ASSERT_GT(want[next], v) << "at " << next;
			}
			k = next;
		}
	}
}

// Every chord that starts below 128 and rises by at most 128 over at most
// 128 indices, index by index: the sums that cross a binade's edge and the
// ties in the last place, which the reader adds one at a time, come up in
// all their small forms. Where the reader calls a chord's sum straight, it
// is the exact line of its slope that far.
TEST(RunningSum, EveryShortChordEqualsTheFrontEndsLoop)
{
	for (int32_t v0 = 0; v0 < 128; v0++)
		for (int32_t v1 = v0; v1 <= v0 + 128; v1++)
			for (int64_t length = 1; length <= 128; length++) {
				const std::vector<int64_t> want = chord_by_doubles(v0, v1,
				    length);
				running_sum r;
				start_running_sum(&r, v0, v1, length);
				for (int64_t k = 1; k < length; k++)
					if (running_floor_at(&r, k) != want[k])
						FAIL() << "[0]" << v0 << "-[" << length << "]" << v1
						    << ": " << running_floor_at(&r, k) << " at " << k
						    << ", the loop has " << want[k];
				uint64_t d;
				int e;
				if (!running_sum_is_straight(v0, v1, length, length - 1, &d,
				    &e))
					continue;
				// Within the binade, v0 and the sum are below 2^53 units
				// of 2^e.
				for (int64_t k = 1; k < length; k++)
					if (((((uint64_t)v0 << -e) + d * (uint64_t)k) >> -e) !=
					    (uint64_t)want[k])
						FAIL() << "[0]" << v0 << "-[" << length << "]" << v1
						    << " is called straight but strays at " << k;
			}
}

TEST(DivideExactly, EqualsTheHardwaresDivision)
{
	std::mt19937_64 rng(test_seed());
	for (int n = 0; n < 1000000; n++) {
		const int bits = 1 + (int)(rng() % 32);
		const uint64_t num = 1 + rng() % (((uint64_t)1 << bits) - 1);
		const uint64_t den = 1 + rng() % (((uint64_t)1 << (1 + rng() % 32)) - 1);
		const binary64 q = divide_exactly(num, den);
		ASSERT_EQ(ldexp((double)q.m, q.e), (double)num / (double)den)
		    << num << " / " << den;
		ASSERT_TRUE(q.m >= (uint64_t)1 << 52 && q.m < (uint64_t)1 << 53);
	}
}

// Known cases: ten additions of 0.1 fall short of 1; a tie in the last
// place rounds to even.
TEST(RunningSum, KnownStrays)
{
	running_sum r;
	start_running_sum(&r, 0, 2, 20);
	EXPECT_EQ(running_floor_at(&r, 10), 0);
	EXPECT_EQ(running_floor_at(&r, 11), 1);
	for (const chord &c : {chord{INT32_MAX - 3, INT32_MAX, 3 << 20},
	    chord{1 << 30, (1 << 30) + 1, 1 << 23}, chord{0, 1, 3}}) {
		const std::vector<int64_t> want = chord_by_doubles(c.v0, c.v1,
		    c.length);
		start_running_sum(&r, c.v0, c.v1, c.length);
		EXPECT_EQ(running_floor_at(&r, c.length - 1), want.back());
	}
}

// The fill of any line's chord: values of either sign, rising or falling,
// every value and every stretch of one value as the front end's loop has
// them. Checked index by index and, from each index, the first beyond its
// value in the chord's direction.
void
expect_fill(int64_t v0, int64_t v1, int64_t length)
{
	const std::vector<int64_t> want = chord_by_doubles((int32_t)v0,
	    (int32_t)v1, length);
	fill f;
	start_fill(&f, v0, v1, length);
	for (int64_t k = 0; k < length; k++)
		if (fill_value_at(&f, k) != want[k])
			FAIL() << "[0]" << v0 << "-[" << length << "]" << v1 << ": "
			    << fill_value_at(&f, k) << " at " << k << ", the loop has "
			    << want[k];
	// Line by line, as the measure reads it: every value of each line
	// the fill says is straight.
	start_fill(&f, v0, v1, length);
	for (int64_t k = 0; k < length;) {
		fill_value_at(&f, k);
		const fill_line l = fill_straight(&f);
		const int64_t last = l.count < length - 1 - k ? k + l.count
		    : length - 1;
		for (int64_t i = k; i <= last; i++) {
			const int64_t t = l.c0 + (int64_t)(l.each * (uint64_t)(i - k));
			const int64_t v = l.sign * (t >= 0 ? t >> l.shift
			    : -((-t) >> l.shift));
			if (v != want[i])
				FAIL() << "[0]" << v0 << "-[" << length << "]" << v1
				    << ": the line from " << k << " has " << v << " at " << i
				    << ", the loop has " << want[i];
		}
		k = last + 1;
	}
}

// Every chord between values of -48..48 over at most 64 indices: sums
// that cross 0 from either side, lose or gain a binade at every size, and
// meet ties in the last place in all their small forms.
TEST(Fill, EveryShortSignedChordEqualsTheFrontEndsLoop)
{
	for (int64_t v0 = -48; v0 <= 48; v0++)
		for (int64_t v1 = -48; v1 <= 48; v1++)
			for (int64_t length = 1; length <= 64; length++) {
				expect_fill(v0, v1, length);
				if (HasFatalFailure() || HasFailure())
					return;
			}
}

// Large magnitudes and long chords, drawn: across 0 from near -2^31,
// slopes far below a unit in the last place, falling chords to the
// bottom of the int range.
TEST(Fill, DrawnSignedChordsEqualTheFrontEndsLoop)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	auto any = [&](int64_t lo, int64_t hi) {
		return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
	};
	for (int n = 0; n < 2000; n++) {
		const int64_t tops[] = {3, 255, 65535, 1 << 24, INT32_MAX};
		const int64_t top = tops[any(0, 4)];
		int64_t v0 = any(-top - (top == INT32_MAX), top);
		int64_t v1 = any(-top - (top == INT32_MAX), top);
		if (any(0, 3) == 0)
			v1 = -v0 + any(-2, 2);
		if (v1 > INT32_MAX || v1 < INT32_MIN)
			v1 = v0;
		const int64_t length = 1 + any(0, any(0, 3) == 0 ? 200000 : 300);
		SCOPED_TRACE("seed " + std::to_string(seed));
		expect_fill(v0, v1, length);
		if (HasFailure())
			return;
	}
	for (const chord &c : {chord{INT32_MIN, INT32_MAX, 1 << 20},
	    chord{INT32_MAX, INT32_MIN, 3 << 18}, chord{-3, 2, 1 << 21},
	    chord{INT32_MIN, INT32_MIN + 2, 1 << 21}}) {
		expect_fill(c.v0, c.v1, c.length);
	}
}

}  // namespace
