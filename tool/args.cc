#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "args.h"
#include "version.h"

// What the absent arguments take. gamma has no default that a caller
// can reach: without it the usage line is written.
static const curve_params default_params = {1.0, 0, 16383, 16383, 255};

// The admitted gamma, bounds included.
static const double gamma_min = 0.1;
static const double gamma_max = 5;

static void
print_usage(const char *prog)
{
	printf("Usage: %s gamma [shadow [highlight [maxin [maxout]]]]\n", prog);
}

static void
print_help(const char *prog)
{
	print_usage(prog);
	printf("  gamma      curve exponent, %g to %g; above 1 lifts the mid-tones\n"
	    "  shadow     input index where the curve leaves 0 (default %d)\n"
	    "  highlight  input index where it reaches maxout (default %d)\n"
	    "  maxin      largest input index (default %d)\n"
	    "  maxout     largest output value (default %d)\n"
	    "  --fit      a line the front end reads into the curve, rounded\n"
	    "  --plot     draw the curve and the front end's table instead\n"
	    "  --help     print this help and exit\n"
	    "  --version  print the version and exit\n"
	    "  --         end the options; what follows is a number\n"
	    "The manual, man talvik (in the sources, man ./tool/talvik.1), has the\n"
	    "sampling rule, the output, the exit statuses and the caveats.\n",
	    gamma_min, gamma_max, default_params.shadow,
	    default_params.highlight, default_params.maxin,
	    default_params.maxout);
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

// The text exactly, on one line: what could break the line or the quotes
// is written as an octal escape.
static void
print_text(const char *s)
{
	for (; *s != '\0'; s++) {
		const unsigned char c = (unsigned char)*s;
		if (c < 0x20 || c == 0x7f || c == '"' || c == '\\')
			fprintf(stderr, "\\%03o", c);
		else
			fputc(c, stderr);
	}
}

// Callers rely on this: numbers are read leniently, as far as they go,
// and a text that is no number reads as 0. Only the person is told, on
// standard error, where a text was not a number as a whole.
static void
warn_misread(const char *prog, const char *name, const char *text,
    const char *value)
{
	fprintf(stderr, "%s warning: %s \"", prog, name);
	print_text(text);
	fprintf(stderr, "\" read as %s\n", value);
}

// printf writes a NaN's sign with one C library and not with another;
// written here, the lines are the same with any.
static const char *
nan_text(double v)
{
	return signbit(v) ? "-nan" : "nan";
}

// The tool never selects a locale, so strtod here and %f in the error
// line always take the full stop as the decimal separator.
static double
to_gamma(const char *prog, const char *s)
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
to_int32(const char *prog, const char *name, const char *s)
{
	char *end;
	errno = 0;
	const long v = strtol(s, &end, 10);
	const int32_t n = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN
	    : (int32_t)v;

	if (!read_in_full(s, end) || n != v || errno == ERANGE) {
		char value[16];
		snprintf(value, sizeof value, "%d", n);
		warn_misread(prog, name, s, value);
	}
	return n;
}

const char *
invocation_name(int argc, char *const argv[])
{
	return argc > 0 ? argv[0] : "talvik";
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

	*p = default_params;
	*out = {false, false};
	for (int i = 1; i < argc; i++) {
		const char *a = argv[i];
		// A single dash is a sign: "-5" is a number.
		if (!options || strncmp(a, "--", 2) != 0) {
			if (count < 5)
				number[count] = a;
			count++;
		} else if (strcmp(a, "--") == 0)
			options = false;
		else if (strcmp(a, "--help") == 0)
			want_help = true;
		else if (strcmp(a, "--version") == 0)
			want_version = true;
		else if (strcmp(a, "--plot") == 0)
			out->plot = true;
		else if (strcmp(a, "--fit") == 0)
			out->fit = true;
		else {
			printf("%s error: unknown option %s\n", prog, a);
			*status = -1;
			return false;
		}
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
		print_usage(prog);
		*status = -1;
		return false;
	}
	if (count > 0)
		p->gamma = to_gamma(prog, number[0]);
	if (count > 1)
		p->shadow = to_int32(prog, "shadow", number[1]);
	if (count > 2)
		p->highlight = to_int32(prog, "highlight", number[2]);
	if (count > 3)
		p->maxin = to_int32(prog, "maxin", number[3]);
	if (count > 4)
		p->maxout = to_int32(prog, "maxout", number[4]);
	return true;
}

// Callers rely on the order of the checks: the first that fails is the
// one reported.
bool
check_params(const char *prog, const curve_params &p)
{
	if (p.shadow < 0) {
		printf("%s error: shadow=%d < 0\n", prog, p.shadow);
		return false;
	}
	if (p.highlight < 0) {
		printf("%s error: highlight=%d < 0\n", prog, p.highlight);
		return false;
	}
	if (p.maxin < 0) {
		printf("%s error: maxin=%d < 0\n", prog, p.maxin);
		return false;
	}
	if (p.maxout < 0) {
		printf("%s error: maxout=%d < 0\n", prog, p.maxout);
		return false;
	}
	if (p.shadow >= p.highlight) {
		printf("%s error: shadow=%d >= highlight=%d\n", prog, p.shadow,
		    p.highlight);
		return false;
	}
	if (p.highlight > p.maxin) {
		printf("%s error: highlight=%d > maxin=%d\n", prog, p.highlight,
		    p.maxin);
		return false;
	}
	// NaN passes both comparisons, and the sampler cannot take it.
	if (p.gamma < gamma_min || p.gamma > gamma_max || isnan(p.gamma)) {
		if (isnan(p.gamma))
			printf("%s error: gamma=%s out of range [%g;%g]\n", prog,
			    nan_text(p.gamma), gamma_min, gamma_max);
		else
			printf("%s error: gamma=%f out of range [%g;%g]\n", prog,
			    p.gamma, gamma_min, gamma_max);
		return false;
	}
	return true;
}
