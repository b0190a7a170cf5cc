#include "draws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

const int32_t top = INT32_MAX;

int64_t
pick(std::mt19937_64 &rng, int64_t lo, int64_t hi)
{
	return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

double
draw_gamma(std::mt19937_64 &rng)
{
	const double edges[] = {0.1, std::nextafter(0.1, 1.0), 1.0,
	    std::nextafter(1.0, 0.0), 5.0, std::nextafter(5.0, 0.0)};
	if (pick(rng, 0, 2) == 0)
		return edges[pick(rng, 0, 5)];

	// A decimal as a user would type it: up to 17 significant digits.
	double g = std::uniform_real_distribution<double>(0.1, 5.0)(rng);
	char text[32];
	snprintf(text, sizeof text, "%.*g", (int)pick(rng, 1, 17), g);
	return strtod(text, nullptr);
}

int32_t
draw_maxout(std::mt19937_64 &rng, int64_t range)
{
	switch (pick(rng, 0, 6)) {
	case 0: return (int32_t)std::min<int64_t>(range, top);
	case 1: return 1 << 16;
	case 2: return top;
	case 3: return 255;
	case 4: return (int32_t)pick(rng, 0, 2);
	default: return (int32_t)pick(rng, 0, top);
	}
}

// The rest of a set whose shadow and highlight are drawn: maxin at
// highlight or above it up to limit, maxout for the range, and gamma.
curve_params
complete_draw(std::mt19937_64 &rng, int64_t shadow, int64_t highlight,
    int64_t limit)
{
	curve_params p;
	p.shadow = (int32_t)shadow;
	p.highlight = (int32_t)highlight;
	p.maxin = pick(rng, 0, 1) ? p.highlight
	    : (int32_t)pick(rng, p.highlight, limit);
	p.maxout = draw_maxout(rng, highlight - shadow);
	p.gamma = draw_gamma(rng);
	return p;
}

// A set whose sampled positions are all exact and whose last lands exactly
// on highlight, as in 1 507 762. With range 255r the first position is
// shadow + r = m 2^k, and k steps of 1.5 take it to m 3^k = highlight,
// which needs m (3^k - 2^k) = 254 r.
curve_params
draw_landing_on_highlight(std::mt19937_64 &rng, int64_t limit)
{
	int k = (int)pick(rng, 1, 13);
	int64_t pow2, pow3, step;
	for (;; k--) {
		pow2 = int64_t(1) << k;
		pow3 = 1;
		for (int i = 0; i < k; i++)
			pow3 *= 3;
		step = 254 / std::gcd<int64_t>(254, pow3 - pow2);
		if (step * pow3 <= limit)
			break;
	}
	const int64_t m = step * pick(rng, 1, limit / (step * pow3));
	const int64_t r = m * (pow3 - pow2) / 254;
	return complete_draw(rng, m * pow2 - r, m * pow3, limit);
}

// A set above 2^26 whose second working position w = 1.5 P lies past
// highlight + 1 but below highlight rounded to single, T, where the index
// is held at highlight. With u the unit in the last place at T, w = T - u/4
// needs T = u (3j + 1), and highlight lies in [T - u/2 + 1, w - 1].
curve_params
draw_index_past_highlight(std::mt19937_64 &rng)
{
	for (;;) {
		const int exponent = (int)pick(rng, 26, 30);
		const int64_t u = int64_t(1) << (exponent - 23);
		const int64_t j = pick(rng, ((int64_t(1) << exponent) / u) / 3 + 1,
		    ((int64_t(2) << exponent) / u - 2) / 3);
		const int64_t t = u * (3 * j + 1);
		const int64_t w = t - u / 4;
		const int64_t first = w / 3 * 2;
		const int64_t highlight = pick(rng, t - u / 2 + 1, w - 1);
		if (highlight <= top && (float)first == (double)first)
			return complete_draw(rng, (255 * first - highlight) / 254,
			    highlight, top);
	}
}

}  // namespace

std::string
describe_draw(uint64_t seed, int draw, const curve_params &p,
    const char *options)
{
	char s[200];
	snprintf(s, sizeof s, "seed %llu, draw %d: talvik %s%.17g %d %d %d %d",
	    (unsigned long long)seed, draw, options, p.gamma, p.shadow,
	    p.highlight, p.maxin, p.maxout);
	return s;
}

uint64_t
test_seed()
{
	const char *s = getenv("TALVIK_SEED");
	return s != nullptr ? strtoull(s, nullptr, 0) : 20261212;
}

