// --check against the front end's model (front_end_model): the tool's
// reading of a line, its table at every index and its measure must be the
// model's, on hand-written lines, every refusal, seeded random lines and
// the tool's own lines; at 2^31 indices, where the model cannot hold a
// table, against a one-pass scan of a straight curve.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draws.h"
#include "fit.h"
#include "front_end_model.h"
#include "front_table.h"
#include "gamma_table.h"
#include "levels.h"
#include "line.h"
#include "line_check.h"
#include "measure.h"
#include "table_check.h"

namespace {

std::string
describe(const curve_params &p)
{
	char text[96];
	snprintf(text, sizeof text, "%.17g %d %d %d %d", p.gamma, p.shadow,
	    p.highlight, p.maxin, p.maxout);
	return text;
}

struct line_case {
	std::string line;
	curve_params p;
};

// Lines of every form the front end reads, each against the model at
// every index and in its measure.
TEST(CheckLine, HandWrittenLinesAsTheModelReadsThem)
{
	const curve_params small = {2.2, 0, 20, 20, 255};
	const curve_params shadowed = {0.45, 3, 15, 20, 1000};
	const curve_params straight = {1, 0, 20, 20, 20};
	const line_case cases[] = {
		{"[0]0-[20]255", small},
		{"[0]0,[10]100,[20]255", small},           // ',' fills nothing
		{"0-5-10-[10]200-7", small},               // indices by position
		{"[3]7-8,9-[12]40", small},
		{"[10]100-[5]50", small},                  // a step back: no fill
		{"[10]100-[5]50-[8]80", small},            // then a chord from 5
		{"[5]10-[5]20-[9]0", small},               // a repeated index
		{"[0]255-[20]0", small},                   // falling
		{"[0]-100-[20]100", small},                // across 0, cut toward 0
		{"[0]-3-[20]3", small},
		{"[0]3-[20]-3", small},
		{"[0]-20-[20]-1", small},
		{"[0]0-[20]1000", small},                  // above maxout
		{"[0]7-[20]7", small},                     // a value repeated
		{"[0]0-[20]2", small},                     // 0.1 ten times is not 1
		{"[0]0-[20]2147483647", small},
		{"[0]-2147483648-[20]2147483647", small},
		{"[0]2147483647-[20]-2147483648", small},
		{"[0]0-[20]255,[5]0-[15]0", small},        // a chord over a chord
		{"[5]50-[10]100,[5]0", small},             // the fill kept 50 at 5
		{"[0]0-[20]200,[15]7-[4]9-[10]30", small},
		{"[20]1-[0]2-[20]3", small},
		{"[ 3] 5-[\t7]\v9-[\r12]+11-\f13", small},  // white space, '+'
		{"[+3]+5-[\n9]\n70", small},               // line feeds
		{"[]5-[4]9", small},                       // "[]" is index 0
		{"[-0]-0-[0004]007", small},
		{"1,2-3,4-5", small},
		{"[20]9", small},
		{"[0]0-[1]1", small},
		{"[0]0-[20]255", shadowed},
		{"[0]0-[3]0-[15]1000-[20]1000", shadowed},
		{"[3]0-[15]1000", shadowed},
		{"[0]0-[20]20", straight},
		{"[0]0,[20]20", straight},
		{"[0]20-[20]0", straight},
		{"[0]0-[99999]255", {2.2, 0, 99999, 99999, 255}},
		{"[0]0-[99999]65535", {0.45, 17, 90000, 99999, 65535}},
	};
	for (const line_case &c : cases)
		EXPECT_EQ(line_disagreement(c.line, c.p), "")
		    << shown(c.line) << " for " << describe(c.p);
}

struct table_case {
	std::string line;
	std::vector<int64_t> table;
};

// The rule itself, on tables worked out by hand: the model, and so the
// tool, must build exactly these.
TEST(CheckLine, TablesWorkedOutByHand)
{
	const table_case cases[] = {
		{"[0]0-[4]8", {0, 2, 4, 6, 8}},
		{"[0]8-[4]0", {8, 6, 4, 2, 0}},
		{"[0]-3-[4]3", {-3, -1, 0, 1, 3}},       // -1.5 cut to -1, not -2
		{"[0]3-[3]0", {3, 2, 1, 0, 0}},
		{"[1]5,[3]7", {0, 5, 0, 7, 0}},
		{"[3]7-[1]5", {0, 5, 0, 7, 0}},
		{"[1]9-2-[4]3", {0, 9, 2, 2, 3}},        // 2 + 0.5 cut to 2
		{"[4]8-[0]0-[2]1", {0, 0, 1, 0, 8}},
		{"[0]0-[4]4,[2]9", {0, 1, 9, 3, 4}},
		{"[2]9-[2]1-[4]5", {0, 0, 1, 3, 5}},     // from the last value read
		{"7", {7, 0, 0, 0, 0}},
		{"[]1-[4]1", {1, 1, 1, 1, 1}},
	};
	for (const table_case &c : cases) {
		const model_reading m = model_read_line(c.line, 4);
		EXPECT_FALSE(m.refused) << c.line;
		EXPECT_EQ(m.table, c.table) << c.line;
		EXPECT_EQ(line_disagreement(c.line, {1, 0, 4, 4, 4}), "") << c.line;
	}
	// Ten additions of 0.1 stay below 1: index 10 holds 0, 11 holds 1.
	const model_reading tenth = model_read_line("[0]0-[20]2", 20);
	EXPECT_EQ(tenth.table[10], 0);
	EXPECT_EQ(tenth.table[11], 1);
}

struct measure_case {
	std::string line;
	int64_t differing, largest, at;
};

// The measure on a curve whose level at i is i (gamma 1, maxout equal to
// the range): differences of either sign count by their size, and the
// first index of the largest is given.
TEST(CheckLine, MeasuresWorkedOutByHand)
{
	const curve_params p = {1, 0, 4, 4, 4};
	const measure_case cases[] = {
		{"[0]0-[4]4", 0, 0, 0},
		{"[0]0,[4]4", 3, 3, 3},
		{"[2]9", 4, 7, 2},
		{"0-1-2-3-4,[1]0,[3]2", 2, 1, 1},
		{"[0]-5-[4]4", 4, 5, 0},
		{"[0]0-[4]4,[4]2147483647", 1, 2147483643, 4},
		{"[0]0-[4]4,[4]-2147483648", 1, 2147483652, 4},
	};
	static line_entries entries;
	static front_table table;
	for (const measure_case &c : cases) {
		ASSERT_EQ(read_line(c.line.data(), c.line.size(), p.maxin,
		    &entries).fault, line_fault::none) << c.line;
		table_of_line(entries, p.maxin, &table);
		const table_measure m = measure_table(p, table);
		const table_measure want = {true, 5, c.differing, c.largest, c.at};
		EXPECT_EQ(measure_disagreement(m, want), "") << c.line;
		EXPECT_EQ(measure_disagreement(
		    model_measure(p, model_read_line(c.line, 4).table), want), "")
		    << c.line << " (the model)";
	}
}

// Nothing is measured where the curve may take more than 2^21 levels:
// min(maxout, highlight - shadow) + 1 decides, at its edge.
TEST(CheckLine, MeasuredUpTo2To21Levels)
{
	const int32_t n = 1 << 21;
	const curve_params cases[] = {
		{2.2, 0, n + 5, n + 5, n - 1},
		{2.2, 0, n + 5, n + 5, n},
		{2.2, 6, n + 5, n + 5, n + 5},
		{2.2, 5, n + 5, n + 5, n + 5},
	};
	for (const curve_params &p : cases) {
		const std::string line = "[0]0-[" + std::to_string(p.maxin) + "]" +
		    std::to_string(p.maxout);
		EXPECT_EQ(line_disagreement(line, p), "") << describe(p);
	}
}

struct refusal_case {
	std::string line;
	int32_t maxin;
	line_fault fault;
	int64_t at;
	int64_t number;  // the index, for index_outside
};

// Every refusal of a line given as an argument, where it is found: both
// the model and the tool must give exactly this.
TEST(CheckLine, RefusalsAndWhereTheyAre)
{
	const line_fault value = line_fault::no_value,
	    bracket = line_fault::no_bracket, outside = line_fault::index_outside,
	    beyond = line_fault::beyond_int, separator = line_fault::no_separator;
	const refusal_case cases[] = {
		{"", 5, value, 0, 0},
		{"5-", 5, value, 2, 0},
		{"5,", 5, value, 2, 0},
		{"[3]", 5, value, 3, 0},
		{"[3]x", 5, value, 3, 0},
		{"[3]  x", 5, value, 5, 0},
		{"[3]-x", 5, value, 3, 0},             // the sign is the number's
		{"[3]+", 5, value, 3, 0},
		{"[3]- 4", 5, value, 3, 0},
		{"[3]5--", 5, value, 5, 0},
		{" [3]5", 5, value, 1, 0},             // '[' is no number
		{"\x01" "5", 5, value, 0, 0},
		{"[3", 5, bracket, 2, 0},
		{"[3x]5", 5, bracket, 2, 0},
		{"[3 ]5", 5, bracket, 2, 0},
		{"[ ]5", 5, bracket, 1, 0},            // no digits: right after '['
		{"[x]5", 5, bracket, 1, 0},
		{"[-]5", 5, bracket, 1, 0},
		{"[+ 1]5", 5, bracket, 1, 0},
		{"[0x1]5", 5, bracket, 2, 0},
		{"[3]5-[", 5, bracket, 6, 0},
		{"[99999999999x]5", 5, bracket, 12, 0},  // before beyond_int
		{"[9]9x", 5, outside, 1, 9},             // the index before the value
		{"[2147483648]5", 5, beyond, 1, 0},
		{"[ -2147483649]5", 5, beyond, 2, 0},
		{"[99999999999999999999999]5", 5, beyond, 1, 0},
		{"[-1]5", 5, outside, 1, -1},
		{"[\t6]5", 5, outside, 2, 6},
		{"[-2147483648]5", 5, outside, 1, -2147483648LL},
		{"[6]", 5, outside, 1, 6},
		{"1-2-3", 1, outside, 4, 2},             // by position: its first byte
		{"1-2- 3", 1, outside, 4, 2},
		{"[1]1,[0]0-0-0", 1, outside, 12, 2},    // on from the step back
		{"[5]1-", 5, value, 5, 0},               // by position: after the value
		{"[5]1-x", 5, value, 5, 0},
		{"[5]1- x", 5, value, 6, 0},
		{"[5]1-2x", 5, separator, 6, 0},
		{"[5]1-9999999999", 5, beyond, 5, 0},
		{"[5]1-+2", 5, outside, 5, 6},
		{"[2147483647]1-2", INT32_MAX, outside, 14, 2147483648LL},
		{"5x", 5, separator, 1, 0},
		{"5 ", 5, separator, 1, 0},
		{"5 -3", 5, separator, 1, 0},
		{"5]", 5, separator, 1, 0},
		{"[1]5[2]6", 5, separator, 4, 0},
		{"5.5", 5, separator, 1, 0},
		{"0x10", 5, separator, 1, 0},
		{"5\x01", 5, separator, 1, 0},
		{"5\n", 5, separator, 1, 0},
		{"99999999999x", 5, separator, 11, 0},  // before beyond_int
		{"2147483648", 5, beyond, 0, 0},
		{"-2147483649", 5, beyond, 0, 0},
		{"1- 2147483648", 5, beyond, 3, 0},
		{"1-\n-2147483649", 5, beyond, 3, 0},
		{"[1]99999999999999999999", 5, beyond, 3, 0},
		{"x" + std::string(max_line_length, '0'), 5,
		    line_fault::too_long, max_line_length, 0},
	};
	static line_entries entries;
	for (const refusal_case &c : cases) {
		SCOPED_TRACE(shown(c.line.substr(0, 40)) + " with maxin " +
		    std::to_string(c.maxin));
		const model_reading m = model_read_line(c.line, c.maxin);
		EXPECT_TRUE(m.refused);
		EXPECT_EQ(m.fault, c.fault);
		EXPECT_EQ(m.at, c.at);
		const line_reading r = read_line(c.line.data(), c.line.size(),
		    c.maxin, &entries);
		EXPECT_EQ(r.fault, c.fault);
		EXPECT_EQ(r.at, c.at);
		if (c.fault == outside) {
			EXPECT_EQ(m.number, c.number);
			EXPECT_EQ(r.number, c.number);
		}
	}
}

// The edges of what is read: the 32-bit ends as values, and a line of
// max_line_length bytes, the longest, which one more byte makes too long.
TEST(CheckLine, EdgesThatAreRead)
{
	const curve_params p = {2.2, 0, 65535, 65535, 255};
	std::string longest = "0";
	while (longest.size() < (size_t)max_line_length)
		longest += longest.size() % 4 == 1 ? ",1" : "-7";
	ASSERT_EQ(longest.size(), (size_t)max_line_length);
	const std::string lines[] = {"[0]-2147483648-[65535]2147483647",
	    "[65535]-2147483648-[0]2147483647-1", "[65535]+0", longest};
	for (const std::string &line : lines)
		EXPECT_EQ(line_disagreement(line, p), "") << shown(line.substr(0, 40));
	EXPECT_FALSE(model_read_line(longest, p.maxin).refused);
	EXPECT_EQ(line_disagreement(longest + "0", p), "");
	EXPECT_EQ(model_read_line(longest + "0", p.maxin).fault,
	    line_fault::too_long);
}

// Standard input, bytes as given, then the line read_line_input makes of
// them.
line_reading
read_as_input(const std::string &bytes, std::string *line)
{
	FILE *const f = tmpfile();
	if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) !=
	    bytes.size() || fflush(f) != 0 || fseek(f, 0, SEEK_SET) != 0)
		abort();
	const int saved = dup(0);
	dup2(fileno(f), 0);
	const char *text = nullptr;
	size_t length = 0;
	const line_reading r = read_line_input(&text, &length);
	dup2(saved, 0);
	close(saved);
	fclose(f);
	if (r.fault == line_fault::none)
		line->assign(text, length);
	return r;
}

