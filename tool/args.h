#ifndef TALVIK_ARGS_H_
#define TALVIK_ARGS_H_

#include "curve_params.h"

// The command line: options, numbers by position, their defaults and the
// checks, with the usage, help, version and error texts they write.

// The invocation name as the messages print it; argv[0] can be absent.
const char *invocation_name(int argc, char *const argv[]);

// What the options ask for besides the numbers.
struct output_options {
	bool plot;    // draw the table instead of writing its line
	bool fit;     // the fitted table instead of the sampled one
	bool strict;  // numbers read as a whole; messages to standard error
	// The line to read as a front end does, "-" for standard input, or
	// null where --check is not given.
	const char *check;
};

// Sets the options apart from the numbers (--maxin and --maxout carry
// numbers of their own), converts the numbers by position and gives the
// absent ones their defaults. Returns false when the run ends here, with
// *status to end it with: --help and --version have written their text
// (0); an unknown option, an option without its number, a wrong count of
// numbers, a number or --check given twice, --check with --fit or, under
// --strict, a number not read as a whole or out of range its line (-1).
bool read_params(int argc, char *const argv[], curve_params *p,
    output_options *out, int *status);

// Runs the checks in their fixed order; the first that fails writes its
// line, and false is returned.
bool check_params(const char *prog, const curve_params &p, bool strict);

#endif
