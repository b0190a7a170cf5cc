#ifndef TALVIK_EXTENDED_H_
#define TALVIK_EXTENDED_H_

#include <float.h>
#include <stdint.h>

// The table's arithmetic runs in the 80-bit extended format: a 64-bit
// significand, rounding to nearest with ties to even. Where long double is
// that format the hardware does it; elsewhere soft_extended does, for the
// few operations the table needs and for non-negative finite values whose
// conversions to float and double stay within their normal range.
struct soft_extended {
	uint64_t m;  // 0, or with its top bit set
	int32_t e;   // the value is m * 2^e

	soft_extended() = default;
	// From values that are not negative, and finite.
	explicit soft_extended(int32_t v);
	explicit soft_extended(double v);

	// Within the normal range of the target type.
	explicit operator float() const;
	explicit operator double() const;
	// Truncates toward zero; the value must lie below 2^31.
	explicit operator int32_t() const;
};

soft_extended operator+(soft_extended a, soft_extended b);
soft_extended operator*(soft_extended a, soft_extended b);
soft_extended operator/(soft_extended a, soft_extended b);

#if LDBL_MANT_DIG == 64 && !defined(TALVIK_SOFT_EXTENDED)
typedef long double extended;
#else
typedef soft_extended extended;
#endif

#endif