struct input_case {
	std::string bytes;
	line_fault fault;
	int64_t at;
	std::string line;  // where it is read
};

// One trailing line feed or CR LF goes; the length is judged before the
// bytes; then any control byte or NUL, white space included, is refused
// where it stands.
TEST(CheckLine, StandardInput)
{
	const line_fault none = line_fault::none,
	    control = line_fault::control_byte, too_long = line_fault::too_long;
	const std::string full(max_line_length, '1');
	const input_case cases[] = {
		{"[0]0-[5]255\n", none, 0, "[0]0-[5]255"},
		{"5\r\n", none, 0, "5"},
		{"5", none, 0, "5"},
		{" 5", none, 0, " 5"},
		{"", none, 0, ""},
		{"\n", none, 0, ""},
		{"\r\n", none, 0, ""},
		{"\x80\xff", none, 0, "\x80\xff"},
		{"5\n\n", control, 1, ""},
		{"5\r", control, 1, ""},
		{"5\n\r\n", control, 1, ""},
		{"\n5", control, 0, ""},
		{"5-\t6", control, 2, ""},
		{"5-\v6", control, 2, ""},
		{std::string("5\0" "1", 3), control, 1, ""},
		{"5\x7f", control, 1, ""},
		{"5\x1f", control, 1, ""},
		{full + "\n", none, 0, full},
		{full + "\r\n", none, 0, full},
		{full + "1", too_long, max_line_length, ""},
		{full + "\n\n", too_long, max_line_length, ""},
		{"\x01" + full, too_long, max_line_length, ""},
		{full + full, too_long, max_line_length, ""},
		{std::string(max_line_length - 1, '1') + "\x01\n", control,
		    max_line_length - 1, ""},
	};
	for (const input_case &c : cases) {
		SCOPED_TRACE(shown(c.bytes.substr(0, 40)) + " (" +
		    std::to_string(c.bytes.size()) + " bytes)");
		std::string line;
		const line_reading r = read_as_input(c.bytes, &line);
		EXPECT_EQ(r.fault, c.fault);
		if (c.fault != none)
			EXPECT_EQ(r.at, c.at);
		else
			EXPECT_EQ(line, c.line);
	}
}

