#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "draws.h"
#include "files.h"
#include "reference_model.h"
#include "run_tool.h"
#include "version.h"

namespace {

// The invocation as a shell would take it, to name a failing case.
std::string
command_of(const std::vector<std::string> &args)
{
	std::string shown = "prog";
	for (const std::string &a : args)
		shown += " '" + a + "'";
	return shown;
}

struct cli_case {
	std::vector<std::string> args;
	std::string out;
	int status;
	std::string err = "";
	std::string near = "";  // the option an unknown one is taken for
};

// A maximum output of 0, which can only give a table of 0, is said.
const std::string flat = "prog warning: maxout 0 can only give a table of "
    "0 at every index\n";

const std::string usage_line =
    "Usage: prog gamma [shadow [highlight [maxin [maxout]]]]\n";

const cli_case cases[] = {
	// The count check, then the checks in their order.
	{{}, usage_line, 255},
	{{"1", "2", "3", "4", "5", "6"}, usage_line, 255},
	{{"7", "-1"}, "prog error: shadow=-1 < 0\n", 255},
	{{"1", "-5", "-6", "-7", "-8"}, "prog error: shadow=-5 < 0\n", 255},
	{{"1", "0", "-6", "-7", "-8"}, "prog error: highlight=-6 < 0\n", 255},
	{{"1", "0", "100", "-7", "-8"}, "prog error: maxin=-7 < 0\n", 255},
	{{"1", "0", "100", "200", "-5"}, "prog error: maxout=-5 < 0\n", 255},
	{{"1", "100", "100"}, "prog error: shadow=100 >= highlight=100\n", 255},
	{{"1", "20000"}, "prog error: shadow=20000 >= highlight=16383\n", 255},
	{{"1", "0", "20000"}, "prog error: highlight=20000 > maxin=16383\n", 255},
	{{"1", "0", "100", "50"}, "prog error: highlight=100 > maxin=50\n", 255},
	{{"0.0999"}, "prog error: gamma=0.099900 out of range [0.1;5]\n", 255},
	{{"5.0001"}, "prog error: gamma=5.000100 out of range [0.1;5]\n", 255},
	{{"abc"}, "prog error: gamma=0.000000 out of range [0.1;5]\n", 255,
	    "prog warning: gamma \"abc\" read as 0\n"},
	{{""}, "prog error: gamma=0.000000 out of range [0.1;5]\n", 255,
	    "prog warning: gamma \"\" read as 0\n"},
	{{"+-2"}, "prog error: gamma=0.000000 out of range [0.1;5]\n", 255,
	    "prog warning: gamma \"+-2\" read as 0\n"},
	// The bounds are the doubles nearest 0.1 and 5: their neighbours fail.
	{{"0.09999999999999999"},
	    "prog error: gamma=0.100000 out of range [0.1;5]\n", 255},
	{{"5.000000000000001"},
	    "prog error: gamma=5.000000 out of range [0.1;5]\n", 255},
	{{"inf"}, "prog error: gamma=inf out of range [0.1;5]\n", 255},
	{{"1e999"}, "prog error: gamma=inf out of range [0.1;5]\n", 255},
	{{"nan"}, "prog error: gamma=nan out of range [0.1;5]\n", 255},
	{{"-nan"}, "prog error: gamma=-nan out of range [0.1;5]\n", 255},
	{{"NAN", "-1"}, "prog error: shadow=-1 < 0\n", 255},
	// Integers beyond 32 bits saturate, then meet the checks as usual.
	{{"1", "0", "99999999999"},
	    "prog error: highlight=2147483647 > maxin=16383\n", 255,
	    "prog warning: highlight \"99999999999\" read as 2147483647\n"},
	{{"1", "-99999999999"}, "prog error: shadow=-2147483648 < 0\n", 255,
	    "prog warning: shadow \"-99999999999\" read as -2147483648\n"},
	{{"1", "99999999999999999999999"},
	    "prog error: shadow=2147483647 >= highlight=16383\n", 255,
	    "prog warning: shadow \"99999999999999999999999\" read as "
	    "2147483647\n"},

	// Options: an unknown one is rejected before every other check, and
	// only numbers count toward the usage line.
	{{"--bogus", "1", "-1"}, "prog error: unknown option --bogus\n", 255},
	{{"--help", "--plot=1"}, "prog error: unknown option --plot=1\n", 255,
	    "", "--plot"},
	{{"--plot"}, usage_line, 255},
	{{"--"}, usage_line, 255},
	{{"--plot", "1", "2", "3", "4", "5", "6"}, usage_line, 255},
	{{"--", "-5"}, "prog error: gamma=-5.000000 out of range [0.1;5]\n",
	    255},
	{{"--version"}, "talvik " TALVIK_VERSION "\n", 0},

	// Tables.
	{{"1"}, "[0]0-[64]0-[96]1-[144]2-[216]3-[325]5-[487]7-[731]11-[1097]17-"
	    "[1646]25-[2469]38-[3704]57-[5557]86-[8335]129-[12503]194-"
	    "[16383]255-[16383]255", 0},
	{{"2.2"}, "[0]0-[64]20-[96]24-[144]29-[216]35-[325]42-[487]51-[731]62-"
	    "[1097]74-[1646]89-[2469]107-[3704]129-[5557]155-[8335]187-"
	    "[12503]225-[16383]255-[16383]255", 0},
	{{"0.5"}, "[0]0-[64]0-[96]0-[144]0-[216]0-[325]0-[487]0-[731]0-[1097]1-"
	    "[1646]2-[2469]5-[3704]13-[5557]29-[8335]66-[12503]148-[16383]255-"
	    "[16383]255", 0},
	{{"5"}, "[0]0-[64]84-[96]91-[144]98-[216]107-[325]116-[487]126-[731]136-"
	    "[1097]148-[1646]161-[2469]174-[3704]189-[5557]205-[8335]222-"
	    "[12503]241-[16383]255-[16383]255", 0},
	{{"0.1"}, "[0]0-[64]0-[96]0-[144]0-[216]0-[325]0-[487]0-[731]0-[1097]0-"
	    "[1646]0-[2469]0-[3704]0-[5557]0-[8335]0-[12503]17-[16383]255-"
	    "[16383]255", 0},
	{{"1", "1000"}, "[0]0-[1000]0-[1060]0-[1590]9-[2385]22-[3578]42-"
	    "[5367]72-[8051]116-[12077]183-[16383]255-[16383]255", 0},
	// 441, not 442: the working position is not rounded to single.
	{{"1", "290", "1480"}, "[0]0-[290]0-[294]0-[441]32-[663]79-[994]150-"
	    "[1480]255-[16383]255", 0},
	{{"2", "100", "200", "300", "1023"},
	    "[0]0-[100]0-[100]0-[150]723-[200]1023-[300]1023", 0},
	// The working position lands exactly on highlight; the top is written.
	{{"1", "507", "762"}, "[0]0-[507]0-[508]0-[762]255-[16383]255", 0},
	// k - 1: the product is truncated unrounded.
	{{"1", "0", "255", "255", "255"}, "[0]0-[1]0-[1]0-[2]1-[3]2-[5]4-[7]6-"
	    "[11]10-[17]16-[25]24-[38]37-[57]57-[86]86-[129]128-[194]193-"
	    "[255]255-[255]255", 0},
	{{"1", "0", "1000", "4095", "255"}, "[0]0-[3]0-[5]1-[8]2-[13]3-[19]4-"
	    "[29]7-[44]11-[67]17-[100]25-[150]38-[226]57-[339]86-[508]129-"
	    "[763]194-[1000]255-[4095]255", 0},
	{{"1", "0", "1"}, "[0]0-[0]0-[0]0-[0]0-[0]0-[0]0-[0]0-[0]0-[0]0-[0]0-"
	    "[0]0-[0]0-[0]0-[0]0-[0]0-[1]255-[16383]255", 0},
	// A table of 0 at every index: said on standard error.
	{{"1", "0", "100", "100", "0"}, "[0]0-[0]0-[0]0-[0]0-[1]0-[1]0-[2]0-"
	    "[4]0-[6]0-[10]0-[15]0-[22]0-[33]0-[50]0-[76]0-[100]0-[100]0", 0,
	    flat},
	{{"0.1", "3", "17", "20", "65535"}, "[0]0-[3]0-[3]0-[4]0-[6]0-[10]63-"
	    "[15]14028-[17]65535-[20]65535", 0},
	{{"4.123456789", "1000", "1000000", "2000000", "2147483647"},
	    "[0]0-[1000]0-[4917]560132082-[7376]630384229-[11064]704169514-"
	    "[16597]783106178-[24895]868461199-[37343]961425701-"
	    "[56015]1063121880-[84022]1174690374-[126033]1297329224-"
	    "[189050]1432305505-[283576]1580983466-[425364]1744842627-"
	    "[638046]1925500903-[957070]2124729750-[1000000]2147483647-"
	    "[2000000]2147483647", 0},
	// Far above 2^24 the first position rounds below shadow: the index is
	// held at shadow rather than giving a negative ratio.
	{{"2.2", "33554433", "33554434", "33554434", "255"},
	    "[0]0-[33554433]0-[33554433]0-[33554434]255-[33554434]255", 0},
	// ... and a working position just under the rounded-up highlight would
	// give an index above highlight, held at highlight.
	{{"1", "22325591", "33554438", "33554438", "255"},
	    "[0]0-[22325591]0-[22369626]1-[33554438]255-[33554438]255-"
	    "[33554438]255", 0},
	{{"1", "2147483646", "2147483647", "2147483647", "255"},
	    "[0]0-[2147483646]0-[2147483647]255-[2147483647]255", 0},

	// --fit: the front end's table of the line is the rounded curve;
	// indices never repeat.
	{{"--fit", "2.2", "3000", "4000", "4095"}, "[0]0-[3000]0-[3001]11-"
	    "[3002]15-[3004]21-[3007]27-[3011]33-[3014]37-[3026]49-[3031]53-"
	    "[3035]56-[3038]58-[3041]60-[3044]62-[3047]64-[3052]67-[3061]72-"
	    "[3077]80-[3086]84-[3100]90-[3105]92-[3118]97-[3129]101-[3132]102-"
	    "[3135]103-[3138]104-[3141]105-[3144]106-[3147]107-[3150]108-"
	    "[3153]109-[3156]110-[3159]111-[3172]115-[3182]118-[3203]124-"
	    "[3214]127-[3233]132-[3257]138-[3278]143-[3300]148-[3309]150-"
	    "[3337]156-[3342]157-[3347]158-[3352]159-[3357]160-[3362]161-"
	    "[3367]162-[3372]163-[3377]164-[3382]165-[3387]166-[3392]167-"
	    "[3397]168-[3402]169-[3418]172-[3462]180-[3485]184-[3491]185-"
	    "[3497]186-[3503]187-[3509]188-[3515]189-[3521]190-[3527]191-"
	    "[3533]192-[3539]193-[3545]194-[3570]198-[3609]204-[3649]210-"
	    "[3656]211-[3663]212-[3670]213-[3677]214-[3684]215-[3691]216-"
	    "[3698]217-[3705]218-[3712]219-[3741]223-[3778]228-[3801]231-"
	    "[3824]234-[3920]246-[3945]249-[3996]255-[4095]255", 0},
	// A vertex inside a run ([56]1, where the run of 1 starts at 54)
	// lets the next chord rise late.
	{{"--fit", "0.1", "0", "100", "100"}, "[0]0-[54]1-[56]1-[66]4-[67]5-"
	    "[69]6-[76]16-[77]19-[80]27-[83]40-[86]56-[88]71-[91]99-[93]123-"
	    "[94]137-[96]170-[97]188-[98]208-[100]255", 0},
	// Truncated, a straight line from the bottom of a level misses half
	// of every other level: a straight curve needs entries too.
	{{"--fit", "1"}, "[0]0-[33]1-[225]4-[2859]45-[8320]130-[13781]215-"
	    "[16351]255-[16383]255", 0},
	// A flat curve needs only its ends.
	{{"1", "0", "100", "200", "0", "--fit"}, "[0]0-[200]0", 0, flat},
	{{"--fit", "5", "0", "1", "1"}, "[0]0-[1]255", 0},
	// One byte more than the longest line that passes as one argument
	// (below): one more index of seven digits.
	{{"--fit", "2.2", "691146", "1191146", "1191146", "365000"},
	    "prog error: --fit needs a line longer than 131071 bytes; lower "
	    "maxout or highlight-shadow\n", 255},
	// More levels than the fit follows, refused before fitting, with
	// --plot too; the default line serves them.
	{{"--fit", "--plot", "2", "0", "2147483647", "2147483647",
	    "2147483647"}, "prog error: --fit follows at most 2097152 levels, "
	    "not 2147483648; lower maxout or highlight-shadow\n", 255},
	{{"--fit", "1", "0", "2097152", "2097152", "2097152"},
	    "prog error: --fit follows at most 2097152 levels, not 2097153; "
	    "lower maxout or highlight-shadow\n", 255},
};

const std::string hint = "Try 'prog --help'.\n";

// What standard error holds after a run through pipes: the warnings, and
// where the line was a usage or error line, that line again, the option
// an unknown one may be taken for, and the hint.
std::string
err_of(const std::string &warnings, const std::string &out, int status,
    const std::string &near = "")
{
	const std::string taken = near.empty() ? ""
	    : "prog: did you mean " + near + "?\n";
	return status == 255 ? warnings + out + taken + hint : warnings;
}


TEST(Cli, WritesExactlyTheExpectedLine)
{
	for (const cli_case &c : cases) {
		SCOPED_TRACE(command_of(c.args));
		tool_run r = run_tool(c.args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, err_of(c.err, c.out, c.status, c.near));
		EXPECT_EQ(r.exit_status, c.status);
	}
}

// The seven checks in their order: each row fails its own check and every
// later one, and passes those before it, so its own line is the one
// written.
TEST(Cli, ChecksInTheirOrder)
{
	const cli_case rows[] = {
		{{"0.05", "-1", "-2", "-3", "-1"}, "prog error: shadow=-1 < 0\n",
		    255},
		{{"0.05", "5", "-2", "-3", "-1"},
		    "prog error: highlight=-2 < 0\n", 255},
		{{"0.05", "5", "0", "-3", "-1"}, "prog error: maxin=-3 < 0\n",
		    255},
		{{"0.05", "5", "1", "0", "-1"}, "prog error: maxout=-1 < 0\n",
		    255},
		{{"0.05", "5", "1", "0", "255"},
		    "prog error: shadow=5 >= highlight=1\n", 255},
		{{"0.05", "0", "1", "0", "255"},
		    "prog error: highlight=1 > maxin=0\n", 255},
		{{"0.05", "0", "1", "1", "255"},
		    "prog error: gamma=0.050000 out of range [0.1;5]\n", 255},
	};
	for (const cli_case &c : rows) {
		SCOPED_TRACE(command_of(c.args));
		tool_run r = run_tool(c.args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.exit_status, c.status);
	}
}

// Each check at its boundary: the last value that passes and the first
// that fails. A row without a line passes every check and gets the exact
// model's table.
TEST(Cli, EachCheckAtItsBoundary)
{
	const struct {
		curve_params p;
		const char *line;
	} rows[] = {
		{{1, 0, 100, 100, 255}, nullptr},
		{{1, -1, 100, 100, 255}, "prog error: shadow=-1 < 0\n"},
		{{1, 0, 0, 100, 255}, "prog error: shadow=0 >= highlight=0\n"},
		{{1, 0, -1, 100, 255}, "prog error: highlight=-1 < 0\n"},
		{{1, 0, 1, 0, 255}, "prog error: highlight=1 > maxin=0\n"},
		{{1, 0, 1, -1, 255}, "prog error: maxin=-1 < 0\n"},
		{{1, 0, 100, 100, 0}, nullptr},
		{{1, 0, 100, 100, -1}, "prog error: maxout=-1 < 0\n"},
		{{1, 99, 100, 100, 255}, nullptr},
		{{1, 100, 100, 100, 255},
		    "prog error: shadow=100 >= highlight=100\n"},
		{{1, 0, 101, 100, 255}, "prog error: highlight=101 > maxin=100\n"},
		{{0.1, 0, 100, 100, 255}, nullptr},
		{{nextafter(0.1, 0), 0, 100, 100, 255},
		    "prog error: gamma=0.100000 out of range [0.1;5]\n"},
		{{5, 0, 100, 100, 255}, nullptr},
		{{nextafter(5.0, 6), 0, 100, 100, 255},
		    "prog error: gamma=5.000000 out of range [0.1;5]\n"},
	};
	for (const auto &[p, line] : rows) {
		const std::vector<std::string> args = args_of(p);
		SCOPED_TRACE(command_of(args));
		tool_run r = run_tool(args);
		if (line == nullptr) {
			EXPECT_EQ(r.out, reference_line(p.gamma, p.shadow,
			    p.highlight, p.maxin, p.maxout));
			EXPECT_EQ(r.exit_status, 0);
		} else {
			EXPECT_EQ(r.out, line);
			EXPECT_EQ(r.exit_status, 255);
		}
	}
}

// Numeral forms: each left-hand invocation must write exactly what the
// plain one on its right writes, with the same status; a text that is not a
// number as a whole is named on standard error.
struct numeral_form {
	std::vector<std::string> form, plain;
	std::string warning;
};

const numeral_form same_as[] = {
	{{" \t\n2.2"}, {"2.2"}, ""},
	{{"2.2 \t"}, {"2.2"}, ""},
	{{"+2.2"}, {"2.2"}, ""},
	{{"22e-1"}, {"2.2"}, ""},
	{{"0.22E+1"}, {"2.2"}, ""},
	{{"0x1p1"}, {"2"}, ""},
	{{".5"}, {"0.5"}, ""},
	{{"5."}, {"5"}, ""},
	{{"2.2e"}, {"2.2"}, "prog warning: gamma \"2.2e\" read as 2.2\n"},
	{{"2.2e+"}, {"2.2"}, "prog warning: gamma \"2.2e+\" read as 2.2\n"},
	{{"2.2.5"}, {"2.2"}, "prog warning: gamma \"2.2.5\" read as 2.2\n"},
	{{"2.5x"}, {"2.5"}, "prog warning: gamma \"2.5x\" read as 2.5\n"},
	{{"2,2"}, {"2"}, "prog warning: gamma \"2,2\" read as 2\n"},
	{{"1", " 1000"}, {"1", "1000"}, ""},
	{{"1", "+1000"}, {"1", "1000"}, ""},
	{{"1", "-0"}, {"1", "0"}, ""},
	{{"1", "1000.9"}, {"1", "1000"},
	    "prog warning: shadow \"1000.9\" read as 1000\n"},
	{{"1", "1e3"}, {"1", "1"}, "prog warning: shadow \"1e3\" read as 1\n"},
	{{"1", "0x10"}, {"1", "0"}, "prog warning: shadow \"0x10\" read as 0\n"},
	{{"1", ""}, {"1", "0"}, "prog warning: shadow \"\" read as 0\n"},
	{{"1", "+-5"}, {"1", "0"}, "prog warning: shadow \"+-5\" read as 0\n"},
	{{"1", "\xe2\x88\x92" "5"}, {"1", "0"},
	    "prog warning: shadow \"\xe2\x88\x92" "5\" read as 0\n"},
	{{"1", "8bit\n\"x\""}, {"1", "8"},
	    "prog warning: shadow \"8bit\\012\\042x\\042\" read as 8\n"},
	{{"1", "8\\\x7f\x1b\t"}, {"1", "8"},
	    "prog warning: shadow \"8\\134\\177\\033\\011\" read as 8\n"},
	{{"1", "0", "100", "100", "abc"}, {"1", "0", "100", "100", "0"},
	    "prog warning: maxout \"abc\" read as 0\n"
	    "prog warning: maxout 0 can only give a table of 0 at every index\n"},
	{{"5%", "1", "2", "3", "1e6"}, {"5", "1", "2", "3", "1"},
	    "prog warning: gamma \"5%\" read as 5\n"
	    "prog warning: maxout \"1e6\" read as 1\n"},
	{{"1", "0", "16383", "16383", "255"}, {"1"}, ""},
	{{"1", "--", "--plot"}, {"1", "0"},
	    "prog warning: shadow \"--plot\" read as 0\n"},
	{{"--plot", "1", "290", "1480"}, {"1", "290", "--plot", "1480"}, ""},
	{{"--", "2.2", "-0"}, {"2.2"}, ""},
	// --fit runs the same checks with the same lines.
	{{"--fit"}, {}, ""},
	{{"--fit", "7", "-1"}, {"7", "-1"}, ""},
	{{"1", "100", "100", "--fit"}, {"1", "100", "100"}, ""},
	{{"--fit", "1", "0", "100", "50"}, {"1", "0", "100", "50"}, ""},
	{{"--fit", "nan"}, {"nan"}, ""},
	{{"--fit", "1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4", "5", "6"},
	    ""},
};

TEST(Cli, NumeralFormsReadAsTheirPlainValue)
{
	for (const numeral_form &f : same_as) {
		SCOPED_TRACE(command_of(f.form));
		tool_run a = run_tool(f.form);
		tool_run b = run_tool(f.plain);
		EXPECT_EQ(a.out, b.out);
		EXPECT_EQ(a.err, err_of(f.warning, a.out, a.exit_status));
		EXPECT_EQ(a.exit_status, b.exit_status);
	}
}

// The binary itself, however it was built, against the exact model; with
// TALVIK_BINARY and TALVIK_LAUNCHER, a binary built for another machine.
TEST(Cli, LinesMatchTheExactModel)
{
	const char *runs_text = getenv("TALVIK_MODEL_RUNS");
	const int runs = runs_text != nullptr ? atoi(runs_text) : 300;
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < runs; n++) {
		const curve_params p = draw_any(rng, n);
		const tool_run r = run_tool(args_of(p));
		const std::string want = reference_line(p.gamma, p.shadow,
		    p.highlight, p.maxin, p.maxout);
		if (r.out != want || r.exit_status != 0) {
			ADD_FAILURE() << describe_draw(seed, n, p)
			    << "\n  model: " << want << "\n  tool:  " << r.out;
			return;
		}
	}
}

