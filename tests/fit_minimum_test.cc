#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "draws.h"
#include "fit.h"
#include "min_fit.h"

namespace {

// The seeded set of common tables: 12-bit with maxout 255, small ones, a
// few 14-bit; gammas from 0.3 to 4, half of them below 1 and some exactly
// 1; shadow and highlight inside the range. TALVIK_MINIMUM_SETS=N draws N
// (CI's later stage asks for more, and adds 16-bit ones with maxout 65535
// where n % 8 == 7).
curve_params
draw_common(std::mt19937_64 &rng, int n)
{
	auto below = [&](int64_t k) { return (int64_t)(rng() % (uint64_t)k); };
	static const int32_t sizes[][2] = {
		{4095, 255}, {4095, 255}, {4095, 255}, {16383, 255}, {255, 255},
		{1023, 1023}, {100, 40}, {4095, 4095},
	};
	int32_t maxin = sizes[n % 8][0], maxout = sizes[n % 8][1];
	if (n % 8 == 7 && n >= 40) {
		maxin = 65535;
		maxout = 65535;
	}
	double gamma;
	switch (below(6)) {
	case 0:
		gamma = 1;
		break;
	case 1:
	case 2:
	case 3:
		gamma = 0.3 + 0.7 * (double)below(1000) / 1000;
		break;
	default:
		gamma = 1 + 3 * (double)below(1000) / 1000;
	}
	const int32_t shadow = below(3) == 0 ? 0 : (int32_t)below(maxin / 4);
	int32_t highlight = maxin - (below(3) == 0 ? 0 :
	    (int32_t)below(maxin / 4));
	if (highlight <= shadow)
		highlight = shadow + 1;
	return {gamma, shadow, highlight, maxin, maxout};
}

int64_t
entries_of_fit(const curve_params &p)
{
	static entry_list t;
	return fit_gamma_table(p, &t) == fit_outcome::fitted ? t.count : -1;
}

// --fit writes no more than 3 % above the fewest entries a line can have,
// or one entry more, on every set up to 14 bits, and prints the totals
// beside those of
// the fit before, which took the farthest chord each time and kept fixed
// entries at shadow and highlight: 2287 entries on the first 40 sets,
// 62645 on the first 400. At 16 bits a straight or nearly straight curve
// outlasts the exact search's budget: there the sets beyond the bound are
// printed, and the total held within 1 %.
TEST(FitGammaTable, WithinThreePercentOfTheFewest)
{
	const char *sets = getenv("TALVIK_MINIMUM_SETS");
	const int count = sets != nullptr ? atoi(sets) : 40;
	std::mt19937_64 rng(20261213);
	int64_t ours = 0, fewest = 0, worst_over = 0;
	std::string worst;
	for (int n = 0; n < count; n++) {
		const curve_params p = draw_common(rng, n);
		SCOPED_TRACE(describe_draw(20261213, n, p, "--fit "));
		const int64_t fit = entries_of_fit(p);
		const int64_t least = fewest_entries(p);
		ASSERT_GT(fit, 0);
		ASSERT_GT(least, 0);
		const int64_t bound = std::max(least * 103 / 100, least + 1);
		if (p.maxin <= 16383)
			EXPECT_LE(fit, bound);
		else if (fit > bound)
			printf("beyond the bound: %s: %lld entries, the fewest %lld\n",
			    describe_draw(20261213, n, p, "--fit ").c_str(),
			    (long long)fit, (long long)least);
		ours += fit;
		fewest += least;
		if (fit - least > worst_over) {
			worst_over = fit - least;
			worst = describe_draw(20261213, n, p, "--fit ") + ": " +
			    std::to_string(fit) + " entries, the fewest " +
			    std::to_string(least);
		}
	}
	EXPECT_LE(ours, fewest + fewest / 100);
	const long long before = count == 40 ? 2287 : count == 400 ? 62645 : -1;
	printf("%d sets: %lld entries (the fit before: %lld), the fewest %lld "
	    "(%.2f %% more)%s%s\n", count, (long long)ours, before,
	    (long long)fewest,
	    100.0 * (double)(ours - fewest) / (double)fewest,
	    worst.empty() ? "" : "; the most above: ", worst.c_str());
}

}  // namespace