// A directory as standard input cannot be read: the error is given.
TEST(CheckLine, UnreadableInput)
{
	const int dir = open("/", O_RDONLY | O_DIRECTORY);
	ASSERT_GE(dir, 0);
	const int saved = dup(0);
	dup2(dir, 0);
	const char *text;
	size_t length;
	const line_reading r = read_line_input(&text, &length);
	dup2(saved, 0);
	close(saved);
	close(dir);
	EXPECT_EQ(r.fault, line_fault::unreadable);
	EXPECT_EQ(r.number, EISDIR);
}

// Random lines drawn toward the forms that trip a reader. Three lines in
// four are tame: indices within 0..maxin, 32-bit values, '-' and ','
// alone, so that most are read and their tables compared; the others may
// hold anything a refusal is made of.

int64_t
pick(std::mt19937_64 &rng, int64_t lo, int64_t hi)
{
	return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}

// A number as strtol may meet it: white space first, a sign, leading
// zeros; in a wild line now and then no digits at all.
std::string
written(std::mt19937_64 &rng, int64_t n, bool wild)
{
	static const char space[] = " \t\n\v\f\r";
	std::string s;
	if (pick(rng, 0, 5) == 0)
		for (int64_t k = pick(rng, 1, 2); k > 0; k--)
			s += space[pick(rng, 0, 5)];
	if (wild && pick(rng, 0, 20) == 0)
		return s + (pick(rng, 0, 1) ? "-" : "");
	if (n < 0 || (n == 0 && pick(rng, 0, 9) == 0))
		s += '-';
	else if (pick(rng, 0, 7) == 0)
		s += '+';
	if (pick(rng, 0, 7) == 0)
		s += std::string(pick(rng, 1, 3), '0');
	return s + std::to_string(n < 0 ? -(uint64_t)n : (uint64_t)n);
}

