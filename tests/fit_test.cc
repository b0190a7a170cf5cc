#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "draws.h"
#include "files.h"
#include "fit.h"
#include "fit_check.h"

namespace {

std::string
fitted_line(const curve_params &p, fit_outcome *outcome = nullptr)
{
	static entry_list t;
	static char line[entry_list_capacity * entry_max_chars];

	const fit_outcome o = fit_gamma_table(p, &t);
	if (outcome != nullptr)
		*outcome = o;
	if (o != fit_outcome::fitted)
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

// Every line the front end reads as the rounded curve, and its entries
// follow the rules, over the whole admitted range.
TEST(FitGammaTable, FrontEndReadsTheRoundedCurve)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	int refused = 0;

	for (int n = 0; n < 1000; n++) {
		const curve_params p = draw_for_fit(rng, INT32_MAX);
		fit_outcome outcome;
		const std::string line = fitted_line(p, &outcome);
		if (outcome != fit_outcome::fitted) {
			EXPECT_TRUE(outcome == fit_outcome::too_long ||
			    fit_levels(p) > fit_max_levels)
			    << describe_draw(seed, n, p, "--fit ");
			refused++;
			continue;
		}
		const std::string fault = fit_line_fault(p, line, rng);
		if (!fault.empty()) {
			ADD_FAILURE() << describe_draw(seed, n, p, "--fit ") << ": "
			    << fault << "\n  " << line.substr(0, 2000);
			return;
		}
	}
	printf("%d of 1000 draws refused: too many levels or too long\n",
	    refused);
}

// The entries a furthest-reach fit takes for the common tables, and never
// more than 5 % above these.
TEST(FitGammaTable, AsFewEntriesAsTheFurthestReach)
{
	const struct {
		curve_params p;
		int entries;
	} rows[] = {
		{{2.2, 0, 4095, 4095, 255}, 119},
		{{2.2, 0, 16383, 16383, 255}, 188},
		{{1.8, 200, 4095, 4095, 255}, 129},
		{{0.45, 0, 4095, 4095, 255}, 65},
		{{2.2, 0, 4095, 4095, 4095}, 288},
		{{2.2, 0, 65535, 65535, 65535}, 2111},
	};
	for (const auto &[p, entries] : rows) {
		const std::string line = fitted_line(p);
		int64_t count = 1;
		for (char ch : line)
			count += ch == '-';
		EXPECT_LE(count, entries * 105 / 100) << p.gamma << " " << p.maxout;
		printf("--fit %g %d %d %d %d: %lld entries\n", p.gamma, p.shadow,
		    p.highlight, p.maxin, p.maxout, (long long)count);
	}
}

// Against a plain furthest-reach greedy that tries every chord index by
// index, on ranges of up to 2000, where the curve meets no half level.
TEST(FitGammaTable, NoMoreEntriesThanAPlainGreedy)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	int equal = 0, draws = 0;

	for (int n = 0; n < 300; n++) {
		const curve_params p = draw_for_fit(rng, 2000);
		fit_outcome outcome;
		const std::string line = fitted_line(p, &outcome);
		if (outcome != fit_outcome::fitted)
			continue;
		bool tied;
		const int64_t greedy = greedy_interior_entries(p, &tied);
		if (tied)
			continue;
		const int64_t ours = interior_entries(p, line);
		draws++;
		equal += ours == greedy;
		if (ours > greedy + greedy / 20 + 1) {
			ADD_FAILURE() << describe_draw(seed, n, p, "--fit ") << ": "
			    << ours << " interior entries, the greedy takes " << greedy;
			return;
		}
	}
	printf("as many entries as the plain greedy in %d of %d draws\n", equal,
	    draws);
}

// The checker's reader, pinned on small lines: it truncates, and it adds
// the slope up (ten additions of 0.1 fall short of 1).
TEST(FitCheck, ReadsAsTheFrontEnd)
{
	const struct {
		const char *line;
		int64_t maxin;
		std::vector<int64_t> table;
	} rows[] = {
		{"[0]0-[4]3", 4, {0, 0, 1, 2, 3}},
		{"[0]0-[20]2", 20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1,
		    1, 1, 1, 1, 2}},
		{"[0]0-[2]5-[2]7-[4]7", 6, {0, 2, 7, 7, 7, 0, 0}},
	};
	for (const auto &[line, maxin, table] : rows)
		EXPECT_EQ(front_end_table(line, maxin), table) << line;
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

// A digest of the fitted lines of seeded draws: the same arguments give
// the same line from one version to the next. After a deliberate change
// of the fit, TALVIK_UPDATE_DIGEST=1 rewrites tests/fit_digest.txt.
TEST(FitGammaTable, SameLinesAsBefore)
{
	std::mt19937_64 rng(20261212);
	uint64_t digest = 14695981039346656037u;  // FNV-1a
	for (int n = 0; n < 400; n++) {
		const curve_params p = draw_for_fit(rng, n % 2 ? INT32_MAX : 65536);
		fit_outcome outcome;
		std::string line = fitted_line(p, &outcome);
		line += "/" + std::to_string((int)outcome) + ";";
		for (unsigned char ch : line)
			digest = (digest ^ ch) * 1099511628211u;
	}
	char text[32];
	snprintf(text, sizeof text, "%016llx\n", (unsigned long long)digest);
	const std::string path = TALVIK_TESTS_DIR "/fit_digest.txt";
	if (getenv("TALVIK_UPDATE_DIGEST") != nullptr) {
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(f, nullptr);
		fputs(text, f);
		fclose(f);
	}
	EXPECT_EQ(text, read_file(path));
}

}  // namespace
