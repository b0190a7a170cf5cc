// Runs the tool's entry on argument vectors made from the fuzzer's input and
// checks what it wrote: exactly one usage or error line with status 255, or
// one well-formed table line (or plot, help or version text) with status 0;
// a --fit line must keep its entries in order and stay within half a level
// of the curve. Standard error holds nothing but warnings for numbers read
// only in part, one line each.
//
// The status and the form of a table line are checked on every input; the
// costly oracles on a sample, so that the fuzzer keeps its pace: the text
// of rejections and warnings, matched by regular expressions, on one input
// in text_period, and a --fit line measured against the curve, at up to
// 65537 indices, on one --fit input in fit_period.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "fit_check.h"
#include "table_check.h"
#include "args.h"
#include "fit.h"

int talvik_main(int argc, char *argv[]);

static const unsigned text_period = 16;
static const unsigned big_fit_period = 64;
static const unsigned fit_period = 64;

[[noreturn]] static void
fault(const char *what, const std::string &out)
{
	fprintf(stderr, "%s; the tool wrote:\n%s\n", what, out.c_str());
	abort();
}

static bool
is_one_rejection(const std::string &out)
{
	static const std::regex lines(
	    "Usage: prog gamma \\[shadow \\[highlight \\[maxin \\[maxout\\]\\]\\]\\]\n"
	    "|prog error: (shadow|highlight|maxin|maxout)=-[0-9]+ < 0\n"
	    "|prog error: shadow=[0-9]+ >= highlight=[0-9]+\n"
	    "|prog error: highlight=[0-9]+ > maxin=[0-9]+\n"
	    "|prog error: gamma=-?([0-9]+\\.[0-9]{6}|inf|nan) out of range \\[0\\.1;5\\]\n"
	    "|prog error: --fit needs a line longer than 131071 bytes; lower maxout or highlight-shadow\n"
	    "|prog error: --fit follows at most 2097152 levels, not [0-9]+; lower maxout or highlight-shadow\n"
	    "|prog error: --check follows at most 2097152 levels, not [0-9]+; lower maxout or highlight-shadow\n"
	    "|prog error: --check cannot be given with --fit\n"
	    "|prog error: maxout=0 can only give a table of 0 at every index\n"
	    "|prog error: line refused at byte [0-9]+: [^\n]*\n"
	    "|prog error: --max(in|out) needs a number\n"
	    "|prog error: (max(in|out)|--check) given twice\n"
	    "|prog error: (gamma|shadow|highlight|maxin|maxout) "
	    "\"([^\"\\\\\\x01-\\x1f\\x7f]|\\\\[0-3][0-7]{2})*\" "
	    "is (not a number|out of range)\n");
	return std::regex_match(out, lines);
}

static bool
is_plot(const std::string &out)
{
	int lines = 0;
	size_t start = 0, end;
	while ((end = out.find('\n', start)) != std::string::npos) {
		if (end - start > 80)
			return false;
		lines++;
		start = end + 1;
	}
	// An entry beyond the frame is drawn on its edge as '^' or 'v'.
	return start == out.size() && lines >= 27 && lines <= 31 &&
	    out.find_first_of("o^v", out.find(" output\n")) != std::string::npos;
}

// What the options ask for, read as a user would from the argument vector.
struct asked {
	const char *unknown = nullptr;
	const char *needs = nullptr;  // an option without its number
	bool help = false, version = false, plot = false, fit = false;
	bool strict = false, check = false;
};

static asked
options_of(int argc, char *argv[])
{
	asked a;
	for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
		const char *o = argv[i];
		if (strncmp(o, "--", 2) != 0)
			continue;
		if (strcmp(o, "--help") == 0)
			a.help = true;
		else if (strcmp(o, "--version") == 0)
			a.version = true;
		else if (strcmp(o, "--plot") == 0)
			a.plot = true;
		else if (strcmp(o, "--fit") == 0)
			a.fit = true;
		else if (strcmp(o, "--strict") == 0)
			a.strict = true;
		else if (strncmp(o, "--check=", 8) == 0)
			a.check = true;
		else if (strcmp(o, "--check") == 0) {
			// The line follows, whatever it looks like.
			if (i + 1 == argc && a.unknown == nullptr)
				a.needs = o;
			a.check = a.check || i + 1 < argc;
			i++;
		} else if (strcmp(o, "--maxin") == 0 || strcmp(o, "--maxout") == 0) {
			if (i + 1 == argc && a.unknown == nullptr)
				a.needs = o;
			i++;
		} else if (strncmp(o, "--maxin=", 8) == 0 ||
		    strncmp(o, "--maxout=", 9) == 0)
			continue;
		else if (a.unknown == nullptr && a.needs == nullptr)
			a.unknown = o;
	}
	return a;
}