int64_t
draw_index(std::mt19937_64 &rng, int32_t maxin, bool wild)
{
	switch (wild ? pick(rng, 0, 9) : pick(rng, 4, 9)) {
	case 0: return -1;
	case 1: return (int64_t)maxin + 1;
	case 2: return INT32_MAX + pick(rng, 0, 1);
	case 3: return INT32_MIN - pick(rng, 0, 1);
	case 4: return maxin;
	case 5: return pick(rng, 0, 2);
	default: return pick(rng, 0, maxin);
	}
}

int64_t
draw_value(std::mt19937_64 &rng, int32_t maxout, bool wild)
{
	switch (pick(rng, wild ? 0 : 1, 15)) {
	case 0: return pick(rng, 0, 1) ? (int64_t)INT32_MAX + 1 : INT32_MIN - 1LL;
	case 1: return INT32_MAX - pick(rng, 0, 2);
	case 2: return INT32_MIN + pick(rng, 0, 2);
	case 3: return pick(rng, -1000000, 1000000);
	case 4: return 0;
	case 5: case 6: return pick(rng, -5, 5);
	default: return pick(rng, 0, (int64_t)maxout + 5);
	}
}

std::string
draw_separator(std::mt19937_64 &rng, bool wild)
{
	static const char others[] = "x;.] [+";
	const int64_t k = pick(rng, 0, 99);
	if (wild && k < 10)
		return std::string(1, others[pick(rng, 0, 6)]);
	return k < 70 ? "-" : ",";
}

