#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "draws.h"
#include "files.h"
#include "fit.h"
#include "fit_check.h"
#include "min_fit.h"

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

// The entries of the lines for the tables people use and for the cases
// that once took more than needed, beside the fewest a line can have (the
// exact search in min_fit.h, written apart from the fit): a curve that
// bends up needs a vertex inside a run; a straight one a vertex before
// shadow and one chord; the chord from [82]252 to [94]272 of 1.8/1023
// holds though its running sum lands on 257 as it crosses 256.
TEST(FitGammaTable, NamedTablesTakeTheFewestEntries)
{
	const struct {
		curve_params p;
		int entries;
		int fewest;
	} rows[] = {
		{{0.7, 0, 15, 15, 10}, 3, 3},
		{{2.2, 0, 4095, 4095, 255}, 119, 119},
		{{2.2, 0, 16383, 16383, 255}, 188, 188},
		{{1.8, 0, 1023, 1023, 1023}, 104, 104},
		{{0.738, 0, 1325, 1341, 657}, 45, 45},
		{{0.45, 0, 16383, 16383, 255}, 84, 84},
		{{1, 200, 3800, 4095, 255}, 12, 12},
		{{1, 3283, 15016, 16383, 255}, 4, 4},
		{{1, 0, 65535, 65535, 65535}, 2, 2},
		{{2.2, 0, 65535, 65535, 65535}, 2111, 2111},
	};
	for (const auto &[p, entries, fewest] : rows) {
		SCOPED_TRACE(describe_draw(0, 0, p, "--fit "));
		const std::string line = fitted_line(p);
		int64_t count = 1;
		for (char ch : line)
			count += ch == '-';
		EXPECT_EQ(count, entries);
		EXPECT_EQ(fewest_entries(p), fewest);
	}
	EXPECT_NE(fitted_line({1.8, 0, 1023, 1023, 1023}).find("[82]252-[94]272"),
	    std::string::npos);
}

// No vertex can go: with any one entry between the first and the last
// taken out, the front end no longer reads the rounded curve. On seeded
// draws of small tables, where every chord can be read index by index.
TEST(FitGammaTable, EveryVertexIsNeeded)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	int lines = 0, vertices = 0;
	for (int n = 0; n < 300; n++) {
		const curve_params p = draw_for_fit(rng, 3000);
		if (p.maxin > 20000)
			continue;
		const std::string line = fitted_line(p);
		if (line.empty())
			continue;
		const std::vector<int64_t> want = rounded_curve(p);
		std::vector<std::string> entries;
		for (size_t at = 0, dash; at < line.size(); at = dash + 1) {
			dash = line.find('-', at);
			if (dash == std::string::npos)
				dash = line.size();
			entries.push_back(line.substr(at, dash - at));
		}
		ASSERT_EQ(front_end_table(line, p.maxin), want)
		    << describe_draw(seed, n, p, "--fit ");
		for (size_t k = 1; k + 1 < entries.size(); k++) {
			std::string shorter;
			for (size_t e = 0; e < entries.size(); e++)
				if (e != k)
					shorter += (shorter.empty() ? "" : "-") + entries[e];
			EXPECT_NE(front_end_table(shorter, p.maxin), want)
			    << describe_draw(seed, n, p, "--fit ") << ": " << entries[k]
			    << " can go";
			vertices++;
		}
		lines++;
	}
	printf("%d lines, %d vertices each needed\n", lines, vertices);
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

// The greedy search's budget at its first vertex, where no exact search
// came before: a nearly straight curve of 2^21 levels, whose first scan
// would take a quarter of the budget if it were split as after the exact
// search, and 37 entries more in the end.
size_t
entries_of(const std::string &line)
{
	size_t entries = 1;
	for (char c : line)
		entries += c == '-';
	return entries;
}

TEST(FitGammaTable, FirstScanKeepsItsSlack)
{
	EXPECT_EQ(entries_of(fitted_line({1.0001, 0, 2097151, 2097151,
	    2097151})), 937u);
}

// Where the exact search's budget is spent on a curve within 0.001 of
// straight, 0.999 included, the line is finished with chords back from the
// last run: 14 entries, where the greedy search would take 16.
TEST(FitGammaTable, NearlyStraightFromItsBound)
{
	EXPECT_EQ(entries_of(fitted_line({0.999, 0, 16383, 16383, 16383})),
	    14u);
}

}  // namespace
