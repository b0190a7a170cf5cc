#include "draws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
	int64_t range;
	switch (pick(rng, 0, 4)) {
	case 0: range = pick(rng, 1, 300); break;
	case 1: range = 255 * pick(rng, 1, limit / 255); break;
	case 2: range = pick(rng, 1, 1 << pick(rng, 1, 24)); break;
	default: range = pick(rng, 1, limit); break;
	}
	range = std::min(range, limit);

	curve_params p;
	switch (pick(rng, 0, 2)) {
	case 0: p.shadow = 0; break;
	case 1: p.shadow = (int32_t)pick(rng, 0, std::min<int64_t>(1000,
	    limit - range)); break;
	default: p.shadow = (int32_t)pick(rng, 0, limit - range); break;
	}
	p.highlight = (int32_t)(p.shadow + range);
	p.maxin = pick(rng, 0, 1) ? p.highlight
	    : (int32_t)pick(rng, p.highlight, limit);
	p.maxout = draw_maxout(rng, range);
	p.gamma = draw_gamma(rng);
	return p;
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
	p.maxin = pick(rng, 0, 1) ? p.highlight
	    : (int32_t)pick(rng, p.highlight, top);
	p.maxout = draw_maxout(rng, int64_t(p.highlight) - p.shadow);
	p.gamma = draw_gamma(rng);
	return p;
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