// Another build (TALVIK_BINARY: another C library or another machine)
// writes the same default and --fit lines as this build, on seeded draws
// over the whole admitted domain; TALVIK_COMPARE_RUNS of each (300).
TEST(Cli, SameLinesAsThisBuild)
{
	if (getenv("TALVIK_BINARY") == nullptr)
		GTEST_SKIP() << "TALVIK_BINARY names no other build";
	const char *runs_text = getenv("TALVIK_COMPARE_RUNS");
	const int runs = runs_text != nullptr ? atoi(runs_text) : 300;
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 2 * runs; n++) {
		const bool fit = n % 2 != 0;
		const curve_params p = fit ? draw_for_fit(rng, INT32_MAX)
		    : draw_any(rng, n / 2);
		std::vector<std::string> args = args_of(p);
		if (fit)
			args.insert(args.begin(), "--fit");
		const tool_run other = run_tool(args), ours = run_built_tool(args);
		if (other.out != ours.out || other.exit_status != ours.exit_status) {
			ADD_FAILURE() << describe_draw(seed, n, p, fit ? "--fit " : "")
			    << "\n  this build:  " << ours.out.substr(0, 2000)
			    << "\n  TALVIK_BINARY: " << other.out.substr(0, 2000);
			return;
		}
	}
}

