#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "args.h"

const char *
invocation_name(int argc, char *const argv[])
{
	// A recent Linux gives "" as the name of an empty argument vector.
	return argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0]
	    : "talvik";
}

static fault
fault_of(fault_kind kind, const char *name = nullptr,
    const char *text = nullptr)
{
	fault f = {};
	f.kind = kind;
	f.name = name;
	f.text = text;
	return f;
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

static void
note_misread(arguments *a, const char *name, const char *text, double gamma,
    int32_t value, bool is_gamma)
{
	a->warned[a->warnings++] = {name, text, is_gamma, gamma, value};
}

// The tool never selects a locale, so strtod here and %f in the error
// line always take the full stop as the decimal separator. Under --strict
// a text that is not a number as a whole is a fault.
static double
to_gamma(arguments *a, const char *s)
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
		if (a->want.strict)
			a->f = fault_of(fault_kind::not_a_number, "gamma", s);
		else
			note_misread(a, "gamma", s, v, 0, true);
	}
	return v;
}

// Decimal only, and numerals beyond 32 bits saturate instead of wrapping:
// strtol already saturates at the bounds of long.
static int32_t
to_int32(arguments *a, const char *name, const char *s)
{
	char *end;
	errno = 0;
	const long v = strtol(s, &end, 10);
	const int32_t n = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN
	    : (int32_t)v;
	const bool whole = read_in_full(s, end);
	const bool in_range = n == v && errno != ERANGE;

	if (a->want.strict && !whole)
		a->f = fault_of(fault_kind::not_a_number, name, s);
	else if (a->want.strict && !in_range)
		a->f = fault_of(fault_kind::out_of_range, name, s);
	else if (!whole || !in_range)
		note_misread(a, name, s, 0, n, false);
	return n;
}

// What the loop over the arguments gathers.
struct gathered {
	const char *number[5];
	int count;
	const char *maxin, *maxout;  // given by option
	int maxin_given, maxout_given, checks;
	const char *unknown;      // the first unknown option
	const char *needs_value;  // or the first without its number or line
};

// The option at argv[*i]; an option that takes the next argument moves
// *i past it.
static void
read_option(int argc, char *const argv[], int *i, arguments *a, gathered *g)
{
	const char *o = argv[*i];
	const char **value = nullptr;
	int *given = nullptr;
	if (strcmp(o, "--help") == 0)
		a->help = true;
	else if (strcmp(o, "--version") == 0)
		a->version = true;
	else if (strcmp(o, "--plot") == 0)
		a->want.plot = true;
	else if (strcmp(o, "--fit") == 0)
		a->want.fit = true;
	else if (strcmp(o, "--strict") == 0)
		a->want.strict = true;
	else if (strcmp(o, "--maxin") == 0 || strncmp(o, "--maxin=", 8) == 0)
		value = &g->maxin, given = &g->maxin_given;
	else if (strcmp(o, "--maxout") == 0 || strncmp(o, "--maxout=", 9) == 0)
		value = &g->maxout, given = &g->maxout_given;
	else if (strcmp(o, "--check") == 0 || strncmp(o, "--check=", 8) == 0)
		value = &a->want.check, given = &g->checks;
	else if (g->unknown == nullptr && g->needs_value == nullptr)
		g->unknown = o;
	if (value == nullptr)
		return;
	// The value follows "=", or is the next argument, whatever it looks
	// like: a line may start with a sign, and "-" is standard input. (A
	// loop, not strchr: each library function bound costs every run.)
	const char *equals = o;
	while (*equals != '\0' && *equals != '=')
		equals++;
	if (*equals == '=') {
		*value = equals + 1;
		++*given;
	} else if (*i + 1 < argc) {
		*value = argv[++*i];
		++*given;
	} else if (g->unknown == nullptr && g->needs_value == nullptr) {
		g->needs_value = o;
	}
}

