#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "draws.h"
#include "fit.h"
#include "fit_check.h"

namespace {

std::string
fitted_line(const curve_params &p, bool *fits = nullptr)
{
	static entry_list t;
	static char line[entry_list_capacity * entry_max_chars];

	const bool ok = fit_gamma_table(p, &t);
	if (fits != nullptr)
		*fits = ok;
	if (!ok)
		return "";
	const size_t length = format_entries(t, line);
	EXPECT_LE(length, (size_t)max_line_length);
	return std::string(line, length);
}

int64_t
interior_entries(const curve_params &p, const std::string &line)
{
	int64_t entries = 0;
	for (char ch : line)
		entries += ch == '[';
	return entries - (p.shadow > 0 ? 2 : 1) - (p.maxin > p.highlight ? 2 : 1);
}

// Every line keeps half a level at every index it is checked at, and its
// entries follow the rules, over the whole admitted range.
TEST(FitGammaTable, KeepsTheBoundAndTheEntryRules)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	int too_long = 0;

	for (int n = 0; n < 1000; n++) {
		const curve_params p = draw_for_fit(rng, INT32_MAX);
		bool fits;
		const std::string line = fitted_line(p, &fits);
		if (!fits) {
			too_long++;
			continue;
		}
		const std::string fault = fit_line_fault(p, line, rng);
		if (!fault.empty()) {
			ADD_FAILURE() << describe_draw(seed, n, p, "--fit ") << ": " << fault
			    << "\n  " << line.substr(0, 2000);
			return;
		}
	}
	printf("%d of 1000 draws need a line too long to pass\n", too_long);
}

// Never more interior entries than the furthest-reach greedy, which tests
// every index of every chord.
TEST(FitGammaTable, NoMoreEntriesThanTheGreedy)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 400; n++) {
		const curve_params p = draw_for_fit(rng, 1 << 16);
		bool fits;
		const std::string line = fitted_line(p, &fits);
		if (!fits)
			continue;
		const int64_t greedy = greedy_interior_entries(p);
		if (interior_entries(p, line) > greedy) {
			ADD_FAILURE() << describe_draw(seed, n, p, "--fit ") << ": "
			    << interior_entries(p, line) << " interior entries, "
			    << "the greedy takes " << greedy;
			return;
		}
	}
}

// Against the fewest entries possible, found by exhaustive search on ranges
// up to 2000.
TEST(FitGammaTable, CloseToTheFewestEntries)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	int above[3] = {}, draws = 0;

	for (int n = 0; n < 300; n++) {
		const curve_params p = draw_for_fit(rng, 2000);
		const std::string line = fitted_line(p);
		const int64_t extra = interior_entries(p, line) -
		    fewest_interior_entries(p);
		draws++;
		if (extra < 0 || extra > 1) {
			ADD_FAILURE() << describe_draw(seed, n, p, "--fit ") << ": " << extra
			    << " entries more than the fewest";
			return;
		}
		above[extra]++;
	}
	printf("optimal in %d of %d draws, one entry more in %d\n", above[0],
	    draws, above[1]);
}

// The checker's own bound, pinned: a vertex half a level and 5e-7 off the
// curve is refused, one 5e-7 inside it passed, so that a bound loosened or
// tightened by 1e-6 fails here. f(1) = 1000 * 2^(-1/gamma) puts the curve
// where wanted at the middle of the range 0..2.
TEST(FitCheck, RefusesJustPastHalfALevel)
{
	const std::string line = "[0]0-[1]500-[2]1000";
	const struct {
		double f1;  // the curve at index 1
		bool passes;
	} rows[] = {
		{500.5000005, false},
		{499.4999995, false},
		{500.4999995, true},
		{499.5000005, true},
	};
	for (const auto &[f1, passes] : rows) {
		SCOPED_TRACE(f1);
		const curve_params p = {-1 / log2(f1 / 1000), 0, 2, 2, 1000};
		std::mt19937_64 rng(1);
		EXPECT_NEAR((double)worst_distance(p, line), fabs(f1 - 500), 1e-9);
		EXPECT_EQ(fit_line_fault(p, line, rng).empty(), passes)
		    << fit_line_fault(p, line, rng);
	}
}

}  // namespace