// --help wins over everything but an unknown option, and stays short:
// the usage line, a synopsis with the options, a line for each argument
// and option, the manual.
TEST(Cli, HelpComesFirstAndIsShort)
{
	for (const std::vector<std::string> &args :
	    {std::vector<std::string>{"--help"}, {"1", "2", "3", "4", "5", "6",
	    "--help"}, {"abc", "--help", "--version"}}) {
		tool_run r = run_tool(args);
		EXPECT_EQ(r.out.substr(0, usage_line.size()), usage_line);
		for (const char *word : {"gamma", "shadow", "highlight", "maxin",
		    "maxout", "--fit", "--check", "--plot", "--strict", "--maxin=N",
		    "--help",
		    "--version", "--"})
			EXPECT_NE(r.out.find(std::string("\n  ") + word + " "),
			    std::string::npos) << word;
		EXPECT_NE(r.out.find("man talvik"), std::string::npos);
		const std::vector<std::string> lines = split_lines(r.out);
		for (const std::string &line : lines)
			EXPECT_LE(line.size(), 80u);
		EXPECT_LE(lines.size(), 18u);
		// A synopsis with the options.
		EXPECT_NE(r.out.find("\n       prog [--fit | --check L] [--plot] "
		    "[--strict] [--maxin=N]\n"), std::string::npos);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.exit_status, 0);
	}
}