curve_params
draw_below_2_24(std::mt19937_64 &rng)
{
	const int64_t limit = (1 << 24) - 1;
	if (pick(rng, 0, 15) == 0)
		return draw_landing_on_highlight(rng, limit);
	int64_t range;
	switch (pick(rng, 0, 4)) {
	case 0: range = pick(rng, 1, 300); break;
	case 1: range = 255 * pick(rng, 1, limit / 255); break;
	case 2: range = pick(rng, 1, 1 << pick(rng, 1, 24)); break;
	default: range = pick(rng, 1, limit); break;
	}
	range = std::min(range, limit);

	int64_t shadow;
	switch (pick(rng, 0, 2)) {
	case 0: shadow = 0; break;
	case 1: shadow = pick(rng, 0, std::min<int64_t>(1000, limit - range));
	    break;
	default: shadow = pick(rng, 0, limit - range); break;
	}
	return complete_draw(rng, shadow, shadow + range, limit);
}

curve_params
draw_full_range(std::mt19937_64 &rng)
{
	auto near = [&](int64_t at) {
		return (int32_t)std::clamp<int64_t>(at + pick(rng, -8, 8), 1, top);
	};

	curve_params p;
	switch (pick(rng, 0, 4)) {
	case 0: p.highlight = near(1 << 24); break;
	case 1: p.highlight = near(top); break;
	case 2: p.highlight = near(int64_t(1) << pick(rng, 1, 31)); break;
	default: p.highlight = (int32_t)pick(rng, 1, top); break;
	}
	switch (pick(rng, 0, 3)) {
	case 0: p.shadow = std::max<int32_t>(0, p.highlight -
	    (int32_t)pick(rng, 1, 3)); break;
	case 1: p.shadow = 0; break;
	case 2:
		p.shadow = near(1 << 24);
		if (p.shadow >= p.highlight)
			p.shadow = 0;
		break;
	default: p.shadow = (int32_t)pick(rng, 0, p.highlight - 1); break;
	}
	return complete_draw(rng, p.shadow, p.highlight, top);
}

curve_params
draw_first_at_highlight(std::mt19937_64 &rng)
{
	if (pick(rng, 0, 2) == 0)
		return draw_index_past_highlight(rng);
	const int exponent = (int)pick(rng, 24, 30);
	// The distance between neighbouring single-precision values there.
	const int64_t unit = int64_t(1) << (exponent - 23);
	int64_t highlight = pick(rng, int64_t(1) << exponent,
	    std::min<int64_t>((int64_t(2) << exponent) - 1, top));
	if (pick(rng, 0, 1) == 0)
		highlight = std::min<int64_t>(highlight / unit * unit, top);
	return complete_draw(rng, highlight - pick(rng, 1, 2 * unit), highlight,
	    top);
}

curve_params
draw_any(std::mt19937_64 &rng, int draw)
{
	switch (draw % 3) {
	case 0: return draw_below_2_24(rng);
	case 1: return draw_full_range(rng);
	default: return draw_first_at_highlight(rng);
	}
}

curve_params
draw_for_fit(std::mt19937_64 &rng, int32_t max_range)
{
	int64_t range;
	switch (pick(rng, 0, 4)) {
	case 0: range = pick(rng, 1, 2); break;
	case 1: range = pick(rng, 1, 300); break;
	case 2: range = pick(rng, 1, int64_t(1) << pick(rng, 1, 31)); break;
	default: range = pick(rng, 1, max_range); break;
	}
	range = std::min<int64_t>(range, max_range);

	curve_params p;
	switch (pick(rng, 0, 2)) {
	case 0: p.shadow = 0; break;
	case 1: p.shadow = (int32_t)pick(rng, 0, std::min<int64_t>(100,
	    top - range)); break;
	default: p.shadow = (int32_t)pick(rng, 0, top - range); break;
	}
	p.highlight = (int32_t)(p.shadow + range);
	switch (pick(rng, 0, 2)) {
	case 0: p.maxin = p.highlight; break;
	case 1: p.maxin = (int32_t)std::min<int64_t>(int64_t(p.highlight) +
	    pick(rng, 1, 3), top); break;
	default: p.maxin = (int32_t)pick(rng, p.highlight, top); break;
	}
	switch (pick(rng, 0, 6)) {
	case 0: p.maxout = (int32_t)pick(rng, 0, 1); break;
	case 1: p.maxout = 255; break;
	case 2: p.maxout = 65535; break;
	case 3: p.maxout = top; break;
	case 4: p.maxout = (int32_t)pick(rng, 0, 4095); break;
	default: p.maxout = (int32_t)pick(rng, 0, top); break;
	}
	p.gamma = pick(rng, 0, 3) == 0 ? 1.0 / draw_gamma(rng) * 0.5 + 0.1
	    : draw_gamma(rng);
	p.gamma = std::clamp(p.gamma, 0.1, 5.0);
	return p;
}

std::vector<std::string>
args_of(const curve_params &p)
{
	char gamma[32];
	snprintf(gamma, sizeof gamma, "%.17g", p.gamma);
	return {gamma, std::to_string(p.shadow), std::to_string(p.highlight),
	    std::to_string(p.maxin), std::to_string(p.maxout)};
}
