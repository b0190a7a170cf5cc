#ifndef TALVIK_TALVIK_H_
#define TALVIK_TALVIK_H_

#include <cstdint>

struct curve_params {
	double gamma;
	int32_t shadow;
	int32_t highlight;
	int32_t maxin;
	int32_t maxout;
};

// The invocation name as the messages print it; argv[0] can be absent.
const char *invocation_name(int argc, char *const argv[]);

enum output_form { form_line, form_plot };

// Sets the options apart from the numbers, converts the numbers by position
// and gives the absent ones their defaults. --help, --version, an unknown
// option and a wrong count of numbers write their text and end the process.
curve_params read_params(int argc, char *const argv[], output_form *form);

// Runs the checks in their fixed order; the first that fails writes its
// line and ends the process.
void check_params(const char *prog, const curve_params &p);

// Writes the table line for checked parameters to standard output.
void write_gamma_table(const curve_params &p);

// Draws the curve and the table in the terminal instead.
void write_gamma_plot(const curve_params &p);

// Flushes standard output and returns status, or -1 after reporting on
// standard error that the output could not be written.
int flush_output(const char *prog, int status);

// Ends the process with what flush_output returns.
[[noreturn]] void finish(const char *prog, int status);

#endif