std::string
draw_line(std::mt19937_64 &rng, const curve_params &p)
{
	const bool wild = pick(rng, 0, 3) == 0;
	std::string line;
	const int64_t n = wild && pick(rng, 0, 9) == 0 ? 0 : pick(rng, 1, 8);
	for (int64_t k = 0; k < n; k++) {
		if (k > 0)
			line += draw_separator(rng, wild);
		if (pick(rng, 0, 9) < 7)
			line += "[" + written(rng, draw_index(rng, p.maxin, wild), wild) +
			    "]";
		line += written(rng, draw_value(rng, p.maxout, wild), wild);
	}
	if (!wild)
		return line;
	if (pick(rng, 0, 9) == 0)
		line += pick(rng, 0, 1) ? "-" : ",";
	// A byte put in or replaced anywhere.
	static const char stray[] = "[]-,+ x0\x01\x7f";
	if (pick(rng, 0, 2) == 0) {
		const size_t at = (size_t)pick(rng, 0, (int64_t)line.size());
		const char c = stray[pick(rng, 0, 9)];
		if (at < line.size() && pick(rng, 0, 1))
			line[at] = c;
		else
			line.insert(at, 1, c);
	}
	return line;
}

curve_params
draw_small_params(std::mt19937_64 &rng)
{
	static const double gammas[] = {0.1, 0.45, 1, 2.2, 5};
	static const int32_t maxouts[] = {0, 1, 2, 5, 255, 1000, 65535,
	    INT32_MAX};
	curve_params p;
	p.maxin = (int32_t)(pick(rng, 0, 9) == 0 ? pick(rng, 1, 3000) :
	    pick(rng, 1, 40));
	p.shadow = (int32_t)(pick(rng, 0, 2) == 0 ? 0 : pick(rng, 0, p.maxin - 1));
	p.highlight = (int32_t)(pick(rng, 0, 2) == 0 ? p.maxin :
	    pick(rng, p.shadow + 1, p.maxin));
	p.maxout = maxouts[pick(rng, 0, 7)];
	p.gamma = gammas[pick(rng, 0, 4)];
	return p;
}

