#ifndef TALVIK_ARGS_H_
#define TALVIK_ARGS_H_

#include "curve_params.h"
#include "fault.h"

// The command line: options, numbers by position, their defaults and the
// checks. Nothing is written here: what is wrong comes back as a fault,
// and the numbers read only in part as warnings, for main to hand to the
// messages.

// What the absent arguments take. gamma has no default that a caller
// can reach: without it the usage line is written.
constexpr curve_params default_params = {1.0, 0, 16383, 16383, 255};

// The admitted gamma, bounds included.
constexpr double gamma_min = 0.1;
constexpr double gamma_max = 5;

// What the options ask for besides the numbers.
struct output_options {
	bool plot;    // draw the table instead of writing its line
	bool fit;     // the fitted table instead of the sampled one
	bool strict;  // numbers read as a whole; messages to standard error
	// The line to read as a front end does, "-" for standard input, or
	// null where --check is not given.
	const char *check;
};

// Five numbers by position, and --maxin and --maxout.
constexpr int max_misread = 7;

struct arguments {
	curve_params p;
	output_options want;
	bool help;     // --help, and nothing wrong before it
	bool version;  // --version, likewise
	misread warned[max_misread];
	int warnings;
	fault f;       // kind none where the run goes on
};

// The invocation name as the messages print it; argv[0] can be absent.
const char *invocation_name(int argc, char *const argv[]);

// Sets the options apart from the numbers (--maxin and --maxout carry
// numbers of their own, --check a line), converts the numbers by position
// and gives the absent ones their defaults. What ends the run here, in
// this order: an unknown option or one without its number or line (the
// first), --help, --version, a wrong count of numbers, a number or
// --check given twice, --check with --fit, and under --strict a number
// not read as a whole or out of range.
void read_params(int argc, char *const argv[], arguments *a);

// The checks in their fixed order: the first that fails, or a fault of
// kind none.
fault check_params(const curve_params &p);

#endif
