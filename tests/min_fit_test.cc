#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draws.h"
#include "min_fit.h"

namespace {

typedef std::vector<min_fit_entry> line_t;

// The front end's table from a line with rising indices, its loop
// written out here once more: each entry sets its element, the elements
// between two entries take the running sum in doubles truncated to int,
// the rest stay 0.
std::vector<int64_t>
front_end_reading(const line_t &line, int64_t n)
{
	std::vector<int> table((size_t)n, 0);
	for (size_t e = 0; e < line.size(); e++) {
		table[line[e].first] = (int)line[e].second;
		if (e == 0)
			continue;
		const int64_t p = line[e - 1].first, i = line[e].first;
		double x = (double)line[e - 1].second;
		const double slope = ((double)line[e].second - x) /
		    (double)(i - p);
		for (int64_t k = p + 1; k < i; k++) {
			x += slope;
			table[k] = (int)x;
		}
	}
	return std::vector<int64_t>(table.begin(), table.end());
}

std::string
show(const line_t &line)
{
	std::string s;
	for (const min_fit_entry &e : line)
		s += (s.empty() ? "[" : "-[") + std::to_string(e.first) + "]" +
		    std::to_string(e.second);
	return s;
}

std::string
show(const curve_params &p)
{
	char s[128];
	snprintf(s, sizeof s, "talvik --fit %.17g %d %d %d %d", p.gamma,
	    (int)p.shadow, (int)p.highlight, (int)p.maxin, (int)p.maxout);
	return s;
}

std::string
show(const std::vector<int64_t> &t)
{
	std::string s;
	for (int64_t v : t)
		s += " " + std::to_string(v);
	return "table" + s;
}

// Whether a line is one of those searched: rising indices from 0 to the
// last, each entry carrying the target's value, read as the target.
bool
reads_as(const line_t &line, const std::vector<int64_t> &target)
{
	const int64_t n = (int64_t)target.size();
	if (line.empty() || line.front().first != 0 ||
	    line.back().first != n - 1)
		return false;
	for (size_t e = 0; e < line.size(); e++) {
		if (e > 0 && line[e].first <= line[e - 1].first)
			return false;
		if (line[e].second != target[line[e].first])
			return false;
	}
	return front_end_reading(line, n) == target;
}

// The fewest entries by trying every set of indices that holds the first
// and the last.
int64_t
fewest_by_every_subset(const std::vector<int64_t> &target)
{
	const int64_t n = (int64_t)target.size();
	if (n == 1)
		return 1;
	const int inner = (int)n - 2;
	int64_t best = INT64_MAX;
	for (uint32_t mask = 0; mask < (uint32_t(1) << inner); mask++) {
		const int64_t count = 2 + __builtin_popcount(mask);
		if (count >= best)
			continue;
		line_t line = {{0, target[0]}};
		for (int b = 0; b < inner; b++)
			if (mask >> b & 1)
				line.push_back({b + 1, target[b + 1]});
		line.push_back({n - 1, target[n - 1]});
		if (front_end_reading(line, n) == target)
			best = count;
	}
	return best;
}

// The fewest entries by a shortest path over every chord, each read by
// the loop from its start: no pruning, for tables of a few hundred.
int64_t
fewest_by_every_chord(const std::vector<int64_t> &target)
{
	const int64_t n = (int64_t)target.size();
	std::vector<int64_t> dist((size_t)n, INT64_MAX);
	dist[0] = 1;
	for (int64_t a = 0; a < n; a++)
		for (int64_t b = a + 1; b < n; b++) {
			if (dist[a] + 1 >= dist[b])
				continue;
			const line_t chord = {{a, target[a]}, {b, target[b]}};
			const std::vector<int64_t> t = front_end_reading(chord, b + 1);
			if (std::equal(t.begin() + a, t.end(), target.begin() + a))
				dist[b] = dist[a] + 1;
		}
	return dist[n - 1];
}

curve_params
draw_curve(std::mt19937_64 &rng, int32_t max_maxin)
{
	auto any = [&](int64_t lo, int64_t hi) {
		return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
	};
	curve_params p;
	switch (any(0, 3)) {
	case 0:
		p.gamma = 1;
		break;
	case 1:
		p.gamma = 1 + (double)any(-1000, 1000) * 1e-6;
		break;
	default:
		p.gamma = std::uniform_real_distribution<double>(0.1, 5)(rng);
	}
	p.maxin = (int32_t)any(1, max_maxin);
	p.highlight = (int32_t)any(1, p.maxin);
	p.shadow = (int32_t)any(0, any(0, 1) ? 0 : p.highlight - 1);
	const int64_t range = p.highlight - p.shadow;
	switch (any(0, 5)) {
	case 0:
		p.maxout = (int32_t)any(0, 2);
		break;
	case 1:
		p.maxout = (int32_t)range;
		break;
	case 2:
		// Near the diagonal, where gamma 1 makes long chords.
		p.maxout = (int32_t)std::max<int64_t>(0, range + any(-3, 3));
		break;
	case 3:
		p.maxout = (int32_t)any(INT32_MAX - 1000, INT32_MAX);
		break;
	default:
		p.maxout = (int32_t)any(0, 4 * range);
	}
	return p;
}

// A table the front end reads from a line of random entries, at times
// with an element moved by one: chords whose running sums meet whole
// numbers in their last bits, and tables that only lines with entries
// close together read.
std::vector<int64_t>
draw_table(std::mt19937_64 &rng, int64_t n)
{
	auto any = [&](int64_t lo, int64_t hi) {
		return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
	};
	const int64_t base = any(0, 2) == 0 ? any(0, INT32_MAX - 1000) : 0;
	const int64_t spread = any(0, 1) ? any(1, 12) : any(1, 2 * n);
	line_t line;
	for (int64_t k = 0; k < n; k += any(1, std::max<int64_t>(1, n / 3)))
		line.push_back({k, base + any(0, spread)});
	if (line.back().first != n - 1)
		line.push_back({n - 1, base + any(0, spread)});
	std::vector<int64_t> t = front_end_reading(line, n);
	for (int64_t moves = any(0, 1) ? 0 : any(1, 2); moves > 0; moves--) {
		int64_t &v = t[any(0, n - 1)];
		v = v == 0 || (v < INT32_MAX && any(0, 1)) ? v + 1 : v - 1;
	}
	return t;
}

TEST(MinFit, RoundedCurveRows)
{
	const struct {
		curve_params p;
		std::vector<int64_t> levels;
	} rows[] = {
		// A tie at x = 2 rounds up.
		{{1.0, 0, 4, 4, 1}, {0, 0, 1, 1, 1}},
		// 0 up to shadow, maxout from highlight to maxin.
		{{1.0, 2, 6, 8, 3}, {0, 0, 0, 1, 2, 2, 3, 3, 3}},
		// sqrt(x / 4) * 4: 2, 2.83, 3.46.
		{{2.0, 0, 4, 4, 4}, {0, 2, 3, 3, 4}},
		{{0.7, 0, 15, 15, 10},
		    {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 10}},
		{{1.0, 0, 3, 3, INT32_MAX},
		    {0, 715827882, 1431655765, INT32_MAX}},
	};
	for (const auto &row : rows)
		EXPECT_EQ(rounded_curve(row.p), row.levels)
		    << show(row.p);

	// Single levels where a rounding in double instead of long double
	// moves the level by one: the exponent 1 / gamma, and the product
	// of the power and maxout.
	const struct {
		curve_params p;
		int64_t index, level;
	} levels[] = {
		{{2.4136659861217926, 0, 4096, 4096, INT32_MAX}, 13, 198069246},
		{{2.2, 0, 168649, 168649, INT32_MAX}, 83800, 1562666643},
	};
	for (const auto &row : levels)
		EXPECT_EQ(rounded_curve(row.p)[row.index], row.level)
		    << show(row.p) << " at " << row.index;
}

TEST(MinFit, KnownMinima)
{
	const struct {
		curve_params p;
		int64_t fewest;
	} rows[] = {
		{{0.7, 0, 15, 15, 10}, 3},
		{{1.0, 0, 65535, 65535, 65535}, 2},
		// The curve as one stretch of 0, or of 0 and then maxout.
		{{2.2, 0, 40, 40, 0}, 2},
		{{2.2, 20, 21, 40, 7}, 4},
	};
	for (const auto &row : rows) {
		line_t line;
		EXPECT_EQ(fewest_entries(row.p, &line), row.fewest)
		    << show(row.p);
		EXPECT_EQ((int64_t)line.size(), row.fewest);
		EXPECT_TRUE(reads_as(line, rounded_curve(row.p))) << show(line);
	}
	// One of the shortest, by hand.
	const line_t by_hand = {{0, 0}, {6, 3}, {15, 10}};
	EXPECT_TRUE(reads_as(by_hand, rounded_curve({0.7, 0, 15, 15, 10})));
}

TEST(MinFit, SearchesUpToItsLimit)
{
	const int32_t top = (int32_t)min_fit_max_maxin;
	line_t line;
	EXPECT_EQ(fewest_entries({1.0, 0, top, top, top}, &line), 2);
	EXPECT_EQ(line, (line_t{{0, 0}, {top, top}}));
	EXPECT_EQ(fewest_entries({1.0, 0, top + 1, top + 1, top + 1}, &line),
	    -1);
	EXPECT_EQ(line, (line_t{{0, 0}, {top, top}}));
}

// The search, as it runs and with the bisection asked wherever it can be,
// finds the fewest entries known otherwise, and a line of that many that
// is one of those searched.
void
expect_fewest(const std::vector<int64_t> &target, int64_t fewest,
    const std::string &context)
{
	for (bool bisect_always : {false, true}) {
		const std::string where = context + (bisect_always ?
		    ", bisecting always" : "");
		line_t line;
		EXPECT_EQ(fewest_entries_for_table(target, &line, bisect_always),
		    fewest) << where;
		EXPECT_EQ((int64_t)line.size(), fewest) << where;
		EXPECT_TRUE(reads_as(line, target)) << where << ": " << show(line);
	}
}

// A table the front end reads from one chord takes two entries. Over long
// chords of values near 2^31 its running sum strays from the exact line
// by many of its rounding steps, so that it stores whole numbers the line
// stays just short of, or the other way round.
TEST(MinFit, OneChordTablesTakeTwoEntries)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	auto any = [&](int64_t lo, int64_t hi) {
		return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
	};
	for (int n = 0; n < 200; n++) {
		const int64_t base = any(0, 3) == 0 ? any(0, 1000) :
		    INT32_MAX - any(0, 1) * any(0, INT32_MAX / 2) - 1000;
		const line_t chord = {{0, base + any(0, 1000)},
		    {any(1, 6000), base + any(0, 1000)}};
		expect_fewest(front_end_reading(chord, chord[1].first + 1), 2,
		    "seed " + std::to_string(seed) + ", " + show(chord));
	}
	// Chords across 2^30, where the sum's rounding step doubles: what
	// they store bends there, and no exact line stores it all.
	const line_t across[] = {
		{{0, 1073746427}, {7465, 1073735888}},
		{{0, 1073743589}, {7768, 1073739655}},
		{{0, 1073740822}, {7302, 1073742782}},
		{{0, 1073738457}, {7854, 1073748288}},
	};
	for (const line_t &chord : across)
		expect_fewest(front_end_reading(chord, chord[1].first + 1), 2,
		    show(chord));
}