// The unknown option's line: its control bytes and backslashes escaped.
static std::string
unknown_line(const char *option)
{
	std::string line = "prog error: unknown option ";
	for (const char *c = option; *c != '\0'; c++) {
		const unsigned char b = (unsigned char)*c;
		if (b < 0x20 || b == 0x7f || b == '\\') {
			char octal[8];
			snprintf(octal, sizeof octal, "\\%03o", b);
			line += octal;
		} else {
			line += *c;
		}
	}
	return line + "\n";
}

// The levels the fit of these arguments would follow, read without the
// warnings (the reading writes none); 0 where they are not admitted.
static int64_t
params_quietly(int argc, char *argv[])
{
	static arguments a;
	read_params(argc, argv, &a);
	const curve_params &p = a.p;
	if (a.f.kind != fault_kind::none || a.help || a.version ||
	    p.shadow < 0 || p.highlight <= p.shadow || p.maxout < 0)
		return 0;
	return fit_levels(p);
}

// The input's first byte gives the argument count, 0 to 7; the rest holds
// the texts after the invocation name, separated by NUL bytes.
static std::vector<std::string>
argument_texts(const uint8_t *data, size_t size)
{
	std::vector<std::string> texts;
	if (size == 0)
		return texts;
	const int argc = data[0] % 8;
	if (argc > 0)
		texts.push_back("prog");
	const char *p = (const char *)data + 1, *end = (const char *)data + size;
	while ((int)texts.size() < argc) {
		const char *nul = p;
		while (nul < end && *nul != '\0')
			nul++;
		texts.emplace_back(p, nul);
		p = nul < end ? nul + 1 : end;
	}
	return texts;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// The tool's streams become memory streams for the run, so that taking
	// what it wrote costs no system call. Its file descriptor 1, which it
	// asks whether it is a terminal, leads nowhere: plots are drawn 80
	// columns wide.
	// "--check -" reads an empty standard input.
	static int quiet = dup2(open("/dev/null", O_WRONLY), 1) +
	    dup2(open("/dev/null", O_RDONLY), 0) + unsetenv("COLUMNS") +
	    unsetenv("LINES");
	(void)quiet;

	std::vector<std::string> texts = argument_texts(data, size);
	std::vector<char *> argv;
	for (std::string &t : texts)
		argv.push_back(t.data());
	argv.push_back(nullptr);
	const int argc = (int)texts.size();

	// A fit costs by the levels the curve takes, up to 2^21 of them and
	// 0.1 s, far more under the sanitizers; fit_test fits large curves
	// on its draws. Past 4096 levels only one input in big_fit_period
	// is run, so that each input's cost stays bounded on average. The
	// measure of --check follows the same levels.
	const asked wanted = options_of(argc, argv.data());
	if (wanted.fit || wanted.check) {
		static unsigned big_fits;
		if (params_quietly(argc, argv.data()) > 4096 &&
		    big_fits++ % big_fit_period != 0)
			return 0;
	}

	char *out_bytes, *err_bytes;
	size_t out_size, err_size;
	FILE *const real_stdout = stdout, *const real_stderr = stderr;
	stdout = open_memstream(&out_bytes, &out_size);
	stderr = open_memstream(&err_bytes, &err_size);
	if (stdout == nullptr || stderr == nullptr)
		abort();
	// The status as a parent would see it.
	const int status = talvik_main(argc, argv.data()) & 0xff;
	fclose(stdout);
	fclose(stderr);
	stdout = real_stdout;
	stderr = real_stderr;
	std::string out(out_bytes, out_size);
	const std::string err(err_bytes, err_size);
	free(out_bytes);
	free(err_bytes);

	static unsigned inputs, fits;
	const bool costly = inputs++ % text_period == 0;
	// Standard error: the warnings, where the numbers are read leniently;
	// after a usage or error line that line again (off a terminal) and
	// the hint; under --strict the line is there alone, standard output
	// empty.
	const asked a = options_of(argc, argv.data());
	static const std::string hint = "Try 'prog --help'.\n";
	std::string warned = err;
	// The option an unknown one may be taken for, before the hint.
	static const std::regex taken_for("prog: did you mean --[a-z]+\\?\n"
	    "Try 'prog --help'\\.\n$");
	std::smatch near;
	if (status == 255 && a.unknown != nullptr &&
	    std::regex_search(warned, near, taken_for))
		warned = warned.substr(0, (size_t)near.position(0)) + hint;
	if (status == 255) {
		const std::string line = a.strict ? "" : out;
		const std::string tail = a.strict ? hint : line + hint;
		if (warned.size() < tail.size() ||
		    warned.compare(warned.size() - tail.size(), tail.size(), tail) != 0 ||
		    (a.strict && !out.empty()))
			fault("a usage or error line without its echo and hint", err);
		warned = warned.substr(0, warned.size() - tail.size());
		if (a.strict) {
			// The line itself ends what is left.
			const size_t start = warned.rfind('\n', warned.size() - 2);
			out = warned.substr(start == std::string::npos ? 0 : start + 1);
			warned.resize(warned.size() - out.size());
		}
	}
	static const std::regex warnings(
	    "(prog warning: (gamma|shadow|highlight|maxin|maxout) "
	    "\"([^\"\\\\\\x01-\\x1f\\x7f]|\\\\[0-3][0-7]{2})*\" read as "
	    "-?([0-9.e+-]+|inf|nan)\n"
	    "|prog warning: maxout 0 can only give a table of 0 at every "
	    "index\n)*");
	if (costly && !std::regex_match(warned, warnings))
		fault("standard error holds more than warnings", err);

	if (a.unknown != nullptr) {
		if (status != 255 || out != unknown_line(a.unknown))
			fault("an unknown option not rejected by its own line", out);
	} else if (a.needs != nullptr) {
		if (status != 255 || out != std::string("prog error: ") + a.needs +
		    (strcmp(a.needs, "--check") == 0 ? " needs a line\n"
		    : " needs a number\n"))
			fault("an option without its number not rejected", out);
	} else if (a.help) {
		if (status != 0 || out.rfind("Usage: prog gamma [", 0) != 0)
			fault("--help without the usage line first", out);
	} else if (a.version) {
		static const std::regex version("talvik [0-9]+\\.[0-9]+\\.[0-9]+\n");
		if (status != 0 || !std::regex_match(out, version))
			fault("--version without one version line", out);
	} else if (status == 255) {
		if (out.empty() || out.back() != '\n' ||
		    out.find('\n') != out.size() - 1 ||
		    (costly && !is_one_rejection(out)) ||
		    (!a.fit && out.rfind("prog error: --fit", 0) == 0))
			fault("status 255 without exactly one usage or error line",
			    out);
	} else if (a.check) {
		static const std::regex measure(
		    "front end's table (equals the rounded curve at every index|"
		    "differs from the rounded curve at [1-9][0-9]* of [1-9][0-9]* "
		    "indices, by up to [1-9][0-9]* levels? \\(index [0-9]+\\))\n");
		const bool equal = out.find(" equals ") != std::string::npos;
		if (a.plot ? !is_plot(out) || (status == 0) != equal
		    : !std::regex_match(out, measure) || status != (equal ? 0 : 1))
			fault("--check without its measure and status", out);
	} else if (status == 0) {
		// Read again: the warnings were checked above.
		static arguments read;
		read_params(argc, argv.data(), &read);
		if (read.f.kind != fault_kind::none)
			abort();
		const curve_params &p = read.p;
		if (a.plot) {
			if (!is_plot(out))
				fault("status 0 with a bad plot", out);
		} else if (a.fit) {
			if (fits++ % fit_period != 0)
				return 0;
			static std::mt19937_64 rng(1);
			const std::string why = fit_line_fault(p, out, rng);
			if (!why.empty())
				fault(("status 0 with a bad fitted table: " + why).c_str(),
				    out);
		} else {
			const std::string why = table_line_fault(p, out);
			if (!why.empty())
				fault(("status 0 with a bad table: " + why).c_str(),
				    out);
		}
	} else {
		fault("status neither 0 nor 255", out);
	}
	return 0;
}