TEST(CheckLine, RandomLinesAsTheModelReadsThem)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	int read = 0;
	for (int n = 0; n < 300000; n++) {
		const curve_params p = draw_small_params(rng);
		const std::string line = draw_line(rng, p);
		const std::string why = line_disagreement(line, p);
		if (!why.empty()) {
			ADD_FAILURE() << "seed " << seed << ", draw " << n << ", params "
			    << describe(p) << ": \"" << shown(line) << "\": " << why;
			return;
		}
		read += !model_read_line(line, p.maxin).refused;
	}
	// The draws must reach the tables, not only the refusals.
	EXPECT_GT(read, 150000) << read;
}

// The tool's own lines, sampled and fitted and as entry lists of its
// forms (indices and values never falling, an index now and then
// repeated): entries_as_line and table_of_line must build what the model
// reads from the same line's text.

entry_list own_entries;
char own_text[entry_list_capacity * entry_max_chars];
front_table own_table;

// The tool's own entries as a line's: entries_as_line, then table_of_line.
void
table_of_own(const entry_list &t, int32_t maxin, front_table *out)
{
	static line_entries as_line;
	entries_as_line(t, &as_line);
	table_of_line(as_line, maxin, out);
}

// entries_as_line must give what read_line reads from the entries' text.
std::string
as_line_disagreement(const std::string &line, int32_t maxin)
{
	static line_entries read, as_line;
	if (read_line(line.data(), line.size(), maxin, &read).fault !=
	    line_fault::none)
		return "read_line refuses it";
	entries_as_line(own_entries, &as_line);
	if (as_line.count != read.count)
		return std::to_string(as_line.count) + " entries, read_line has " +
		    std::to_string(read.count);
	for (int i = 0; i < read.count; i++) {
		const line_entry &a = as_line.entry[i], &r = read.entry[i];
		if (a.index != r.index || a.value != r.value || a.filled != r.filled)
			return "entry " + std::to_string(i) + " is not read_line's";
	}
	return "";
}

std::string
entries_disagreement(const curve_params &p)
{
	const std::string line(own_text, format_entries(own_entries, own_text));
	const model_reading m = model_read_line(line, p.maxin);
	if (m.refused)
		return "the model refuses \"" + shown(line.substr(0, 60)) + "\"";
	std::string why = as_line_disagreement(line, p.maxin);
	if (why.empty()) {
		table_of_own(own_entries, p.maxin, &own_table);
		why = table_disagreement(own_table, m.table);
	}
	if (why.empty())
		why = measure_disagreement(measure_table(p, own_table),
		    model_measure(p, m.table));
	return why.empty() ? "" : "\"" + shown(line.substr(0, 200)) + "\": " + why;
}

void
draw_rising_entries(std::mt19937_64 &rng, const curve_params &p)
{
	own_entries.count = (int)pick(rng, 1, 12);
	int64_t index = 0, value = 0;
	for (int k = 0; k < own_entries.count; k++) {
		own_entries.entry[k] = {(int32_t)index, (int32_t)value};
		index = std::min<int64_t>(p.maxin, index + pick(rng, 0,
		    pick(rng, 0, 1) ? 3 : p.maxin));
		value = std::min<int64_t>(INT32_MAX, value + pick(rng, 0,
		    pick(rng, 0, 1) ? 3 : (int64_t)p.maxout + 1));
	}
}

TEST(CheckLine, OwnEntriesAsTheModelReadsTheirLine)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	for (int n = 0; n < 3000; n++) {
		const curve_params p = draw_small_params(rng);
		const std::string at = "seed " + std::to_string(seed) + ", draw " +
		    std::to_string(n) + ", params " + describe(p);
		sample_gamma_table(p, &own_entries);
		ASSERT_EQ(entries_disagreement(p), "") << at << " (sampled)";
		if (fit_gamma_table(p, &own_entries) == fit_outcome::fitted) {
			ASSERT_EQ(entries_disagreement(p), "") << at << " (fitted)";
			// The fit holds the rounded curve at every index: a check on
			// the model's running sum as much as on the fit.
			const std::string line(own_text, format_entries(own_entries,
			    own_text));
			ASSERT_EQ(model_measure(p, model_read_line(line,
			    p.maxin).table).differing, 0) << at;
		}
		draw_rising_entries(rng, p);
		ASSERT_EQ(entries_disagreement(p), "") << at << " (drawn)";
	}
}

