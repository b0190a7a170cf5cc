#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "draws.h"
#include "levels.h"

namespace {

typedef long double real;

// The curve in long double with the tool's exponent: f(x) and the x where
// f reaches level - 1/2.
real
curve_value(const curve &c, real x)
{
	return c.maxout * powl(x / c.range, (real)c.e);
}

real
curve_place(const curve &c, real level)
{
	return c.range * powl((level - 0.5L) / c.maxout, (real)c.gamma);
}

// A few curves of every shape the fit meets. Where the power is a whole
// number below 5 (gamma 2, 3, 4 for a level's place, 0.5 and 0.25 for
// f), the series is exact but for its roundings, and its bound is the
// margin for those alone.
const curve_params shapes[] = {
	{2, 0, 16383, 16383, 255},
	{3, 100, 1000000, 1000000, 65535},
	{4, 0, 2000000, 2000000, 2000000},
	{0.5, 0, 4095, 4095, 255},
	{0.25, 0, 200000, 200000, 2000000},
	{2.2, 0, 16383, 16383, 255},
	{0.45, 0, 4095, 4095, 255},
	{0.3, 10, 65535, 65535, 65535},
	{1.8, 0, 1 << 20, 1 << 20, 1000000},
	{4.9, 0, 2000000000, 2000000000, 2097151},
	{0.1, 0, 100000, 100000, 2000000},
	{1.0001, 0, 44056816, 44056816, 2097151},
	{0.9999, 0, 3000000, 3000000, 2097151},
};

// Where the series is used, it lies within its bound of the curve, for x
// to f(x) and for a level to where it starts, from anchors all over the
// curve and at every distance it reaches, the nearest above all: there the
// rest of the series is nothing, and only the anchor's own error and the
// roundings are left for the bound to cover.
TEST(Series, WithinItsBoundOfTheCurve)
{
	std::mt19937_64 rng(test_seed());
	double worst = 0;
	for (const curve_params &p : shapes) {
		SCOPED_TRACE(std::to_string(p.gamma) + " " + std::to_string(p.highlight) +
		    " " + std::to_string(p.maxout));
		const curve c = curve_of(p);
		series by_index, by_level;
		shape_series(&by_index, c.e, c.maxout);
		shape_series(&by_level, c.gamma, (double)c.range);
		for (int n = 0; n < 20000; n++) {
			const int64_t x = 32 + (int64_t)(rng() % (uint64_t)(c.range - 64));
			anchor_series(&by_index, (double)x, (double)curve_value(c, x));
			const int64_t k = n % 4 == 0 ? 1 + (int64_t)(rng() % 4) :
			    1 + (int64_t)(rng() % (uint64_t)(x / 16 + 1));
			double v, error;
			if (x + k < c.range && from_series(by_index, (double)k, &v, &error)) {
				const double off = fabs((double)(v - curve_value(c, x + k)));
				ASSERT_LE(off, error) << "f at " << x + k << " from " << x;
				worst = fmax(worst, off / error);
			}
			const int32_t level = 32 + (int32_t)(rng() % (uint64_t)(c.maxout - 64));
			anchor_series(&by_level, level - 0.5, (double)curve_place(c, level));
			const int32_t up = n % 4 == 0 ? 1 + (int32_t)(rng() % 4) :
			    1 + (int32_t)(rng() % (uint64_t)(level / 16 + 1));
			if (level + up < c.maxout &&
			    from_series(by_level, (double)up, &v, &error)) {
				const double off = fabs((double)(v - curve_place(c, level + up)));
				ASSERT_LE(off, error) << "level " << level + up << " from " << level;
				worst = fmax(worst, off / error);
			}
		}
	}
	printf("the series' error reaches %.3f of its bound\n", worst);
}

// The runs the fit finds, through the series and the pows, are the
// stretches of one level_at, index by index.
TEST(Runs, AreTheStretchesOfOneLevel)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	const double gammas[] = {0.1, 0.3, 0.45, 0.7, 1, 1.0001, 1.8, 2.2, 5};
	static runs r;
	// The curve meets a half level at a whole index (38 * 0.25^e at 750),
	// where the level's start from the inverse must yield to level_at.
	const curve_params tie = {0.99999999999999989, 0, 3000, 3000, 38};
	for (int n = -1; n < 60; n++) {
		const int32_t range = 1 + (int32_t)(rng() % 200000);
		const int32_t maxout = (int32_t)(rng() % (n % 3 == 0 ? 300 : 200000));
		const curve_params p = n < 0 ? tie :
		    curve_params{gammas[n % 9], 0, range, range, maxout};
		SCOPED_TRACE(describe_draw(seed, n, p, "--fit "));
		const curve c = curve_of(p);
		start_runs(c, &r);
		int j = 0;
		for (int64_t x = 0; x <= c.range; x++) {
			const int32_t level = level_at(c, x);
			if (x > 0 && level != level_at(c, x - 1)) {
				j++;
				ASSERT_TRUE(have_run(c, &r, j)) << "no run at " << x;
				ASSERT_EQ(r.start[j], x);
			}
			ASSERT_EQ(r.level[j], level) << "at " << x;
		}
		EXPECT_FALSE(have_run(c, &r, j + 1));
	}
}

}  // namespace
