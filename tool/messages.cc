#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <sys/stat.h>
#include <unistd.h>

#include "args.h"
#include "entries.h"
#include "levels.h"
#include "messages.h"
#include "version.h"

static const char usage_words[] =
    " gamma [shadow [highlight [maxin [maxout]]]]";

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

void
print_help(const char *prog)
{
	printf("Usage: %s%s\n"
	    "       %s [--fit | --check L] [--plot] [--strict] [--maxin=N]\n"
	    "           [--maxout=N] gamma [shadow [highlight [maxin [maxout]]]]\n",
	    prog, usage_words, prog);
	printf("  gamma      curve exponent, %g to %g; above 1 lifts the mid-tones\n"
	    "  shadow     input index where the curve leaves 0 (default %d)\n"
	    "  highlight  input index where it reaches maxout (default maxin)\n"
	    "  maxin      largest input index (default %d)\n"
	    "  maxout     largest output value (default %d)\n"
	    "  --fit      a line the front end reads into the curve, rounded\n"
	    "  --check L  measure line L (- reads standard input) against the curve\n"
	    "  --plot     draw the curve and the front end's table instead\n"
	    "  --strict   numbers read whole, maxout 0 refused; messages to stderr\n"
	    "  --maxin=N  maxin without counting positions; also --maxout=N\n"
	    "  --help     print this help and exit\n"
	    "  --version  print the version and exit\n"
	    "  --         end the options; what follows is a number\n"
	    "The manual, man talvik (in the sources, man ./tool/talvik.1), has the\n"
	    "sampling rule, the output, the exit statuses and the caveats.\n",
	    gamma_min, gamma_max, default_params.shadow,
	    default_params.maxin, default_params.maxout);
}

