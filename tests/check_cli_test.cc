// --check as a caller meets it: the measure and the status, every refusal
// with its byte, standard input at its edges, the plot of a line.

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draws.h"
#include "files.h"
#include "run_tool.h"

namespace {

const char equal_line[] =
    "front end's table equals the rounded curve at every index\n";

// What --fit writes, --check reads back as the rounded curve, through a
// pipe as a script hands it on.
TEST(Check, FittedLinesAreTheRoundedCurve)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);
	const int draws = getenv("TALVIK_LAUNCHER") != nullptr ? 10 : 60;
	for (int n = 0; n < draws; n++) {
		const curve_params p = draw_for_fit(rng, n % 4 == 0 ? INT32_MAX
		    : 1 << 16);
		std::vector<std::string> args = args_of(p);
		args.insert(args.begin(), "--fit");
		const tool_run fit = run_tool(args);
		if (fit.exit_status != 0)
			continue;
		args[0] = "-";
		args.insert(args.begin(), "--check");
		const tool_run check = run_tool_with_input(fit.out, args);
		EXPECT_EQ(check.out, equal_line) << describe_draw(seed, n, p,
		    "--fit ");
		EXPECT_EQ(check.exit_status, 0);
	}
}

struct measured {
	std::vector<std::string> args;
	const char *out;
	int status;
};

// The measure of lines written by hand, and the status it gives.
TEST(Check, MeasuresAnyLine)
{
	const measured cases[] = {
		// A straight ramp as two entries: truncated, one level short
		// at about half the indices.
		{{"--check", "[0]0-[4095]255", "1", "0", "4095", "4095", "255"},
		    "front end's table differs from the rounded curve at 2041 of "
		    "4096 indices, by up to 1 level (index 9)\n", 1},
		// The fitted line of the same, and it again with ',' where no
		// fill is needed and an index left out.
		{{"--check=[0]0-[9]1-[265]17-[4087]255-[4095]255", "1", "0", "4095",
		    "4095", "255"}, equal_line, 0},
		{{"--check", "[0]0-[9]1-[265]17-[4087]255,255,255,255,255,255,255,"
		    "255,255", "1", "0", "4095", "4095", "255"}, equal_line, 0},
		// One value short at the end: index 4095 keeps its 0.
		{{"--check", "[0]0-[9]1-[265]17-[4087]255,255,255,255,255,255,255,"
		    "255", "1", "0", "4095", "4095", "255"}, "front end's table "
		    "differs from the rounded curve at 1 of 4096 indices, by up to "
		    "255 levels (index 4095)\n", 1},
		// Negative values and values above maxout count in whole
		// levels; a later entry wins.
		{{"--check", "[0]-5,[3]300,[3]255,[1]0,[2]0", "1", "0", "3", "3",
		    "255"}, "front end's table differs from the rounded curve at 3 "
		    "of 4 indices, by up to 170 levels (index 2)\n", 1},
		// The whole 32-bit range of indices, measured exactly.
		{{"--check", "[0]0-[2147483647]255", "1", "0", "2147483647",
		    "2147483647", "255"}, nullptr, 1},
	};
	for (const measured &c : cases) {
		const tool_run r = run_tool(c.args);
		SCOPED_TRACE(c.args[0] + " " + c.args[1]);
		if (c.out != nullptr) {
			EXPECT_EQ(r.out, c.out);
		}
		EXPECT_EQ(r.exit_status, c.status);
		EXPECT_EQ(r.err, "");
	}
}

struct refusal {
	std::string line;
	const char *out;  // after "prog error: line refused at byte "
};

