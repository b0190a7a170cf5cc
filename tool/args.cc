#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "args.h"
#include "output.h"
#include "version.h"

// What the absent arguments take. gamma has no default that a caller
// can reach: without it the usage line is written.
static const curve_params default_params = {1.0, 0, 16383, 16383, 255};

// The admitted gamma, bounds included.
static const double gamma_min = 0.1;
static const double gamma_max = 5;

static const char usage_words[] =
    " gamma [shadow [highlight [maxin [maxout]]]]";

static void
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
	    "  --strict   numbers read as a whole; messages to standard error\n"
	    "  --maxin=N  maxin without counting positions; also --maxout=N\n"
	    "  --help     print this help and exit\n"
	    "  --version  print the version and exit\n"
	    "  --         end the options; what follows is a number\n"
	    "The manual, man talvik (in the sources, man ./tool/talvik.1), has the\n"
	    "sampling rule, the output, the exit statuses and the caveats.\n",
	    gamma_min, gamma_max, default_params.shadow,
	    default_params.maxin, default_params.maxout);
}

// Only white space may follow a number that was read in full.
static bool
read_in_full(const char *s, const char *end)
{
	if (end == s)
		return false;
	while (isspace((unsigned char)*end))
		end++;
	return *end == '\0';
}

// Callers rely on this: numbers are read leniently, as far as they go,
// and a text that is no number reads as 0. Only the person is told, on
// standard error, where a text was not a number as a whole.
static void
warn_misread(const char *prog, const char *name, const char *text,
    const char *value)
{
	fprintf(stderr, "%s warning: %s \"", prog, name);
	write_text(stderr, text, true);
	fprintf(stderr, "\" read as %s\n", value);
}

// Under --strict: the argument named, its text, and why it is refused.
static void
refuse_number(const char *prog, const char *name, const char *text,
    const char *why)
{
	char after[32], tail[32];
	snprintf(after, sizeof after, " error: %s \"", name);
	snprintf(tail, sizeof tail, "\" %s", why);
	report(prog, true, "", after, text, true, tail);
}

// printf writes a NaN's sign with one C library and not with another;
// written here, the lines are the same with any.
static const char *
nan_text(double v)
{
	return signbit(v) ? "-nan" : "nan";
}

// The tool never selects a locale, so strtod here and %f in the error
// line always take the full stop as the decimal separator. Under --strict
// a text that is not a number as a whole is refused, and *ok cleared.
static double
to_gamma(const char *prog, const char *s, bool strict, bool *ok)
{
	char *end;
	double v = strtod(s, &end);

	// Not every strtod gives "-nan" its sign; the sign is the text's.
	if (isnan(v)) {
		const char *sign = s;
		while (isspace((unsigned char)*sign))
			sign++;
		v = copysign(v, *sign == '-' ? -1.0 : 1.0);
	}
	if (!read_in_full(s, end)) {
		if (strict) {
			refuse_number(prog, "gamma", s, "is not a number");
			*ok = false;
			return v;
		}
		char value[32];
		snprintf(value, sizeof value, "%g", v);
		if (isnan(v))
			snprintf(value, sizeof value, "%s", nan_text(v));
		warn_misread(prog, "gamma", s, value);
	}
	return v;
}

// Decimal only, and numerals beyond 32 bits saturate instead of wrapping:
// strtol already saturates at the bounds of long.
static int32_t
to_int32(const char *prog, const char *name, const char *s, bool strict,
    bool *ok)
{
	char *end;
	errno = 0;
	const long v = strtol(s, &end, 10);
	const int32_t n = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN
	    : (int32_t)v;
	const bool whole = read_in_full(s, end);
	const bool in_range = n == v && errno != ERANGE;

	if (strict && (!whole || !in_range)) {
		refuse_number(prog, name, s, whole ? "is out of range"
		    : "is not a number");
		*ok = false;
	} else if (!whole || !in_range) {
		char value[16];
		snprintf(value, sizeof value, "%d", n);
		warn_misread(prog, name, s, value);
	}
	return n;
}

const char *
invocation_name(int argc, char *const argv[])
{
	// A recent Linux gives "" as the name of an empty argument vector.
	return argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0]
	    : "talvik";
}

// The numbers given by option, --maxin N or --maxin=N.
struct option_number {
	const char *name;   // "maxin"
	const char *text;   // the number's text, or null where not given
	int given;          // how often
};

// Whether a is the option of n, alone (its number follows) or with "=";
// sets the text where it is with "=".
static bool
is_number_option(const char *a, option_number *n, bool *alone)
{
	const size_t length = strlen(n->name);
	if (strncmp(a + 2, n->name, length) != 0)
		return false;
	if (a[2 + length] == '\0') {
		*alone = true;
		return true;
	}
	if (a[2 + length] != '=')
		return false;
	*alone = false;
	n->text = a + 3 + length;
	n->given++;
	return true;
}