// The plot takes its width from COLUMNS when no terminal gives one.
static void
set_columns(const char *columns)
{
	unsetenv("LINES");
	if (columns == nullptr)
		unsetenv("COLUMNS");
	else
		setenv("COLUMNS", columns, 1);
}

// The plots as a user sees them, kept in tests/plots/. After a deliberate
// change of the drawing, TALVIK_UPDATE_PLOTS=1 rewrites them; read the diff.
TEST(Cli, PlotsMatchTheirGoldenOutput)
{
	const struct {
		const char *name;
		const char *columns;  // nullptr: unset
		std::vector<std::string> args;
	} plots[] = {
		{"default_2.2", nullptr, {"2.2"}},
		{"default_2.2", "wide", {"2.2"}},
		{"default_2.2", "", {"2.2"}},
		// COLUMNS=0 is no width: the default.
		{"default_2.2", "0", {"2.2"}},
		{"narrowest", "49", {"2.2"}},
		// Twice the rising part is maxin: not zoomed.
		{"zoom_boundary", nullptr, {"2.2", "0", "8000", "16000"}},
		// Zoomed, with a flat stretch of exactly half the rising part
		// after it: not cut off.
		{"zoom_right_boundary", nullptr, {"2.2", "1000", "2000", "2500"}},
		// Labels one column from touching: the later one is left out.
		{"labels_nearly_meet", "175", {"1", "0", "62019", "65535", "65535"}},
		// shadow's label at column 1: 0's, placed after it, would touch
		// it from the left and is left out.
		{"label_after_zero", nullptr, {"2.2", "221", "16383"}},
		// shadow's one-digit label in column 0, where 0's would go.
		{"shadow_in_column_0", nullptr, {"2.2", "5", "16383"}},
		// A line of the sentence exactly as wide as the width.
		{"sentence_at_width", "57", {"2.2", "21182", "65535", "65535",
		    "65535"}},
		// Wider than the 400 columns the plot takes at most.
		{"above_the_cap", "500", {"2.2"}},
		// Two levels: the table's last rise at index 100.
		{"tiny_maxout", nullptr, {"0.3", "0", "100", "100", "1"}},
		{"steep_shadow", "120", {"5", "1000", "2000", "4095", "65535"}},
		{"maxout_0", nullptr, {"1", "0", "100", "100", "0"}},
		{"range_1", nullptr, {"1", "0", "1"}},
		{"top_of_32_bits", "56",
		    {"0.1", "2147483646", "2147483647", "2147483647", "2147483647"}},
		{"fit_high_shadow", nullptr, {"--fit", "2.2", "3000", "4000", "4095"}},
		{"half_not_zoomed", nullptr, {"2.2", "4000", "12192"}},
		{"zoom_low_range", "60", {"2.2", "100", "300"}},
		{"zoom_high_shadow", "72", {"2.2", "10000", "10100"}},
		{"zoom_near_maxin", "100", {"0.5", "16000", "16300"}},
	};
	for (const auto &[name, columns, args] : plots) {
		SCOPED_TRACE(std::string(name) + " at COLUMNS=" +
		    (columns ? columns : "(unset)"));
		set_columns(columns);
		std::vector<std::string> with_option = args;
		with_option.insert(with_option.begin(), "--plot");
		tool_run r = run_tool(with_option);
		const std::string path = std::string(TALVIK_TESTS_DIR "/plots/") +
		    name + ".txt";
		EXPECT_EQ(r.out, golden(path, r.out));
		EXPECT_EQ(r.err, args.back() == "0" ? flat : "");
		EXPECT_EQ(r.exit_status, 0);
	}
	set_columns(nullptr);
}