void
print_version()
{
	printf("talvik %s\n", TALVIK_VERSION);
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

static void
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

// A usage or error line in its parts: before, the invocation name, after,
// then the text if any (escaped; quoted says it stands in quotes), then
// the tail.
struct line_parts {
	const char *before;
	char after[480];
	const char *text;
	bool quoted;
	char tail[48];
};

static void
write_line(FILE *f, const char *prog, const line_parts &l)
{
	fputs(l.before, f);
	fputs(prog, f);
	fputs(l.after, f);
	if (l.text != nullptr)
		write_text(f, l.text, l.quoted);
	fputs(l.tail, f);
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

static void
place_line(const char *prog, bool strict, const line_parts &l)
{
	if (strict) {
		write_line(stderr, prog, l);
		return;
	}
	// Asked before writing, so that the errno of a failed write is what
	// its report names.
	const bool echo = !isatty(STDOUT_FILENO) && !same_file();
	write_line(stdout, prog, l);
	if (echo)
		write_line(stderr, prog, l);
	// Before the hints, where both go to one file.
	fflush(stdout);
}

// printf writes a NaN's sign with one C library and not with another;
// written here, the lines are the same with any.
static const char *
nan_text(double v)
{
	return signbit(v) ? "-nan" : "nan";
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

// Why a line was refused and where: the byte, counted from 1, and the
// bytes around it, escaped, in quotes.
static void
word_refusal(const fault &f, line_parts *l)
{
	const line_reading &r = f.reading;
	char why[64];
	if (r.fault == line_fault::unreadable) {
		snprintf(l->after, sizeof l->after, " error: standard input: %s",
		    strerror((int)r.number));
		return;
	}
	if (r.fault == line_fault::index_outside)
		snprintf(why, sizeof why, "index %lld is outside 0..%lld",
		    (long long)r.number, (long long)f.limit);
	else
		snprintf(why, sizeof why, "%s", why_refused(r.fault));
	const size_t at = (size_t)r.at;
	const size_t first = at > quote_before ? at - quote_before : 0;
	const size_t end = at + quote_after + 1 < f.length ? at + quote_after + 1
	    : f.length;
	char *out = l->after;
	size_t room = sizeof l->after;
	int n = snprintf(out, room, " error: line refused at byte %zu: %s; ",
	    at + 1, why);
	if (first >= end) {
		snprintf(out + n, room - (size_t)n, "the line is empty");
		return;
	}
	n += snprintf(out + n, room - (size_t)n, "bytes %zu-%zu: \"", first + 1,
	    end);
	n += (int)escape_text(out + n, f.text + first, end - first, true);
	snprintf(out + n, room - (size_t)n, "\"");
}

// The error lines of the checks, in their order.
static void
word_check(const fault &f, line_parts *l)
{
	char *out = l->after;
	const size_t room = sizeof l->after;
	switch (f.kind) {
	case fault_kind::below_zero:
		snprintf(out, room, " error: %s=%lld < 0", f.name,
		    (long long)f.value);
		break;
	case fault_kind::shadow_not_below_highlight:
		snprintf(out, room, " error: shadow=%lld >= highlight=%lld",
		    (long long)f.value, (long long)f.limit);
		break;
	case fault_kind::highlight_above_maxin:
		snprintf(out, room, " error: highlight=%lld > maxin=%lld",
		    (long long)f.value, (long long)f.limit);
		break;
	default:
		// gamma in %f takes up to 309 digits before the point.
		if (isnan(f.gamma))
			snprintf(out, room, " error: gamma=%s out of range [%g;%g]",
			    nan_text(f.gamma), gamma_min, gamma_max);
		else
			snprintf(out, room, " error: gamma=%f out of range [%g;%g]",
			    f.gamma, gamma_min, gamma_max);
		break;
	}
}

// What the options and numbers say wrong, before the checks.
static void
word_invocation(const fault &f, line_parts *l)
{
	char *out = l->after;
	const size_t room = sizeof l->after;
	switch (f.kind) {
	case fault_kind::usage:
		l->before = "Usage: ";
		snprintf(out, room, "%s", usage_words);
		break;
	case fault_kind::unknown_option:
		snprintf(out, room, " error: unknown option ");
		l->text = f.text;
		break;
	case fault_kind::needs_value:
		snprintf(out, room, " error: ");
		l->text = f.text;
		snprintf(l->tail, sizeof l->tail, strcmp(f.text, "--check") == 0
		    ? " needs a line" : " needs a number");
		break;
	case fault_kind::given_twice:
		snprintf(out, room, " error: ");
		l->text = f.name;
		snprintf(l->tail, sizeof l->tail, " given twice");
		break;
	case fault_kind::check_with_fit:
		snprintf(out, room, " error: --check cannot be given with --fit");
		break;
	default:
		// Under --strict, a number's text.
		snprintf(out, room, " error: %s \"", f.name);
		l->text = f.text;
		l->quoted = true;
		snprintf(l->tail, sizeof l->tail, "\" %s",
		    f.kind == fault_kind::out_of_range ? "is out of range"
		    : "is not a number");
		break;
	}
}

// What ends a run after the checks.
static void
word_refused_run(const fault &f, line_parts *l)
{
	char *out = l->after;
	const size_t room = sizeof l->after;
	switch (f.kind) {
	case fault_kind::flat_table:
		snprintf(out, room, " error: maxout=0 can only give a table of 0 "
		    "at every index");
		break;
	case fault_kind::fit_too_many_levels:
	case fault_kind::check_too_many_levels:
		snprintf(out, room, " error: %s follows at most %lld levels, not "
		    "%lld; lower maxout or highlight-shadow",
		    f.kind == fault_kind::fit_too_many_levels ? "--fit" : "--check",
		    (long long)fit_max_levels, (long long)f.value);
		break;
	case fault_kind::fit_too_long:
		snprintf(out, room, " error: --fit needs a line longer than %d "
		    "bytes; lower maxout or highlight-shadow", max_line_length);
		break;
	case fault_kind::line_refused:
		word_refusal(f, l);
		break;
	default:
		snprintf(out, room, " error: --plot needs %lld %s, not %lld",
		    (long long)f.value, f.kind == fault_kind::plot_too_narrow
		    ? "columns" : "rows", (long long)f.limit);
		break;
	}
}

// The edit distance between a and the first n bytes of b, as far as it is
// at most 3 (3 standing for more); the options are short.
static int
distance(const char *a, const char *b, size_t n)
{
	enum { most = 16 };
	const size_t m = strlen(a);
	if (m >= most || n >= most || (m > n ? m - n : n - m) > 2)
		return 3;
	int row[most + 1];
	for (size_t j = 0; j <= n; j++)
		row[j] = (int)j;
	for (size_t i = 1; i <= m; i++) {
		int diagonal = row[0];
		row[0] = (int)i;
		for (size_t j = 1; j <= n; j++) {
			const int above = row[j];
			const int change = diagonal + (a[i - 1] != b[j - 1]);
			const int take = (above < row[j - 1] ? above : row[j - 1]) + 1;
			row[j] = change < take ? change : take;
			diagonal = above;
		}
	}
	return row[n] < 3 ? row[n] : 3;
}

// The option nearest to an unknown one, where exactly one lies within an
// edit distance of 2 of what was typed (up to its '='); else null.
static const char *
nearest_option(const char *typed)
{
	static const char *const options[] = {"--fit", "--check", "--plot",
	    "--strict", "--maxin", "--maxout", "--help", "--version"};
	size_t n = 0;
	while (typed[n] != '\0' && typed[n] != '=')
		n++;
	const char *best = nullptr;
	int best_distance = 3;
	bool alone = false;
	for (const char *o : options) {
		const int d = distance(o, typed, n);
		if (d < best_distance) {
			best = o;
			best_distance = d;
			alone = true;
		} else if (d == best_distance) {
			alone = false;
		}
	}
	return alone ? best : nullptr;
}

void
report_fault(const char *prog, bool strict, const fault &f)
{
	line_parts l = {"", "", nullptr, false, ""};
	switch (f.kind) {
	case fault_kind::below_zero:
	case fault_kind::shadow_not_below_highlight:
	case fault_kind::highlight_above_maxin:
	case fault_kind::gamma_outside:
		word_check(f, &l);
		break;
	case fault_kind::flat_table:
	case fault_kind::fit_too_many_levels:
	case fault_kind::fit_too_long:
	case fault_kind::check_too_many_levels:
	case fault_kind::line_refused:
	case fault_kind::plot_too_narrow:
	case fault_kind::plot_too_low:
		word_refused_run(f, &l);
		break;
	default:
		word_invocation(f, &l);
		break;
	}
	place_line(prog, strict, l);
	const char *near = f.kind == fault_kind::unknown_option ?
	    nearest_option(f.text) : nullptr;
	if (near != nullptr)
		fprintf(stderr, "%s: did you mean %s?\n", prog, near);
	fprintf(stderr, "Try '%s --help'.\n", prog);
}

// Callers rely on this: numbers are read leniently, as far as they go,
// and a text that is no number reads as 0. Only the person is told, on
// standard error, where a text was not a number as a whole.
void
warn_misread(const char *prog, const misread &m)
{
	char value[32];
	if (!m.is_gamma)
		snprintf(value, sizeof value, "%d", m.value);
	else if (isnan(m.gamma))
		snprintf(value, sizeof value, "%s", nan_text(m.gamma));
	else
		snprintf(value, sizeof value, "%g", m.gamma);
	fprintf(stderr, "%s warning: %s \"", prog, m.name);
	write_text(stderr, m.text, true);
	fprintf(stderr, "\" read as %s\n", value);
}

void
warn_flat_table(const char *prog)
{
	fprintf(stderr, "%s warning: maxout 0 can only give a table of 0 at "
	    "every index\n", prog);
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
print_measure(const table_measure &m)
{
	char words[measure_words_size];
	describe_measure(m, words, sizeof words);
	// Not puts: one more library function to bind costs every run.
	fputs(words, stdout);
	fputc('\n', stdout);
}

const char plot_output_label[] = "output";
const char plot_input_label[] = "input index";

void
choose_plot_words(const curve_params &p, const table_measure &m,
    const char *option, bool cut_left, bool cut_right, bool beyond,
    plot_words *w)
{
	snprintf(w->header, sizeof w->header, "talvik %s%g %d %d %d %d",
	    option, p.gamma, p.shadow, p.highlight, p.maxin, p.maxout);
	snprintf(w->flat_right, sizeof w->flat_right,
	    "> flat at %d up to index %d", p.maxout, p.maxin);
	w->legend[0] = "o entry of the line";
	w->legend[1] = "# the front end's table";
	w->legend[2] = ". exact curve";
	w->pieces = 3;
	if (cut_left)
		w->legend[w->pieces++] = "< flat at 0 from index 0";
	if (cut_right)
		w->legend[w->pieces++] = w->flat_right;
	if (beyond)
		w->legend[w->pieces++] = "^ v the table beyond the frame";
	describe_measure(m, w->sentence, sizeof w->sentence);
}