// The first of the faults found in the loop, in their order.
static fault
gathered_fault(const arguments &a, const gathered &g, int argc)
{
	if (g.unknown != nullptr)
		return fault_of(fault_kind::unknown_option, nullptr, g.unknown);
	if (g.needs_value != nullptr)
		return fault_of(fault_kind::needs_value, nullptr, g.needs_value);
	if (a.help || a.version)
		return fault_of(fault_kind::none);
	// Callers rely on this: an empty vector, without even a name, takes
	// every default instead of the usage line.
	if (argc > 0 && (g.count == 0 || g.count > 5))
		return fault_of(fault_kind::usage);
	if (g.maxin_given + (g.count > 3) > 1)
		return fault_of(fault_kind::given_twice, "maxin");
	if (g.maxout_given + (g.count > 4) > 1)
		return fault_of(fault_kind::given_twice, "maxout");
	if (g.checks > 1)
		return fault_of(fault_kind::given_twice, "--check");
	if (a.want.check != nullptr && a.want.fit)
		return fault_of(fault_kind::check_with_fit);
	return fault_of(fault_kind::none);
}

// Converts text, where it is given and nothing failed before, into
// *field; returns whether it did.
static bool
read_int(arguments *a, const char *name, const char *text, int32_t *field)
{
	if (text == nullptr || a->f.kind != fault_kind::none)
		return false;
	*field = to_int32(a, name, text);
	return true;
}

// The numbers in position order, --maxin after the fourth position and
// --maxout after the fifth; under --strict the first not read as a whole
// ends the reading.
static void
convert(arguments *a, const gathered &g)
{
	curve_params *p = &a->p;
	if (g.count > 0)
		p->gamma = to_gamma(a, g.number[0]);
	read_int(a, "shadow", g.count > 1 ? g.number[1] : nullptr, &p->shadow);
	read_int(a, "highlight", g.count > 2 ? g.number[2] : nullptr,
	    &p->highlight);
	read_int(a, "maxin", g.count > 3 ? g.number[3] : nullptr, &p->maxin);
	// The table's size given, highlight follows it unless given.
	if (read_int(a, "maxin", g.maxin, &p->maxin) && g.count <= 2)
		p->highlight = p->maxin;
	read_int(a, "maxout", g.count > 4 ? g.number[4] : nullptr, &p->maxout);
	read_int(a, "maxout", g.maxout, &p->maxout);
}

// Callers rely on this: the usage line and every error line go to
// standard output, and the status is -1, which a parent sees as 255.
void
read_params(int argc, char *const argv[], arguments *a)
{
	gathered g = {};
	bool options = true;

	*a = {};
	a->p = default_params;
	for (int i = 1; i < argc; i++) {
		// A single dash is a sign: "-5" is a number.
		if (!options || strncmp(argv[i], "--", 2) != 0) {
			if (g.count < 5)
				g.number[g.count] = argv[i];
			g.count++;
		} else if (strcmp(argv[i], "--") == 0) {
			options = false;
		} else {
			read_option(argc, argv, &i, a, &g);
		}
	}
	a->f = gathered_fault(*a, g, argc);
	if (a->f.kind == fault_kind::none && !a->help && !a->version)
		convert(a, g);
}

static fault
check_fault(fault_kind kind, const char *name, int64_t value, int64_t limit)
{
	fault f = fault_of(kind, name);
	f.value = value;
	f.limit = limit;
	return f;
}

// Callers rely on the order of the checks: the first that fails is the
// one reported.
fault
check_params(const curve_params &p)
{
	const fault_kind below = fault_kind::below_zero;
	if (p.shadow < 0)
		return check_fault(below, "shadow", p.shadow, 0);
	if (p.highlight < 0)
		return check_fault(below, "highlight", p.highlight, 0);
	if (p.maxin < 0)
		return check_fault(below, "maxin", p.maxin, 0);
	if (p.maxout < 0)
		return check_fault(below, "maxout", p.maxout, 0);
	if (p.shadow >= p.highlight)
		return check_fault(fault_kind::shadow_not_below_highlight, nullptr,
		    p.shadow, p.highlight);
	if (p.highlight > p.maxin)
		return check_fault(fault_kind::highlight_above_maxin, nullptr,
		    p.highlight, p.maxin);
	// NaN passes both comparisons, and the sampler cannot take it.
	if (isnan(p.gamma) || p.gamma < gamma_min || p.gamma > gamma_max) {
		fault f = fault_of(fault_kind::gamma_outside);
		f.gamma = p.gamma;
		return f;
	}
	return fault_of(fault_kind::none);
}