// Each refusal names its byte, why, and the bytes around it; the status
// is 255, and off a terminal standard error has the line too.
TEST(Check, RefusesWithTheByte)
{
	const refusal cases[] = {
		{"", "1: a value is due; the line is empty"},
		{"[0]0-[15]255-", "14: a value is due; bytes 1-13: \"[0]0-[15]255-\""},
		{"[0]0,[5 ]3", "8: ']' is due after the index; bytes 1-10: "
		    "\"[0]0,[5 ]3\""},
		{"[x]3", "2: ']' is due after the index; bytes 1-4: \"[x]3\""},
		{"[16]3", "2: index 16 is outside 0..15; bytes 1-5: \"[16]3\""},
		{"[-1]3", "2: index -1 is outside 0..15; bytes 1-5: \"[-1]3\""},
		{"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "39: index 16 is "
		    "outside 0..15; bytes 10-40: \",5,6,7,8,9,10,11,12,13,14,15,16\""},
		{"[0]2147483648", "4: a number beyond the 32-bit range; bytes 1-13: "
		    "\"[0]2147483648\""},
		{"[99999999999]0", "2: a number beyond the 32-bit range; bytes "
		    "1-12: \"[99999999999\""},
		{"[0]5 -[9]3", "5: '-', ',' or the end is due after a value; bytes "
		    "1-10: \"[0]5 -[9]3\""},
		{"[0]5\\-[9]3\"", "5: '-', ',' or the end is due after a value; "
		    "bytes 1-11: \"[0]5\\134-[9]3\\042\""},
		{"[0]0-\x01", "6: a value is due; bytes 1-6: \"[0]0-\\001\""},
	};
	for (const refusal &c : cases) {
		SCOPED_TRACE(c.line);
		const tool_run r = run_tool({"--check", c.line, "1", "0", "15",
		    "15", "255"});
		const std::string want = std::string("prog error: line refused at "
		    "byte ") + c.out + "\n";
		EXPECT_EQ(r.out, want);
		EXPECT_EQ(r.err, want + "Try 'prog --help'.\n");
		EXPECT_EQ(r.exit_status, 255);
	}
}

// Standard input at its edges: one line feed (or CR LF) dropped, any
// other control byte refused where it is, a line too long refused
// without reading the rest, every length up to the limit taken.
TEST(Check, ReadsOneLineFromStandardInput)
{
	const std::string fit = "[0]0-[9]1-[265]17-[4087]255-[4095]255";
	const std::vector<std::string> args = {"--check", "-", "1", "0", "4095",
	    "4095", "255"};
	const std::string too_long = "prog error: line refused at byte 131072: "
	    "the line is longer than 131071 bytes; bytes 131043-131074: \"";
	struct fed {
		std::string input;
		std::string out;
		int status;
	} cases[] = {
		{fit, equal_line, 0},
		{fit + "\n", equal_line, 0},
		{fit + "\r\n", equal_line, 0},
		{"", "prog error: line refused at byte 1: a value is due; the line "
		    "is empty\n", 255},
		{"\n", "prog error: line refused at byte 1: a value is due; the "
		    "line is empty\n", 255},
		{fit + "\n\n", "prog error: line refused at byte 38: a control "
		    "byte; bytes 9-38: \"1-[265]17-[4087]255-[4095]255\\012\"\n", 255},
		{fit + "\n" + fit, "prog error: line refused at byte 38: a control "
		    "byte; bytes 9-48: \"1-[265]17-[4087]255-[4095]255\\012[0]0-[9]1-\"\n",
		    255},
		{std::string("[0]0") + '\0' + "-[4095]255", "prog error: line "
		    "refused at byte 5: a control byte; bytes 1-15: "
		    "\"[0]0\\000-[4095]255\"\n", 255},
		{"[0]0-\t[4095]255", "prog error: line refused at byte 6: a "
		    "control byte; bytes 1-15: \"[0]0-\\011[4095]255\"\n", 255},
		{fit + "\r", "prog error: line refused at byte 38: a control byte; "
		    "bytes 9-38: \"1-[265]17-[4087]255-[4095]255\\015\"\n", 255},
		{std::string(10 << 20, '0'), too_long + std::string(32, '0') +
		    "\"\n", 255},
	};
	for (const fed &c : cases) {
		SCOPED_TRACE(c.input.substr(0, 60));
		const tool_run r = run_tool_with_input(c.input, args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.exit_status, c.status);
	}

	// 65536 entries in 131071 bytes, the most a line holds; one byte
	// more is refused.
	std::string most = "0";
	for (int i = 1; i < 65536; i++)
		most += ",0";
	ASSERT_EQ(most.size(), 131071u);
	const std::vector<std::string> flat = {"--check", "-", "1", "0", "1",
	    "65535", "0"};
	tool_run r = run_tool_with_input(most + "\n", flat);
	EXPECT_EQ(r.out, equal_line);
	EXPECT_EQ(r.exit_status, 0);
	r = run_tool_with_input(most + "0", flat);
	EXPECT_EQ(r.out.substr(0, 60), too_long.substr(0, 60));
	EXPECT_EQ(r.exit_status, 255);
}