// Tiny tables against every set of indices.
TEST(MinFit, EqualsEverySubsetOnTinyTables)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	for (int n = 0; n < 600; n++) {
		const curve_params p = draw_curve(rng, 13);
		const std::vector<int64_t> target = rounded_curve(p);
		expect_fewest(target, fewest_by_every_subset(target),
		    describe_draw(seed, n, p));
	}
	for (int n = 0; n < 600; n++) {
		const std::vector<int64_t> target = draw_table(rng,
		    std::uniform_int_distribution<int64_t>(1, 14)(rng));
		expect_fewest(target, fewest_by_every_subset(target),
		    "seed " + std::to_string(seed) + ", " + show(target));
	}
}

// Longer chords, where the scan's early stop decides, against a search
// that reads every chord from its start.
TEST(MinFit, EqualsEveryChordOnLongerTables)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	for (int n = 0; n < 60; n++) {
		const curve_params p = draw_curve(rng, 400);
		const std::vector<int64_t> target = rounded_curve(p);
		expect_fewest(target, fewest_by_every_chord(target),
		    describe_draw(seed, n, p));
	}
	for (int n = 0; n < 60; n++) {
		const std::vector<int64_t> target = draw_table(rng,
		    std::uniform_int_distribution<int64_t>(2, 400)(rng));
		expect_fewest(target, fewest_by_every_chord(target),
		    "seed " + std::to_string(seed) + ", " + show(target));
	}
}

}  // namespace
