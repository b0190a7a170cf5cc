// The software extended type against the hardware's 80-bit long double, on
// random operands and on the edges where rounding is decided: ties, sums and
// products that carry into the next power of two, and the largest 32-bit
// integers.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "draws.h"
#include "extended.h"

#if LDBL_MANT_DIG == 64

namespace {

const int runs = 1000000;

soft_extended
soft(long double v)
{
	soft_extended s;
	if (v == 0) {
		s.m = 0;
		s.e = 0;
		return s;
	}
	int e;
	const long double fraction = frexpl(v, &e);
	s.m = (uint64_t)ldexpl(fraction, 64);
	s.e = e - 64;
	return s;
}

long double
hard(soft_extended s)
{
	return ldexpl((long double)s.m, s.e);
}

::testing::AssertionResult
same(soft_extended got, long double want)
{
	const soft_extended w = soft(want);
	if (got.m == w.m && (got.m == 0 || got.e == w.e))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << std::hex << "soft " << got.m
	    << " * 2^" << std::dec << got.e << ", hardware " << std::hex << w.m
	    << " * 2^" << std::dec << w.e;
}

// Operands as the table meets them and as rounding edges make them: full
// random significands, sparse ones (whose sums and products are often exact
// or ties), all ones (which carry into the next power of two), and single
// bits.
struct operands {
	std::mt19937_64 rng{test_seed()};

	uint64_t significand()
	{
		uint64_t m;
		switch (rng() % 5) {
		case 0: {
			m = 0;
			for (int i = rng() % 4; i >= 0; i--)
				m |= uint64_t(1) << (rng() % 64);
			break;
		}
		case 1: m = ~uint64_t(0) << (rng() % 3); break;
		case 2: m = ~uint64_t(0) >> (rng() % 64); break;
		default: m = rng(); break;
		}
		return m | uint64_t(1) << 63;
	}

	soft_extended value(int spread)
	{
		soft_extended s;
		s.m = significand();
		s.e = int32_t(rng() % (2 * spread + 1)) - spread - 63;
		return s;
	}
};

TEST(SoftExtended, SumMatchesHardware)
{
	operands o;
	for (int i = 0; i < runs; i++) {
		const soft_extended a = o.value(70), b = o.value(70);
		ASSERT_TRUE(same(a + b, hard(a) + hard(b))) << "case " << i;
	}
}

TEST(SoftExtended, SumRoundsTiesToEven)
{
	operands o;
	for (int d = 1; d < 64; d++) {
		for (int i = 0; i < 1000; i++) {
			soft_extended a = o.value(0), b = o.value(0);
			// b's bits below a's last place are exactly one half.
			b.m = (b.m & ~((uint64_t(2) << (d - 1)) - 1)) |
			    uint64_t(1) << (d - 1);
			b.m |= uint64_t(1) << 63;
			b.e = a.e - d;
			ASSERT_TRUE(same(a + b, hard(a) + hard(b))) << "d " << d;
		}
	}
}

TEST(SoftExtended, ProductMatchesHardware)
{
	operands o;
	for (int i = 0; i < runs; i++) {
		const soft_extended a = o.value(40), b = o.value(40);
		ASSERT_TRUE(same(a * b, hard(a) * hard(b))) << "case " << i;
	}
	// (1 + 2^-63)(1.5): the dropped bits are exactly one half.
	soft_extended a, b;
	a.m = (uint64_t(1) << 63) + 1;
	b.m = uint64_t(3) << 62;
	a.e = b.e = -63;
	EXPECT_TRUE(same(a * b, hard(a) * hard(b)));
}

TEST(SoftExtended, QuotientMatchesHardware)
{
	operands o;
	for (int i = 0; i < runs; i++) {
		const soft_extended a = o.value(40), b = o.value(40);
		ASSERT_TRUE(same(a / b, hard(a) / hard(b))) << "case " << i;
	}
}

TEST(SoftExtended, ConversionsFromIntAndDouble)
{
	std::mt19937_64 rng(test_seed());
	const int32_t ints[] = {0, 1, 2, 3, 255, 16383, 1 << 24, (1 << 24) + 1,
	    INT32_MAX - 1, INT32_MAX};
	for (int32_t v : ints)
		EXPECT_TRUE(same(soft_extended(v), (long double)v)) << v;
	const double doubles[] = {0.0, 0.1, 1.0, 5.0, DBL_MIN, DBL_MAX,
	    DBL_TRUE_MIN, std::nextafter(1.0, 2.0)};
	for (double v : doubles)
		EXPECT_TRUE(same(soft_extended(v), (long double)v)) << v;

	for (int i = 0; i < runs; i++) {
		const int32_t v = int32_t(rng() >> (33 + rng() % 31));
		ASSERT_TRUE(same(soft_extended(v), (long double)v)) << v;
		uint64_t bits = rng() % 0x7ff0000000000000;
		double d;
		memcpy(&d, &bits, sizeof d);
		ASSERT_TRUE(same(soft_extended(d), (long double)d)) << d;
	}
}

TEST(SoftExtended, ConversionsToFloatDoubleAndInt)
{
	operands o;
	for (int i = 0; i < runs; i++) {
		// Within float's normal range, as the table's values are.
		const soft_extended a = o.value(100);
		const long double h = hard(a);
		ASSERT_EQ((float)a, (float)h) << std::hex << a.m << " " << a.e;
		ASSERT_EQ((double)a, (double)h) << std::hex << a.m << " " << a.e;

		// Below 2^31, with and without a fraction.
		soft_extended b = a;
		b.e = -63 - int32_t(o.rng() % 80) + 31 - 1;
		ASSERT_EQ((int32_t)b, (int32_t)hard(b)) << std::hex << b.m << " "
		    << b.e;
	}
	// Ties at the 24th and 53rd bit, and carries into a power of two.
	for (uint64_t m : {uint64_t(0x8000008000000000), uint64_t(0x8000018000000000),
	    uint64_t(0x8000000000000400), uint64_t(0x8000000000000c00),
	    ~uint64_t(0), ~uint64_t(0) << 10, ~uint64_t(0) << 39}) {
		soft_extended a;
		a.m = m;
		a.e = -63;
		EXPECT_EQ((float)a, (float)hard(a)) << std::hex << m;
		EXPECT_EQ((double)a, (double)hard(a)) << std::hex << m;
	}
	soft_extended top;
	top.m = ~uint64_t(0);
	top.e = -33;  // just below 2^31
	EXPECT_EQ((int32_t)top, INT32_MAX);
}

}  // namespace

#endif