// No line of a plot is wider than the width it was given, nor, below the
// narrowest it can draw, is a plot drawn at all.
TEST(Cli, PlotFitsItsWidth)
{
	const struct {
		std::vector<std::string> args;
		int narrowest;
	} rows[] = {
		{{"2.2"}, 49},
		{{"2.2", "0", "16383", "16383", "2147483647"}, 56},
		{{"--fit", "2.2", "1073741823", "2147483647", "2147483647",
		    "255"}, 49},
	};
	for (const auto &[args, narrowest] : rows) {
		std::vector<std::string> with_option = args;
		with_option.insert(with_option.begin(), "--plot");
		for (int width : {narrowest, narrowest + 1, 67, 80, 133}) {
			SCOPED_TRACE(width);
			set_columns(std::to_string(width).c_str());
			tool_run r = run_tool(with_option);
			EXPECT_EQ(r.exit_status, 0);
			size_t widest = 0;
			for (const std::string &line : split_lines(r.out))
				widest = std::max(widest, line.size());
			EXPECT_LE(widest, (size_t)width);
			EXPECT_GE(widest, (size_t)width - 1);
		}
		set_columns(std::to_string(narrowest - 1).c_str());
		tool_run r = run_tool(with_option);
		EXPECT_EQ(r.out, "prog error: --plot needs " +
		    std::to_string(narrowest) + " columns, not " +
		    std::to_string(narrowest - 1) + "\n");
		EXPECT_EQ(r.exit_status, 255);
	}
	set_columns(nullptr);
}

// A terminal's own width and height win over COLUMNS and LINES; of its
// height one row is left for the prompt.
TEST(Cli, PlotTakesTheTerminalsWidth)
{
	set_columns("60");
	setenv("LINES", "23", 1);
	const std::string piped = run_tool({"--plot", "2.2", "100", "300"}).out;
	set_columns("200");
	setenv("LINES", "99", 1);
	tool_run r = run_tool({"--plot", "2.2", "100", "300"},
	    stdout_to::terminal, 60, 24);
	set_columns(nullptr);
	unsetenv("LINES");
	std::string shown;
	for (char c : r.out)
		if (c != '\r')
			shown += c;
	EXPECT_EQ(shown, piped);
	EXPECT_EQ(r.exit_status, 0);
}

