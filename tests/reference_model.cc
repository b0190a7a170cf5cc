/*
 * Builds a reference line by redoing, in exact 128-bit integers, floating-point steps at three
 * widths: 64 bits as in long double, 53 as in double and 24 as in float. Each value is kept as n *
 * 2^e, so it is rounded only where a call to round_to or round_quotient asks. reference_line steps
 * a position that starts at shadow + range / 255 and grows by half each pass. At each floored,
 * clamped position it puts an entry whose level comes from pow of the ratio, and it ends with
 * maxout at highlight and at maxin.
 */
#include "reference_model.h"

#include <cmath>
#include <cstdio>

namespace {

typedef unsigned __int128 u128;

// n * 2^e, with n < 2^127.
struct binary {
	u128 n;
	int e;
};

int
bit_length(u128 n)
{
	int len = 0;
	while (n != 0) {
		n >>= 1;
		len++;
	}
	return len;
}

// Rounds n * 2^e to a significand of the given width, to nearest, ties to
// even. sticky says that the true value lies a little above n * 2^e.
binary
round_to(binary b, int width, bool sticky = false)
{
	int len = bit_length(b.n);
	if (len <= width)
		return b;
	int drop = len - width;
	u128 kept = b.n >> drop;
	u128 rest = b.n & ((u128(1) << drop) - 1);
	u128 half = u128(1) << (drop - 1);
	// Rounds up above half, and at exactly half when sticky or when kept is odd: 11 at width 2
	// keeps 2, drops 3, which is above 2, and gives 3 * 2^2 = 12.
	if (rest > half || (rest == half && (sticky || (kept & 1))))
		kept++;
	return {kept, b.e + drop};
}

// num / den rounded to the given width; num > 0.
binary
round_quotient(u128 num, u128 den, int width)
{
	// Enough quotient bits that only the remainder's sign is left over.
	int shift = width + 1 + bit_length(den) - bit_length(num);
	if (shift < 0)
		shift = 0;
	u128 scaled = num << shift;
	// A nonzero remainder sets sticky, so a quotient that falls on a halfway point of its
	// truncated bits rounds up.
	return round_to({scaled / den, -shift}, width, scaled % den != 0);
}

binary
sum(binary a, binary b)
{
	int e = a.e < b.e ? a.e : b.e;
	return {(a.n << (a.e - e)) + (b.n << (b.e - e)), e};
}

binary
from_double(double d)
{
	int e;
	double m = std::frexp(d, &e);
	return {u128(std::ldexp(m, 53)), e - 53};
}

double
to_double(binary b)
{
	return std::ldexp(double(b.n), b.e);
}

u128
floor_of(binary b)
{
	if (b.e >= 0)
		return b.n << b.e;
	// An exponent of -128 or below shifts out every bit, so the floor is 0.
	return b.e > -128 ? b.n >> -b.e : 0;
}

bool
less(binary a, int64_t integer)
{
	if (a.e >= 0)
		return (a.n << a.e) < u128(integer);
	return a.n < (u128(integer) << -a.e);
}

void
append(std::string &line, int64_t index, int64_t value)
{
	char entry[48];
	snprintf(entry, sizeof entry, "%s[%lld]%lld", line.empty() ? "" : "-",
	    (long long)index, (long long)value);
	line += entry;
}

}  // namespace

std::string
reference_line(double gamma, int32_t shadow, int32_t highlight, int32_t maxin,
    int32_t maxout)
{
	const int64_t range = int64_t(highlight) - shadow;
	std::string line;

	const binary quotient = round_quotient(u128(range), 255, 64);
	const binary first = round_to(sum({u128(shadow), 0}, quotient), 64);
	// The stepping position lives in 24 bits, as in a float.
	binary working = round_to(first, 24);

	append(line, 0, 0);
	if (shadow > 0)
		append(line, shadow, 0);
	if (less(working, highlight)) {
		binary g = from_double(gamma);
		binary inverse = round_quotient(u128(1) << 64, g.n, 64);
		// Shifts the exponent back for the 2^64 numerator and for gamma's own exponent; rounding
		// to 64 and then 53 bits gives 1 / gamma as a long double result stored in a double.
		inverse.e -= 64 + g.e;
		const double exponent = to_double(round_to(inverse, 53));
		const int64_t highlight_single =
		    int64_t(floor_of(round_to({u128(highlight), 0}, 24)));

		do {
			int64_t index = int64_t(floor_of(working));
			// Clamps the floored position to shadow..highlight, so the ratio stays within 0..1.
			if (index < shadow)
				index = shadow;
			if (index > highlight)
				index = highlight;
			const binary position = round_to(working, 24);
			double ratio = 0;
			if (index > shadow) {
				binary r = round_quotient(u128(index - shadow),
				    u128(range), 64);
				ratio = to_double(round_to(r, 53));
			}
			const double power = std::pow(ratio, exponent);
			int64_t value = 0;
			if (power > 0) {
				binary y = from_double(power);
				value = int64_t(floor_of(round_to({y.n * u128(maxout),
				    y.e}, 64)));
			}
			append(line, index, value);
			// The next position is exactly 1.5 times this rounded one, and it is rounded to 24
			// bits again on the next pass.
			working = {position.n * 3, position.e - 1};
		} while (less(working, highlight_single));
	}
	// Every line closes at maxout, at highlight and at maxin.
	append(line, highlight, maxout);
	append(line, maxin, maxout);
	return line;
}
