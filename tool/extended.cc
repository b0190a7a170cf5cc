#include "extended.h"

#include <assert.h>
#include <math.h>
#include <string.h>

// The IEEE 754 binary64 layout: a sign bit, 11 exponent bits biased by
// 1023 and 52 fraction bits. A normal double is (2^52 + fraction) *
// 2^(biased - 1023 - 52); a subnormal one fraction * 2^(1 - 1023 - 52).
constexpr int double_fraction_bits = 52;
constexpr int32_t double_exponent_mask = 0x7ff;
constexpr int32_t double_bias = 1023;
constexpr int32_t double_subnormal_exponent =
    1 - double_bias - double_fraction_bits;  // -1074
// Shifting the 53-bit significand to the top of 64 bits.
constexpr int double_to_top = 64 - 1 - double_fraction_bits;

static int
leading_zeros(uint64_t v)
{
	return __builtin_clzll(v);
}

// Rounds hi plus a fraction of its last place to 64 bits, to nearest with
// ties to even. half says the fraction is at least one half, rest that
// anything lies beyond that half.
static soft_extended
round_to_64(uint64_t hi, int32_t e, bool half, bool rest)
{
	soft_extended r;

	if (half && (rest || (hi & 1))) {
		hi++;
		if (hi == 0) {
			hi = uint64_t(1) << 63;
			e++;
		}
	}
	r.m = hi;
	r.e = e;
	return r;
}

static soft_extended
zero()
{
	soft_extended r;
	r.m = 0;
	r.e = 0;
	return r;
}

soft_extended::soft_extended(int32_t v)
{
	assert(v >= 0);
	if (v == 0) {
		m = 0;
		e = 0;
		return;
	}
	const int shift = leading_zeros(uint64_t(v));
	m = uint64_t(v) << shift;
	e = -shift;
}

soft_extended::soft_extended(double v)
{
	assert(v >= 0 && isfinite(v));
	uint64_t bits;
	memcpy(&bits, &v, sizeof bits);
	const int32_t biased = int32_t(bits >> double_fraction_bits) &
	    double_exponent_mask;
	const uint64_t fraction = bits &
	    ((uint64_t(1) << double_fraction_bits) - 1);

	if (biased == 0) {
		if (fraction == 0) {
			m = 0;
			e = 0;
			return;
		}
		const int shift = leading_zeros(fraction);
		m = fraction << shift;
		e = double_subnormal_exponent - shift;
		return;
	}
	m = (fraction | uint64_t(1) << double_fraction_bits) << double_to_top;
	e = biased - double_bias - double_fraction_bits - double_to_top;
}

// Keeps the top width bits of m, rounded to nearest with ties to even;
// returns them with the exponent of their last place.
static uint64_t
narrow(uint64_t m, int32_t e, int width, int32_t *last_place)
{
	const int drop = 64 - width;
	uint64_t kept = m >> drop;
	const uint64_t rest = m & ((uint64_t(1) << drop) - 1);
	const uint64_t half = uint64_t(1) << (drop - 1);

	*last_place = e + drop;
	if (rest > half || (rest == half && (kept & 1)))
		kept++;  // may reach 2^width, which converts exactly all the same
	return kept;
}

// m * 2^e rounded to a type of digits bits, given as a double, which holds
// it exactly; the value must lie within that type's normal range, given by
// its min_exp and max_exp, where all digits bits are kept.
static double
rounded(uint64_t m, int32_t e, int digits, [[maybe_unused]] int min_exp,
    [[maybe_unused]] int max_exp)
{
	if (m == 0)
		return 0;
	assert(e + 63 >= min_exp - 1 && e + 63 < max_exp);
	int32_t last;
	const uint64_t kept = narrow(m, e, digits, &last);
	return ldexp(double(kept), last);
}

soft_extended::operator float() const
{
	return float(rounded(m, e, FLT_MANT_DIG, FLT_MIN_EXP, FLT_MAX_EXP));
}

soft_extended::operator double() const
{
	return rounded(m, e, DBL_MANT_DIG, DBL_MIN_EXP, DBL_MAX_EXP);
}

soft_extended::operator int32_t() const
{
	if (m == 0 || e <= -64)
		return 0;
	assert(e < 0 && (m >> -e) <= INT32_MAX);
	return int32_t(m >> -e);
}

soft_extended
operator+(soft_extended a, soft_extended b)
{
	if (b.m == 0)
		return a;
	if (a.m == 0)
		return b;
	if (a.e < b.e) {
		soft_extended t = a;
		a = b;
		b = t;
	}

	// Less than half of a's last place, b cannot change the rounded sum.
	const int32_t d = a.e - b.e;
	if (d > 64)
		return a;

	// b aligned to a's last place: its whole part and its fraction.
	const uint64_t bh = d == 64 ? 0 : b.m >> d;
	const uint64_t bl = d == 0 ? 0 : b.m << (64 - d);
	uint64_t hi = a.m + bh;
	uint64_t lo = bl;
	int32_t e = a.e;
	if (hi < a.m) {
		// The bit shifted out is 0: bl ends in 64 - d zero bits.
		lo = (lo >> 1) | (hi << 63);
		hi = (hi >> 1) | (uint64_t(1) << 63);
		e++;
	}
	return round_to_64(hi, e, lo >> 63, (lo << 1) != 0);
}

soft_extended
operator*(soft_extended a, soft_extended b)
{
	if (a.m == 0 || b.m == 0)
		return zero();

	// The 128-bit product from four 32-bit partial products.
	const uint64_t a0 = a.m & 0xffffffff, a1 = a.m >> 32;
	const uint64_t b0 = b.m & 0xffffffff, b1 = b.m >> 32;
	const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
	const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
	uint64_t lo = (mid << 32) | (p00 & 0xffffffff);
	uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
	int32_t e = a.e + b.e + 64;

	if ((hi >> 63) == 0) {
		hi = (hi << 1) | (lo >> 63);
		lo <<= 1;
		e--;
	}
	return round_to_64(hi, e, lo >> 63, (lo << 1) != 0);
}

soft_extended
operator/(soft_extended a, soft_extended b)
{
	assert(b.m != 0);
	if (a.m == 0)
		return zero();

	// Long division, one quotient bit a step. The partial remainder is
	// 65 bits wide: carry and r.
	uint64_t r = a.m;
	bool carry = false;
	int32_t e = a.e - b.e - 63;
	if (r < b.m) {
		carry = r >> 63;
		r <<= 1;
		e--;
	}
	uint64_t q = 0;
	for (int i = 0; i < 64; i++) {
		q <<= 1;
		if (carry || r >= b.m) {
			r -= b.m;
			q |= 1;
		}
		carry = r >> 63;
		r <<= 1;
	}
	// carry and r now hold twice the remainder: compare it with b.
	const bool half = carry || r >= b.m;
	return round_to_64(q, e, half, carry || r != b.m);
}