// The longest fitted line still passes as one argument on Linux: this one
// is 131071 bytes long, and with shadow one higher, which gives one more
// index seven digits and the same line otherwise, it is refused (above). Just at the level bound the
// fit is made.
TEST(Cli, FittedLineUpToTheLimits)
{
	tool_run r = run_tool({"--fit", "2.2", "691145", "1191145", "1191145",
	    "365000"});
	EXPECT_EQ(r.exit_status, 0);
	EXPECT_EQ(r.out.size(), 131071u);
	EXPECT_EQ(r.out.find('\n'), std::string::npos);
	r = run_tool({"--fit", "1", "0", "2097151", "2097151", "2097151"});
	EXPECT_EQ(r.exit_status, 0);
}

// The tables, the fit and the plot keep their large arrays in static
// storage: they run on a 32 KiB stack, environment and all (the default
// line with glibc runs on 16 KiB; musl's printf takes more for a
// number in %f). Not under an emulator or with the sanitizers, which need
// more themselves.
TEST(Cli, RunsOnASmallStack)
{
#ifdef TALVIK_SANITIZED
	GTEST_SKIP() << "the sanitizers need a larger stack";
#endif
	if (getenv("TALVIK_LAUNCHER") != nullptr)
		GTEST_SKIP() << "an emulator needs a larger stack";
	struct rlimit old;
	ASSERT_EQ(getrlimit(RLIMIT_STACK, &old), 0);
	struct rlimit small = old;
	small.rlim_cur = 32 * 1024;
	for (const std::vector<std::string> &args : {
	    std::vector<std::string>{"2.2"}, {"--fit", "2.2"},
	    {"--fit", "2.2", "0", "65535", "65535", "65535"},
	    {"--plot", "--fit", "2.2"},
	    {"--check", "[0]0-[16383]255", "2.2"},
	    {"--check", "[9]9-[0]0-[16383]255,[5]5-[2]2", "2.2"},
	    {"--plot", "--check", "[9]9-[0]0-[16383]255,[5]5-[2]2", "2.2"}}) {
		SCOPED_TRACE(command_of(args));
		ASSERT_EQ(setrlimit(RLIMIT_STACK, &small), 0);
		const tool_run r = run_tool(args);
		setrlimit(RLIMIT_STACK, &old);
		EXPECT_EQ(r.signal, 0);
		// Each line checked here differs from the rounded curve.
		const bool check = std::find(args.begin(), args.end(),
		    "--check") != args.end();
		EXPECT_EQ(r.exit_status, check ? 1 : 0);
	}
}

// A person at a terminal gets a line feed after the table (the terminal
// writes it as CR LF); through a pipe the line stays as it is.
TEST(Cli, LineFeedOnlyOnATerminal)
{
	const std::string line = "[0]0-[290]0-[294]0-[441]32-[663]79-[994]150-"
	    "[1480]255-[16383]255";
	for (const char *fit : {"", "--fit"}) {
		std::vector<std::string> args = {"1", "290", "1480"};
		if (*fit != '\0')
			args.push_back(fit);
		const std::string piped = run_tool(args).out;
		EXPECT_EQ(piped.find('\n'), std::string::npos);
		tool_run r = run_tool(args, stdout_to::terminal);
		EXPECT_EQ(r.out, piped + "\r\n");
		EXPECT_EQ(r.exit_status, 0);
	}
	EXPECT_EQ(run_tool({"1", "290", "1480"}).out, line);
}

TEST(Cli, FailedWriteIsReportedAndFails)
{
	const std::string no_space =
	    "prog error: write failed: No space left on device\n";
	struct {
		std::vector<std::string> args;
		stdout_to target;
		std::string err;
	} rows[] = {
		{{"2.2"}, stdout_to::full_device,
		    "prog error: write failed: No space left on device\n"},
		{{"abc"}, stdout_to::full_device,
		    "prog warning: gamma \"abc\" read as 0\n"
		    "prog error: gamma=0.000000 out of range [0.1;5]\n" + hint +
		    "prog error: write failed: No space left on device\n"},
		{{"2.2"}, stdout_to::closed,
		    "prog error: write failed: Bad file descriptor\n"},
		// Whatever was to be written, and whatever status it would have
		// ended with.
		{{"--help"}, stdout_to::full_device, no_space},
		{{"--version"}, stdout_to::full_device, no_space},
		{{"--plot", "2.2"}, stdout_to::full_device, no_space},
		{{"--fit", "2.2"}, stdout_to::full_device, no_space},
		{{}, stdout_to::full_device, usage_line + hint + no_space},
		{{"7", "-1"}, stdout_to::full_device,
		    "prog error: shadow=-1 < 0\n" + hint + no_space},
		{{"--bogus"}, stdout_to::full_device,
		    "prog error: unknown option --bogus\n" + hint + no_space},
		// Under --strict nothing goes to standard output.
		{{"--strict", "7", "-1"}, stdout_to::full_device,
		    "prog error: shadow=-1 < 0\n" + hint},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(command_of(row.args));
		tool_run r = run_tool(row.args, row.target);
		EXPECT_EQ(r.err, row.err);
		EXPECT_EQ(r.exit_status, 255);
	}
}

TEST(Cli, ClosedPipe)
{
	// By default the signal ends the process, as it does any filter.
	tool_run r = run_tool({"2.2"}, stdout_to::broken_pipe);
	EXPECT_EQ(r.signal, SIGPIPE);

	// With the signal ignored, as the child inherits it, the write fails.
	struct sigaction ignore = {}, old;
	ignore.sa_handler = SIG_IGN;
	sigaction(SIGPIPE, &ignore, &old);
	r = run_tool({"2.2"}, stdout_to::broken_pipe);
	sigaction(SIGPIPE, &old, nullptr);
	EXPECT_EQ(r.err, "prog error: write failed: Broken pipe\n");
	EXPECT_EQ(r.exit_status, 255);
}

}  // namespace

