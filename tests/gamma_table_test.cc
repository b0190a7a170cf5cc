#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "gamma_table.h"

namespace {

TEST(ReadParams, EmptyArgumentVectorTakesEveryDefault)
{
	char *argv[] = {nullptr};
	curve_params p = read_params(0, argv);

	EXPECT_EQ(p.gamma, 1.0);
	EXPECT_EQ(p.shadow, 0);
	EXPECT_EQ(p.highlight, 16383);
	EXPECT_EQ(p.maxin, 16383);
	EXPECT_EQ(p.maxout, 255);
	EXPECT_STREQ(invocation_name(0, argv), "talvik");
}

// What every admitted parameter set must give, far above 2^24 too.
void
expect_well_formed(const curve_params &p)
{
	gamma_table t;
	sample_gamma_table(p, &t);

	const int fixed_head = p.shadow > 0 ? 2 : 1;
	ASSERT_GE(t.count, fixed_head + 2);
	EXPECT_LE(t.count, 19);
	EXPECT_EQ(t.entry[0].index, 0);
	EXPECT_EQ(t.entry[0].value, 0);
	if (p.shadow > 0) {
		EXPECT_EQ(t.entry[1].index, p.shadow);
		EXPECT_EQ(t.entry[1].value, 0);
	}
	EXPECT_EQ(t.entry[t.count - 2].index, p.highlight);
	EXPECT_EQ(t.entry[t.count - 2].value, p.maxout);
	EXPECT_EQ(t.entry[t.count - 1].index, p.maxin);
	EXPECT_EQ(t.entry[t.count - 1].value, p.maxout);
	for (int i = fixed_head; i < t.count - 2; i++) {
		EXPECT_GE(t.entry[i].index, p.shadow);
		EXPECT_LE(t.entry[i].index, p.highlight);
		EXPECT_GE(t.entry[i].value, 0);
		EXPECT_LE(t.entry[i].value, p.maxout);
	}
	for (int i = 1; i < t.count; i++) {
		EXPECT_GE(t.entry[i].index, t.entry[i - 1].index);
		EXPECT_GE(t.entry[i].value, t.entry[i - 1].value);
	}

	char line[gamma_line_capacity];
	std::string expected;
	for (int i = 0; i < t.count; i++) {
		char e[32];
		snprintf(e, sizeof e, "%s[%" PRId32 "]%" PRId32, i ? "-" : "",
		    t.entry[i].index, t.entry[i].value);
		expected += e;
	}
	EXPECT_EQ(std::string(line, format_gamma_table(t, line)), expected);
}

// Draws admitted parameter sets across the whole 32-bit range, weighted
// toward the places where single precision runs out.
curve_params
draw_params(std::mt19937_64 &rng)
{
	const int32_t top = INT32_MAX;
	auto pick = [&](int64_t lo, int64_t hi) {
		return (int32_t)std::uniform_int_distribution<int64_t>(lo, hi)(rng);
	};
	auto near = [&](int64_t at) {
		return std::clamp<int64_t>(at + pick(-8, 8), 1, top);
	};

	curve_params p;
	switch (pick(0, 4)) {
	case 0: p.highlight = (int32_t)near(1 << 24); break;
	case 1: p.highlight = (int32_t)near(top); break;
	case 2: p.highlight = (int32_t)near(int64_t(1) << pick(1, 30)); break;
	default: p.highlight = pick(1, top); break;
	}
	switch (pick(0, 3)) {
	case 0: p.shadow = std::max(0, p.highlight - pick(1, 3)); break;
	case 1: p.shadow = 0; break;
	default: p.shadow = pick(0, p.highlight - 1); break;
	}
	p.maxin = pick(0, 1) ? p.highlight : pick(p.highlight, top);
	switch (pick(0, 3)) {
	case 0: p.maxout = 0; break;
	case 1: p.maxout = top; break;
	default: p.maxout = pick(0, top); break;
	}
	const double edges[] = {0.1, std::nextafter(0.1, 1.0), 1.0, 5.0,
	    std::nextafter(5.0, 0.0)};
	p.gamma = pick(0, 1) ? edges[pick(0, 4)]
	    : std::uniform_real_distribution<double>(0.1, 5.0)(rng);
	return p;
}

TEST(SampleGammaTable, WellFormedAcrossThe32BitRange)
{
	const uint64_t seed = 20261212;
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 200000; n++) {
		curve_params p = draw_params(rng);
		SCOPED_TRACE(testing::Message() << "seed " << seed << " draw " << n
		    << ": " << p.gamma << " " << p.shadow << " " << p.highlight
		    << " " << p.maxin << " " << p.maxout);
		expect_well_formed(p);
		if (testing::Test::HasFailure())
			return;
	}
}

}  // namespace
