#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sys/stat.h>
#include <unistd.h>

#include "levels.h"
#include "line.h"
#include "output.h"

// Callers rely on this: output that did not reach its file never ends
// with status 0. The flush catches what is still buffered; ferror catches
// what an unbuffered or line-buffered stream (a terminal) failed to write
// earlier.
int
flush_output(const char *prog, int status)
{
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr, "%s error: write failed: %s\n", prog,
		    strerror(errno));
		return -1;
	}
	return status;
}

// One byte of text as the messages show it, into out (5 bytes); returns
// its length.
static int
escape_byte(unsigned char c, bool quoted, char *out)
{
	if (c < 0x20 || c == 0x7f || c == '\\' || (quoted && c == '"'))
		return snprintf(out, 5, "\\%03o", c);
	out[0] = (char)c;
	out[1] = '\0';
	return 1;
}

void
write_text(FILE *f, const char *text, bool quoted)
{
	char escaped[5];
	for (; *text != '\0'; text++) {
		escape_byte((unsigned char)*text, quoted, escaped);
		fputs(escaped, f);
	}
}

size_t
escape_text(char *out, const char *text, size_t length, bool quoted)
{
	size_t n = 0;
	for (size_t i = 0; i < length; i++)
		n += (size_t)escape_byte((unsigned char)text[i], quoted, out + n);
	return n;
}

static void
write_line(FILE *f, const char *before, const char *prog, const char *after,
    const char *text, bool quoted, const char *tail)
{
	fputs(before, f);
	fputs(prog, f);
	fputs(after, f);
	if (text != nullptr)
		write_text(f, text, quoted);
	fputs(tail, f);
	fputc('\n', f);
}

// Whether standard output and standard error are one file, as with
// ">log 2>&1": the same device and inode.
static bool
same_file()
{
	struct stat out, err;
	return fstat(STDOUT_FILENO, &out) == 0 &&
	    fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
	    out.st_ino == err.st_ino;
}

void
report(const char *prog, bool strict, const char *before, const char *after,
    const char *text, bool quoted, const char *tail)
{
	if (strict) {
		write_line(stderr, before, prog, after, text, quoted, tail);
	} else {
		// Asked before writing, so that the errno of a failed write
		// is what its report names.
		const bool echo = !isatty(STDOUT_FILENO) && !same_file();
		write_line(stdout, before, prog, after, text, quoted, tail);
		if (echo)
			write_line(stderr, before, prog, after, text, quoted, tail);
		// Before the hint, where both go to one file.
		fflush(stdout);
	}
	fprintf(stderr, "Try '%s --help'.\n", prog);
}

void
describe_measure(const table_measure &m, char *out, size_t size)
{
	if (!m.measured)
		snprintf(out, size, "front end's table not measured: the curve "
		    "may take more than %lld levels", (long long)fit_max_levels);
	else if (m.differing == 0)
		snprintf(out, size, "front end's table equals the rounded curve "
		    "at every index");
	else
		snprintf(out, size, "front end's table differs from the rounded "
		    "curve at %lld of %lld indices, by up to %lld level%s (index "
		    "%lld)", (long long)m.differing, (long long)m.indices,
		    (long long)m.largest, m.largest == 1 ? "" : "s",
		    (long long)m.at);
}

void
report_plot_size(const char *prog, bool strict, const char *what,
    int needed, int have)
{
	char message[64];
	snprintf(message, sizeof message, " error: --plot needs %d %s, not %d",
	    needed, what, have);
	report(prog, strict, "", message);
}

static const char *
why_refused(line_fault fault)
{
	switch (fault) {
	case line_fault::too_long:
		return "the line is longer than 131071 bytes";
	case line_fault::control_byte:
		return "a control byte";
	case line_fault::no_value:
		return "a value is due";
	case line_fault::no_bracket:
		return "']' is due after the index";
	case line_fault::beyond_int:
		return "a number beyond the 32-bit range";
	case line_fault::no_separator:
		return "'-', ',' or the end is due after a value";
	default:
		return "";
	}
}

// Bytes shown around the one refused: most of them before it, which
// led there.
enum {
	quote_before = 29,
	quote_after = 10,
};

void
report_refusal(const char *prog, bool strict, const char *text,
    size_t length, const line_reading &r, int32_t maxin)
{
	char why[64], message[320];

	if (r.fault == line_fault::unreadable) {
		snprintf(message, sizeof message, " error: standard input: %s",
		    strerror((int)r.number));
		report(prog, strict, "", message);
		return;
	}
	if (r.fault == line_fault::index_outside)
		snprintf(why, sizeof why, "index %lld is outside 0..%d",
		    (long long)r.number, maxin);
	else
		snprintf(why, sizeof why, "%s", why_refused(r.fault));
	const size_t at = (size_t)r.at;
	const size_t first = at > quote_before ? at - quote_before : 0;
	const size_t end = at + quote_after + 1 < length ? at + quote_after + 1
	    : length;
	int n = snprintf(message, sizeof message, " error: line refused at "
	    "byte %zu: %s; ", at + 1, why);
	if (first >= end) {
		snprintf(message + n, sizeof message - (size_t)n,
		    "the line is empty");
	} else {
		n += snprintf(message + n, sizeof message - (size_t)n,
		    "bytes %zu-%zu: \"", first + 1, end);
		n += (int)escape_text(message + n, text + first, end - first, true);
		snprintf(message + n, sizeof message - (size_t)n, "\"");
	}
	report(prog, strict, "", message);
}