// At 2^31 indices no table is held: the entries must rise in index and
// be joined by '-', and the curve must be straight (gamma 1). The front
// end's running sums are added in doubles as it adds them, and each
// index's level is the exact rounding of maxout * x / range, a tie up,
// carried in integers from one index to the next: no division, no pow.
struct straight_scan {
	explicit straight_scan(const curve_params &c) :
	    p(c), m{true, (int64_t)c.maxin + 1, 0, 0, 0},
	    range(c.highlight - c.shadow), step_quotient(c.maxout / range),
	    step_rest(c.maxout % range) {}

	const curve_params p;
	table_measure m;
	const int64_t range, step_quotient, step_rest;
	int64_t index = 0;
	int64_t quotient = 0, rest = 0;  // maxout * x = quotient * range + rest
	bool strayed = false;            // the carried level left the exact one

	int64_t level()
	{
		const int64_t x = index - p.shadow;
		if (x <= 0)
			return 0;
		if (x >= range)
			return p.maxout;
		rest += step_rest;
		quotient += step_quotient + (rest >= range);
		rest -= rest >= range ? range : 0;
		return quotient + (2 * rest >= range);
	}

	void visit(int64_t value)
	{
		const int64_t l = level(), d = value - l, size = d < 0 ? -d : d;
		m.differing += d != 0;
		if (size > m.largest) {
			m.largest = size;
			m.at = index;
		}
		if ((index & 0xfffff) == 0 && l != exact_level(p, index))
			strayed = true;
		index++;
	}

	static int64_t exact_level(const curve_params &p, int64_t i)
	{
		const int64_t x = i - p.shadow, range = p.highlight - p.shadow;
		if (x <= 0 || x >= range)
			return x <= 0 ? 0 : p.maxout;
		return (2 * p.maxout * x + range) / (2 * range);
	}
};

table_measure
measure_by_scan(const entry_list &t, const curve_params &p)
{
	straight_scan s(p);
	while (s.index < t.entry[0].index)
		s.visit(0);
	for (int j = 0; j < t.count; j++) {
		const table_entry &e = t.entry[j];
		if (j + 1 < t.count && t.entry[j + 1].index == e.index)
			continue;  // a later write at the same index wins
		s.visit(e.value);
		if (j + 1 == t.count)
			break;
		const table_entry &next = t.entry[j + 1];
		double x = e.value;
		const double slope = ((double)next.value - x) / (next.index - e.index);
		for (int64_t k = e.index + 1; k < next.index; k++) {
			x += slope;
			s.visit((int64_t)x);
		}
	}
	while (s.index <= p.maxin)
		s.visit(0);
	EXPECT_FALSE(s.strayed);
	return s.m;
}

// The scan's levels are the curve's: level_at at a spread of indices and
// about the largest difference.
void
expect_exact_levels(const curve_params &p, int64_t at)
{
	const curve c = curve_of(p);
	for (int64_t n = 0; n <= 1000; n++) {
		for (int64_t i : {p.maxin / 1000 * n + n % 7, at - 3 + n % 7}) {
			if (i < 0 || i > p.maxin)
				continue;
			ASSERT_EQ(level_at(c, i - p.shadow),
			    straight_scan::exact_level(p, i)) << "at " << i;
		}
	}
}

// The measure against the scan's, or, without a scan (differing -1),
// against the figures worked out where there are any.
void
expect_measure(const table_measure &got, const table_measure &want,
    const char *how)
{
	if (want.differing >= 0) {
		EXPECT_EQ(measure_disagreement(got, want), "") << how;
	} else if (want.largest >= 0) {
		EXPECT_EQ(got.largest, want.largest) << how;
		EXPECT_EQ(got.at, want.at) << how;
	}
}

struct scale_case {
	std::vector<table_entry> entries;  // none: the tool's sampled line
	curve_params p;
	int64_t largest, at;  // where worked out apart from the scan; -1 else
};