// What is not the line's fault: a wrong invocation, a curve of too many
// levels to measure, and under --strict standard error alone.
TEST(Check, InvocationErrors)
{
	const struct {
		std::vector<std::string> args;
		const char *out;
	} cases[] = {
		{{"--check", "0", "--fit", "2.2"},
		    "prog error: --check cannot be given with --fit\n"},
		{{"--check", "0", "--check=0", "2.2"},
		    "prog error: --check given twice\n"},
		{{"2.2", "--check"}, "prog error: --check needs a line\n"},
		{{"--check", "[0]0", "1", "0", "2097152", "2097152", "2097152"},
		    "prog error: --check follows at most 2097152 levels, not "
		    "2097153; lower maxout or highlight-shadow\n"},
		// The checks of the numbers come first.
		{{"--check", "", "1", "5", "4"},
		    "prog error: shadow=5 >= highlight=4\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.out);
		tool_run r = run_tool(c.args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.exit_status, 255);
		std::vector<std::string> strict = c.args;
		strict.insert(strict.begin(), "--strict");
		r = run_tool(strict);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, std::string(c.out) + "Try 'prog --help'.\n");
		EXPECT_EQ(r.exit_status, 255);
	}
	// 2^21 levels, the most: measured.
	tool_run most = run_tool({"--check", "[0]0-[2097151]2097151", "1", "0",
	    "2097151", "2097151", "2097151"});
	EXPECT_EQ(most.out, equal_line);
	EXPECT_EQ(most.exit_status, 0);
	// A line may start with a sign, and "--check" takes it whatever it
	// looks like.
	const tool_run r = run_tool({"--check", "-0,-1", "1", "0", "1", "1",
	    "1"});
	EXPECT_EQ(r.out, "front end's table differs from the rounded curve at 1 "
	    "of 2 indices, by up to 2 levels (index 1)\n");
	EXPECT_EQ(r.exit_status, 1);
}

// The plot of a checked line: values beyond the frame on its edge,
// marked, and the status of the check.
TEST(Check, PlotsTheLinesTable)
{
	setenv("COLUMNS", "72", 1);
	unsetenv("LINES");
	const tool_run r = run_tool({"--plot", "--check",
	    "[0]300-[2000]-20,[2001]0-[4095]200,[4095]255", "1.8", "0", "4095",
	    "4095", "255"});
	const std::string path = TALVIK_TESTS_DIR "/plots/check_beyond.txt";
	EXPECT_EQ(r.out, golden(path, r.out));
	EXPECT_EQ(r.exit_status, 1);
	// Above the frame alone is said in the legend too.
	const tool_run above = run_tool({"--plot", "--check", "[0]0-[4095]300",
	    "1.8", "0", "4095", "4095", "255"});
	EXPECT_NE(above.out.find("\n^ v the table beyond the frame\n"),
	    std::string::npos) << above.out;
	unsetenv("COLUMNS");
}

// The plot's legend gives the measure exact at every index, however far
// the curve lies from index 0; past 2^21 levels it says it did not
// measure.
TEST(Check, PlotLegendMeasuresEveryIndex)
{
	setenv("COLUMNS", "80", 1);
	unsetenv("LINES");
	tool_run r = run_tool({"--plot", "2.2", "20000000", "30000000",
	    "30000000", "255"});
	EXPECT_EQ(r.out.substr(r.out.rfind("front end's table")),
	    "front end's table differs from the rounded curve at 9999988 of "
	    "30000001 indices,\nby up to 59 levels (index 22368572)\n");
	r = run_tool({"--plot", "2.2", "0", "4194304", "4194304", "4194304"});
	EXPECT_EQ(r.out.substr(r.out.rfind("front end's table")),
	    "front end's table not measured: the curve may take more than "
	    "2097152 levels\n");
	EXPECT_EQ(r.exit_status, 0);
	unsetenv("COLUMNS");
}

}  // namespace
