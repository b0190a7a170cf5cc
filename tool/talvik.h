#ifndef TALVIK_TALVIK_H_
#define TALVIK_TALVIK_H_

#include "curve_params.h"

// The invocation name as the messages print it; argv[0] can be absent.
const char *invocation_name(int argc, char *const argv[]);

// What the options ask for besides the numbers.
struct output_options {
	bool plot;  // draw the table instead of writing its line
	bool fit;   // the fitted table instead of the sampled one
};

// Sets the options apart from the numbers, converts the numbers by position
// and gives the absent ones their defaults. --help, --version, an unknown
// option and a wrong count of numbers write their text and end the process.
curve_params read_params(int argc, char *const argv[], output_options *out);

// Runs the checks in their fixed order; the first that fails writes its
// line and ends the process.
void check_params(const char *prog, const curve_params &p);

// Writes the table line for checked parameters to standard output.
void write_gamma_table(const curve_params &p);

#endif