namespace {

// --strict: a number not read as a whole, or an integer beyond 32 bits, is
// refused where the numbers are read, after an unknown option and the
// count, before the checks; every usage and error line goes to standard
// error, and nothing to standard output.
TEST(Cli, StrictRefusesWhatIsNotANumber)
{
	const struct {
		std::vector<std::string> args;
		std::string line;
	} rows[] = {
		{{"2,2"}, "prog error: gamma \"2,2\" is not a number\n"},
		{{"2.2", "1e3"}, "prog error: shadow \"1e3\" is not a number\n"},
		{{"2.2", "0", ""}, "prog error: highlight \"\" is not a number\n"},
		{{"2.2", "0", "4095", "0x10"},
		    "prog error: maxin \"0x10\" is not a number\n"},
		{{"2.2", "0", "4095", "4095", ""},
		    "prog error: maxout \"\" is not a number\n"},
		{{"2.2", "0", "4095", "99999999999"},
		    "prog error: maxin \"99999999999\" is out of range\n"},
		{{"2.2", "-99999999999"},
		    "prog error: shadow \"-99999999999\" is out of range\n"},
		{{"2.2", "0", "4095", "4095", "8bit\n\"x\""},
		    "prog error: maxout \"8bit\\012\\042x\\042\" is not a number\n"},
		// In order: gamma first, the checks after.
		{{"abc", "-1"}, "prog error: gamma \"abc\" is not a number\n"},
		{{"2.2", "-1", "x"}, "prog error: highlight \"x\" is not a number\n"},
		{{"7", "-1"}, "prog error: shadow=-1 < 0\n"},
		// And an unknown option or the count before them.
		{{"abc", "--bogus"}, "prog error: unknown option --bogus\n"},
		{{"abc", "1", "2", "3", "4", "5"}, usage_line},
		{{"--maxin=x", "2.2"}, "prog error: maxin \"x\" is not a number\n"},
	};
	for (const auto &[args, line] : rows) {
		std::vector<std::string> strict = args;
		strict.insert(strict.begin(), "--strict");
		SCOPED_TRACE(command_of(strict));
		const tool_run r = run_tool(strict);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, line + hint);
		EXPECT_EQ(r.exit_status, 255);
	}
	// Whole numbers pass, white space around them too.
	const tool_run r = run_tool({"--strict", " 2.2 ", "+0", "4095 ",
	    "4095", "255"});
	EXPECT_EQ(r.out, run_tool({"2.2", "0", "4095", "4095", "255"}).out);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.exit_status, 0);
}

// Off a terminal a usage or error line is written to standard error too,
// for a person running a script; not on a terminal, and not twice to one
// file. The hint follows on standard error either way.
TEST(Cli, ErrorLineEchoedOnlyOffATerminal)
{
	const std::string line = "prog error: shadow=-1 < 0\n";
	tool_run r = run_tool({"7", "-1"});
	EXPECT_EQ(r.out, line);
	EXPECT_EQ(r.err, line + hint);
	r = run_tool({"7", "-1"}, stdout_to::terminal);
	EXPECT_EQ(r.out, "prog error: shadow=-1 < 0\r\n");
	EXPECT_EQ(r.err, hint);
	r = run_tool({"7", "-1"}, stdout_to::stderr_pipe);
	EXPECT_EQ(r.err, line + hint);
	EXPECT_EQ(r.exit_status, 255);
	// Warnings and tables are not echoed.
	r = run_tool({"2.2x"});
	EXPECT_EQ(r.err, "prog warning: gamma \"2.2x\" read as 2.2\n");
	EXPECT_EQ(r.exit_status, 0);
}

// --maxin and --maxout give the table's size; highlight follows maxin when
// not given.
TEST(Cli, MaxinAndMaxoutOptions)
{
	const struct {
		std::vector<std::string> args, same;
	} rows[] = {
		{{"--maxin=4095", "--maxout=255", "2.2"},
		    {"2.2", "0", "4095", "4095", "255"}},
		{{"--maxin", "4095", "--maxout", "255", "1.8", "200"},
		    {"1.8", "200", "4095", "4095", "255"}},
		{{"--fit", "--maxin=4095", "--maxout=255", "1.8", "200"},
		    {"--fit", "1.8", "200", "4095", "4095", "255"}},
		// A highlight given stays.
		{{"--maxin=4095", "1.8", "200", "3800"},
		    {"1.8", "200", "3800", "4095"}},
		{{"1.8", "200", "3800", "4095", "--maxout", "1023"},
		    {"1.8", "200", "3800", "4095", "1023"}},
		// Read as the others are.
		{{"--maxin= 4095", "2.2"}, {"2.2", "0", "4095", "4095"}},
		{{"--maxin", "-5", "2.2"}, {"2.2", "0", "-5", "-5"}},
	};
	for (const auto &[args, same] : rows) {
		SCOPED_TRACE(command_of(args));
		const tool_run a = run_tool(args), b = run_tool(same);
		EXPECT_EQ(a.out, b.out);
		EXPECT_EQ(a.exit_status, b.exit_status);
	}
	const cli_case errors[] = {
		{{"2.2", "--maxin"}, "prog error: --maxin needs a number\n", 255},
		{{"2.2", "--maxout"}, "prog error: --maxout needs a number\n", 255},
		{{"--maxin=4095", "2.2", "0", "4095", "4095"},
		    "prog error: maxin given twice\n", 255},
		{{"--maxin=1", "--maxin", "2", "2.2"},
		    "prog error: maxin given twice\n", 255},
		{{"--maxout=1", "2.2", "0", "4095", "4095", "255"},
		    "prog error: maxout given twice\n", 255},
		{{"--maxin=x", "2.2"}, "prog error: shadow=0 >= highlight=0\n",
		    255, "prog warning: maxin \"x\" read as 0\n"},
		// Option names are matched whole.
		{{"--maxins=4095", "2.2"},
		    "prog error: unknown option --maxins=4095\n", 255, "", "--maxin"},
		{{"--max=4095", "2.2"}, "prog error: unknown option --max=4095\n",
		    255, "", "--maxin"},
		// Before the count.
		{{"--maxin"}, "prog error: --maxin needs a number\n", 255},
	};
	for (const cli_case &c : errors) {
		SCOPED_TRACE(command_of(c.args));
		const tool_run r = run_tool(c.args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, err_of(c.err, c.out, c.status, c.near));
		EXPECT_EQ(r.exit_status, c.status);
	}
}

