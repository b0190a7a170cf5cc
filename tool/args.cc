#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "talvik.h"

[[noreturn]] static void
usage(const char *prog)
{
	printf("Usage: %s gamma [shadow [highlight [maxin [maxout]]]]\n", prog);
	finish(prog, -1);
}

// Decimal only, and numerals beyond 32 bits saturate instead of wrapping:
// strtol already saturates at the bounds of long.
static int32_t
to_int32(const char *s)
{
	long v = strtol(s, nullptr, 10);

	if (v > INT32_MAX)
		return INT32_MAX;
	if (v < INT32_MIN)
		return INT32_MIN;
	return (int32_t)v;
}

const char *
invocation_name(int argc, char *const argv[])
{
	return argc > 0 ? argv[0] : "talvik";
}

curve_params
read_params(int argc, char *const argv[])
{
	curve_params p = {1.0, 0, 16383, 16383, 255};

	// An empty vector has no name to print; it takes every default.
	if (argc == 1 || argc > 6)
		usage(argv[0]);
	if (argc > 1)
		p.gamma = strtod(argv[1], nullptr);
	if (argc > 2)
		p.shadow = to_int32(argv[2]);
	if (argc > 3)
		p.highlight = to_int32(argv[3]);
	if (argc > 4)
		p.maxin = to_int32(argv[4]);
	if (argc > 5)
		p.maxout = to_int32(argv[5]);
	return p;
}

void
check_params(const char *prog, const curve_params &p)
{
	if (p.shadow < 0) {
		printf("%s error: shadow=%d < 0\n", prog, p.shadow);
		finish(prog, -1);
	}
	if (p.highlight < 0) {
		printf("%s error: highlight=%d < 0\n", prog, p.highlight);
		finish(prog, -1);
	}
	if (p.maxin < 0) {
		printf("%s error: maxin=%d < 0\n", prog, p.maxin);
		finish(prog, -1);
	}
	if (p.maxout < 0) {
		printf("%s error: maxout=%d < 0\n", prog, p.maxout);
		finish(prog, -1);
	}
	if (p.shadow >= p.highlight) {
		printf("%s error: shadow=%d >= highlight=%d\n", prog, p.shadow,
		    p.highlight);
		finish(prog, -1);
	}
	if (p.highlight > p.maxin) {
		printf("%s error: highlight=%d > maxin=%d\n", prog, p.highlight,
		    p.maxin);
		finish(prog, -1);
	}
	// NaN passes both comparisons, and the sampler cannot take it.
	if (p.gamma < 0.1 || p.gamma > 5 || std::isnan(p.gamma)) {
		printf("%s error: gamma=%f out of range [0.1;5]\n", prog,
		    p.gamma);
		finish(prog, -1);
	}
}