// Callers rely on this: the usage line and every error line go to
// standard output, and the status is -1, which a parent sees as 255.
bool
read_params(int argc, char *const argv[], curve_params *p,
    output_options *out, int *status)
{
	const char *prog = invocation_name(argc, argv);
	const char *number[5];
	int count = 0;
	bool options = true, want_help = false, want_version = false;
	const char *unknown = nullptr, *needs_value = nullptr;
	const char *needs_what = "";
	int checks = 0;
	option_number maxin = {"maxin", nullptr, 0};
	option_number maxout = {"maxout", nullptr, 0};

	*p = default_params;
	*out = {false, false, false, nullptr};
	*status = -1;
	for (int i = 1; i < argc; i++) {
		const char *a = argv[i];
		bool alone;
		// A single dash is a sign: "-5" is a number.
		if (!options || strncmp(a, "--", 2) != 0) {
			if (count < 5)
				number[count] = a;
			count++;
		} else if (strcmp(a, "--") == 0) {
			options = false;
		} else if (strcmp(a, "--help") == 0) {
			want_help = true;
		} else if (strcmp(a, "--version") == 0) {
			want_version = true;
		} else if (strcmp(a, "--plot") == 0) {
			out->plot = true;
		} else if (strcmp(a, "--fit") == 0) {
			out->fit = true;
		} else if (strcmp(a, "--strict") == 0) {
			out->strict = true;
		} else if (strncmp(a, "--check=", 8) == 0) {
			out->check = a + 8;
			checks++;
		} else if (strcmp(a, "--check") == 0) {
			// The line follows whatever it starts with: "-" is
			// standard input, and a line may start with a sign.
			if (i + 1 == argc) {
				if (unknown == nullptr && needs_value == nullptr) {
					needs_value = a;
					needs_what = " needs a line";
				}
			} else {
				out->check = argv[++i];
				checks++;
			}
		} else if (is_number_option(a, &maxin, &alone) ||
		    is_number_option(a, &maxout, &alone)) {
			if (!alone)
				continue;
			option_number *n = strncmp(a, "--maxin", 8) == 0 ? &maxin
			    : &maxout;
			if (i + 1 == argc) {
				if (unknown == nullptr && needs_value == nullptr) {
					needs_value = a;
					needs_what = " needs a number";
				}
			} else {
				n->text = argv[++i];
				n->given++;
			}
		} else if (unknown == nullptr && needs_value == nullptr) {
			unknown = a;
		}
	}
	// Reported once every option is known: --strict says where.
	if (unknown != nullptr) {
		report(prog, out->strict, "", " error: unknown option ", unknown);
		return false;
	}
	if (needs_value != nullptr) {
		report(prog, out->strict, "", " error: ", needs_value, false,
		    needs_what);
		return false;
	}
	if (want_help) {
		print_help(prog);
		*status = 0;
		return false;
	}
	if (want_version) {
		printf("talvik %s\n", TALVIK_VERSION);
		*status = 0;
		return false;
	}

	// Callers rely on this: an empty vector, without even a name, takes
	// every default instead of the usage line.
	if (argc > 0 && (count == 0 || count > 5)) {
		report(prog, out->strict, "Usage: ", usage_words);
		return false;
	}
	const option_number *twice = maxin.given + (count > 3) > 1 ? &maxin
	    : maxout.given + (count > 4) > 1 ? &maxout : nullptr;
	if (twice != nullptr || checks > 1) {
		report(prog, out->strict, "", " error: ", twice != nullptr ?
		    twice->name : "--check", false, " given twice");
		return false;
	}
	if (out->check != nullptr && out->fit) {
		report(prog, out->strict, "", " error: --check cannot be given "
		    "with --fit");
		return false;
	}

	bool ok = true;
	if (count > 0)
		p->gamma = to_gamma(prog, number[0], out->strict, &ok);
	if (count > 1 && ok)
		p->shadow = to_int32(prog, "shadow", number[1], out->strict, &ok);
	if (count > 2 && ok)
		p->highlight = to_int32(prog, "highlight", number[2], out->strict,
		    &ok);
	if (count > 3 && ok)
		p->maxin = to_int32(prog, "maxin", number[3], out->strict, &ok);
	if (maxin.text != nullptr && ok) {
		p->maxin = to_int32(prog, "maxin", maxin.text, out->strict, &ok);
		// The table's size given, highlight follows it unless given.
		if (count <= 2)
			p->highlight = p->maxin;
	}
	if (count > 4 && ok)
		p->maxout = to_int32(prog, "maxout", number[4], out->strict, &ok);
	if (maxout.text != nullptr && ok)
		p->maxout = to_int32(prog, "maxout", maxout.text, out->strict,
		    &ok);
	return ok;
}

// Callers rely on the order of the checks: the first that fails is the
// one reported.
bool
check_params(const char *prog, const curve_params &p, bool strict)
{
	// gamma in %f takes up to 309 digits before the point.
	char line[400];

	if (p.shadow < 0)
		snprintf(line, sizeof line, " error: shadow=%d < 0", p.shadow);
	else if (p.highlight < 0)
		snprintf(line, sizeof line, " error: highlight=%d < 0",
		    p.highlight);
	else if (p.maxin < 0)
		snprintf(line, sizeof line, " error: maxin=%d < 0", p.maxin);
	else if (p.maxout < 0)
		snprintf(line, sizeof line, " error: maxout=%d < 0", p.maxout);
	else if (p.shadow >= p.highlight)
		snprintf(line, sizeof line, " error: shadow=%d >= highlight=%d",
		    p.shadow, p.highlight);
	else if (p.highlight > p.maxin)
		snprintf(line, sizeof line, " error: highlight=%d > maxin=%d",
		    p.highlight, p.maxin);
	// NaN passes both comparisons, and the sampler cannot take it.
	else if (isnan(p.gamma))
		snprintf(line, sizeof line, " error: gamma=%s out of range "
		    "[%g;%g]", nan_text(p.gamma), gamma_min, gamma_max);
	else if (p.gamma < gamma_min || p.gamma > gamma_max)
		snprintf(line, sizeof line, " error: gamma=%f out of range "
		    "[%g;%g]", p.gamma, gamma_min, gamma_max);
	else
		return true;
	report(prog, strict, "", line);
	return false;
}
