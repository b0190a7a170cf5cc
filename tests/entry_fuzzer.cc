// Runs the tool's entry on argument vectors made from the fuzzer's input and
// checks what it wrote: exactly one usage or error line with status 255, or
// one well-formed table line (or plot, help or version text) with status 0;
// a --fit line must keep its entries in order and stay within half a level
// of the curve. Standard error holds nothing but warnings for numbers read
// only in part, one line each.

#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "fit_check.h"
#include "table_check.h"
#include "finish.h"
#include "talvik.h"

int talvik_main(int argc, char *argv[]);

static jmp_buf ended;

// Standard output is a memory file here, which takes every write.
int
flush_output(const char *, int status)
{
	fflush(stdout);
	return status;
}

// The tool ends its process here. Instead, hand its status back to the
// fuzzer and run the next input.
void
finish(const char *prog, int status)
{
	longjmp(ended, flush_output(prog, status) + 256);
}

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
	    "|prog error: --fit needs a line longer than 131071 bytes; lower maxout or highlight-shadow\n");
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
	return start == out.size() && lines >= 26 && lines <= 28 &&
	    out.find('o') != std::string::npos;
}

// What the options ask for, read as a user would from the argument vector.
struct asked {
	const char *unknown = nullptr;
	bool help = false, version = false, plot = false, fit = false;
};

static asked
options_of(int argc, char *argv[])
{
	asked a;
	for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; i++) {
		if (strncmp(argv[i], "--", 2) != 0)
			continue;
		if (strcmp(argv[i], "--help") == 0)
			a.help = true;
		else if (strcmp(argv[i], "--version") == 0)
			a.version = true;
		else if (strcmp(argv[i], "--plot") == 0)
			a.plot = true;
		else if (strcmp(argv[i], "--fit") == 0)
			a.fit = true;
		else if (a.unknown == nullptr)
			a.unknown = argv[i];
	}
	return a;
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
	static int out_fd = memfd_create("talvik-stdout", 0);
	static int err_fd = memfd_create("talvik-stderr", 0);
	static int saved_stdout = dup(1), saved_stderr = dup(2);
	// Plots are drawn 80 columns wide.
	static int columns = unsetenv("COLUMNS");
	(void)columns;

	std::vector<std::string> texts = argument_texts(data, size);
	std::vector<char *> argv;
	for (std::string &t : texts)
		argv.push_back(t.data());
	argv.push_back(nullptr);
	const int argc = (int)texts.size();

	if (ftruncate(out_fd, 0) != 0 || lseek(out_fd, 0, SEEK_SET) != 0 ||
	    dup2(out_fd, 1) != 1 || ftruncate(err_fd, 0) != 0 ||
	    lseek(err_fd, 0, SEEK_SET) != 0 || dup2(err_fd, 2) != 2)
		abort();
	// The status as a parent would see it.
	int status = setjmp(ended);
	if (status == 0)
		status = talvik_main(argc, argv.data());
	else
		status -= 256;
	status &= 0xff;
	fflush(stderr);
	dup2(saved_stdout, 1);
	dup2(saved_stderr, 2);

	std::string out(lseek(out_fd, 0, SEEK_END), '\0');
	std::string err(lseek(err_fd, 0, SEEK_END), '\0');
	if (pread(out_fd, out.data(), out.size(), 0) != (ssize_t)out.size() ||
	    pread(err_fd, err.data(), err.size(), 0) != (ssize_t)err.size())
		abort();
	static const std::regex warnings(
	    "(prog warning: (gamma|shadow|highlight|maxin|maxout) "
	    "\"([^\"\\\\\\x01-\\x1f\\x7f]|\\\\[0-3][0-7]{2})*\" read as "
	    "-?([0-9.e+-]+|inf|nan)\n)*");
	if (!std::regex_match(err, warnings))
		fault("standard error holds more than warnings", err);

	const asked a = options_of(argc, argv.data());
	if (a.unknown != nullptr) {
		if (status != 255 || out != std::string("prog error: unknown option ") +
		    a.unknown + "\n")
			fault("an unknown option not rejected by its own line", out);
	} else if (a.help) {
		if (status != 0 || out.rfind("Usage: prog gamma [", 0) != 0)
			fault("--help without the usage line first", out);
	} else if (a.version) {
		static const std::regex version("talvik [0-9]+\\.[0-9]+\\.[0-9]+\n");
		if (status != 0 || !std::regex_match(out, version))
			fault("--version without one version line", out);
	} else if (status == 255) {
		if (!is_one_rejection(out) || (!a.fit && out.find("--fit") !=
		    std::string::npos))
			fault("status 255 without exactly one usage or error line",
			    out);
	} else if (status == 0) {
		output_options form;
		const curve_params p = read_params(argc, argv.data(), &form);
		if (a.plot) {
			if (!is_plot(out))
				fault("status 0 with a bad plot", out);
		} else if (a.fit) {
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