TEST(CheckLine, MeasureAt2To31Indices)
{
	const int32_t top = INT32_MAX;
	// 255 i / (2^31 - 1) first reaches 1/2 at i = 4210753, where the level
	// becomes 1. The running sum strays from that ratio by less than 2^-14
	// over the whole chord (2^31 additions, each rounded by at most 2^-46),
	// so it is cut to 0 until there, and cut toward zero it never lies a
	// level above the rounded ratio nor two below.
	const scale_case cases[] = {
		{{{0, 0}, {top, 255}}, {1, 0, top, top, 255}, 1, 4210753},
		{{{0, 255}, {top, 0}}, {1, 0, top, top, 255}, 255, 0},
		{{{0, 0}, {top, 2097151}}, {1, 0, top, top, 2097151}, -1, -1},
		{{{0, 0}, {1000, 0}, {200001000, 65535}, {300000000, 65535}},
		    {1, 1000, 200001000, 300000000, 65535}, -1, -1},
		{{}, {1, 0, top, top, 255}, -1, -1},
		{{}, {1, 77, 2147480000, top, 4095}, -1, -1},
	};
	// A scan costs half a minute under the sanitizers: there the tool's
	// own code still runs on every case, held to the figures worked out.
#ifdef TALVIK_SANITIZED
	const bool scan = false;
#else
	const bool scan = true;
#endif
	static entry_list t;
	static line_entries read;
	for (const scale_case &c : cases) {
		SCOPED_TRACE(describe(c.p));
		if (c.entries.empty())
			sample_gamma_table(c.p, &t);
		t.count = c.entries.empty() ? t.count : (int)c.entries.size();
		std::copy(c.entries.begin(), c.entries.end(), t.entry);
		table_measure want = {true, (int64_t)c.p.maxin + 1, -1, c.largest,
		    c.at};
		if (scan) {
			want = measure_by_scan(t, c.p);
			expect_exact_levels(c.p, want.at);
		}
		if (c.largest >= 0) {
			EXPECT_EQ(want.largest, c.largest);
			EXPECT_EQ(want.at, c.at);
		}
		table_of_own(t, c.p.maxin, &own_table);
		expect_measure(measure_table(c.p, own_table), want, "entries_as_line");
		// The same entries as a line's text, read as any line.
		const size_t length = format_entries(t, own_text);
		ASSERT_EQ(read_line(own_text, length, c.p.maxin, &read).fault,
		    line_fault::none);
		table_of_line(read, c.p.maxin, &own_table);
		expect_measure(measure_table(c.p, own_table), want, "table_of_line");
	}
}

struct sparse_case {
	std::string line;
	int64_t differing, largest, at;
	std::vector<table_point> values;  // the table at some indices
};

// Lines whose table is 0 but at their entries, at 2^31 indices, on the
// curve of the first chord above: its level, round(255 i / (2^31 - 1)), is
// 0 below i = 4210753 and 255 from i = 2143272895 on, so 2143272895
// indices differ from a zero table, less those an entry matches, more
// those it spoils. The last index, repeated, and the index before it.
TEST(CheckLine, SparseLinesAt2To31Indices)
{
	const int32_t top = INT32_MAX;
	const curve_params p = {1, 0, top, top, 255};
	ASSERT_EQ(straight_scan::exact_level(p, 4210752), 0);
	ASSERT_EQ(straight_scan::exact_level(p, 4210753), 1);
	ASSERT_EQ(straight_scan::exact_level(p, 2143272894), 254);
	ASSERT_EQ(straight_scan::exact_level(p, 2143272895), 255);
	expect_exact_levels(p, 2143272895);
	const sparse_case cases[] = {
		{"[2147483646]5-[2147483647]1-[2147483647]2", 2143272895, 255,
		    2143272895, {{2147483645, 0}, {2147483646, 5}, {top, 2}}},
		{"[2147483647]9,[0]3", 2143272896, 255, 2143272895,
		    {{0, 3}, {1, 0}, {top, 9}}},
		{"[2147483647]2147483647-[2147483646]-2147483648", 2143272895,
		    2147483903, 2147483646, {{2147483646, INT32_MIN}, {top, top}}},
		{"[2147483647]7-[0]1", 2143272896, 255, 2143272895,
		    {{0, 1}, {1, 0}, {top, 7}}},
		{"[2143272895]255-[2143272896]0", 2143272894, 255, 2143272896,
		    {{2143272895, 255}, {2143272896, 0}}},
	};
	static line_entries read;
	for (const sparse_case &c : cases) {
		SCOPED_TRACE(c.line);
		ASSERT_EQ(read_line(c.line.data(), c.line.size(), top, &read).fault,
		    line_fault::none);
		table_of_line(read, top, &own_table);
		for (const table_point &v : c.values)
			EXPECT_EQ(front_value_at(own_table, v.index), v.value)
			    << "at " << v.index;
		const table_measure want = {true, (int64_t)top + 1, c.differing,
		    c.largest, c.at};
		EXPECT_EQ(measure_disagreement(measure_table(p, own_table), want), "");
	}
}

}  // namespace