// Every message stays one line whatever the argument holds.
TEST(Cli, UnknownOptionOnOneLine)
{
	const cli_case rows[] = {
		{{"--x\ny"}, "prog error: unknown option --x\\012y\n", 255},
		{{"--\x1b[2J"}, "prog error: unknown option --\\033[2J\n", 255},
		{{"--a\\b"}, "prog error: unknown option --a\\134b\n", 255},
	};
	for (const cli_case &c : rows) {
		const tool_run r = run_tool(c.args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.exit_status, 255);
	}
}

// The plot as high as the terminal or LINES, header and legend included,
// the curve at most 100 rows; 20 rows where no height is known.
TEST(Cli, PlotFitsItsHeight)
{
	auto lines_of = [](const std::string &out) {
		size_t n = 0;
		for (char ch : out)
			n += ch == '\n';
		return n;
	};
	set_columns("80");
	for (const char *lines : {"30", "40", "0030"}) {
		SCOPED_TRACE(lines);
		setenv("LINES", lines, 1);
		const tool_run r = run_tool({"--plot", "2.2"});
		EXPECT_EQ(lines_of(r.out), (size_t)atoi(lines));
		EXPECT_EQ(r.exit_status, 0);
	}
	// The terminal's height wins over LINES, less one row for the prompt
	// that follows, so that the header stays on the screen.
	setenv("LINES", "50", 1);
	tool_run r = run_tool({"--plot", "2.2"}, stdout_to::terminal, 80, 30);
	EXPECT_EQ(lines_of(r.out), 29u);
	// Not a number, 0, beyond 32 bits: as if unset; at most 100 rows.
	for (const char *lines : {"", "x", "0", "-5", "30x",
	    "99999999999999999999", "1000"}) {
		SCOPED_TRACE(lines);
		setenv("LINES", lines, 1);
		r = run_tool({"--plot", "2.2"});
		const size_t rows = strcmp(lines, "99999999999999999999") == 0 ||
		    strcmp(lines, "1000") == 0 ? 100 : 20;
		// The header, "output", the axis, its labels, "input index"
		// and the legend: a line each here; the sentence: two.
		EXPECT_EQ(lines_of(r.out), rows + 8);
	}
	// A terminal that reports 0 by 0 leaves it to COLUMNS and LINES.
	setenv("LINES", "30", 1);
	r = run_tool({"--plot", "2.2"}, stdout_to::terminal, 0, 0);
	EXPECT_EQ(lines_of(r.out), 30u);
	// Too few rows.
	setenv("LINES", "12", 1);
	r = run_tool({"--plot", "2.2"});
	EXPECT_EQ(r.out, "prog error: --plot needs 13 rows, not 12\n");
	EXPECT_EQ(r.exit_status, 255);
	setenv("LINES", "13", 1);
	r = run_tool({"--plot", "2.2"});
	EXPECT_EQ(lines_of(r.out), 13u);
	set_columns(nullptr);
}

// The edges a person meets on the command line, each as it is written.
TEST(Cli, EdgesOfTheCommandLine)
{
	const std::string maxout_0 = "prog error: maxout=0 can only give a table "
	    "of 0 at every index\n";
	const cli_case rows[] = {
		// Ten-digit indices count ten characters toward the limit.
		{{"--fit", "2.2", "1000000000", "1000383251", "1000383251",
		    "383251"}, "prog error: --fit needs a line longer than 131071 "
		    "bytes; lower maxout or highlight-shadow\n", 255},
		// The first unknown option is the one named.
		{{"--a", "--b", "2.2"}, "prog error: unknown option --a\n", 255},
		// An option that only begins like one is unknown, and too far
		// from any to be taken for it.
		{{"--fitness", "2.2"}, "prog error: unknown option --fitness\n", 255},
		{{"--fitt", "2.2"}, "prog error: unknown option --fitt\n", 255, "",
		    "--fit"},
		{{"--maxot=5", "2.2"}, "prog error: unknown option --maxot=5\n", 255,
		    "", "--maxout"},
		// Two options equally near: no hint.
		{{"--maxo", "2.2"}, "prog error: unknown option --maxo\n", 255},
		// A quote outside quotes is written as it is.
		{{"--a\"b", "2.2"}, "prog error: unknown option --a\"b\n", 255},
		// A space is written as it is, a quote in quotes escaped.
		{{"2 x"}, "[0]0-[64]15-[96]19-[144]23-[216]29-[325]35-[487]43-"
		    "[731]53-[1097]65-[1646]80-[2469]98-[3704]121-[5557]148-"
		    "[8335]181-[12503]222-[16383]255-[16383]255", 0,
		    "prog warning: gamma \"2 x\" read as 2\n"},
		{{"--strict", "2\"x"}, "", 255},
		// maxout 0 can only give a table of 0: said, and under --strict
		// refused, however it is given.
		{{"--fit", "--maxin=4095", "--maxout=0", "1.8", "200"},
		    "[0]0-[4095]0", 0, flat},
		{{"--strict", "--fit", "--maxin=4095", "--maxout=0", "1.8", "200"},
		    "", 255},
		{{"--strict", "1.8", "200", "4095", "4095", "0"}, "", 255},
	};
	for (const cli_case &c : rows) {
		SCOPED_TRACE(command_of(c.args));
		const tool_run r = run_tool(c.args);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.exit_status, c.status);
		if (c.args[0] != "--strict") {
			EXPECT_EQ(r.err, err_of(c.err, c.out, c.status, c.near));
		}
	}
	tool_run r = run_tool({"--strict", "2\"x"});
	EXPECT_EQ(r.err, "prog error: gamma \"2\\042x\" is not a number\n" + hint);
	r = run_tool({"--strict", "--fit", "--maxin=4095", "--maxout=0", "1.8",
	    "200"});
	EXPECT_EQ(r.err, maxout_0 + hint);
	// The checks come first.
	r = run_tool({"--strict", "1.8", "200", "100", "4095", "0"});
	EXPECT_EQ(r.err, "prog error: shadow=200 >= highlight=100\n" + hint);
}

}  // namespace
