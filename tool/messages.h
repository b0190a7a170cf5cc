#ifndef TALVIK_MESSAGES_H_
#define TALVIK_MESSAGES_H_

#include <stddef.h>

#include "curve_params.h"
#include "fault.h"
#include "measure.h"

// Every text talvik writes for a person is worded here: the usage line,
// the help and the version, error lines and the hints after them,
// warnings, the measure of a table and the plot's words. The other parts
// tell what happened (fault.h, the measure, the plot's layout); main
// hands it here.

// Flushes standard output and returns status, or -1 after saying on
// standard error that the output could not be written.
int flush_output(const char *prog, int status);

void print_help(const char *prog);
void print_version();

// The fault's usage or error line. Callers rely on such lines on standard
// output; under --strict they go to standard error alone. Where standard
// output is not a terminal, and not the same file as standard error, the
// line is written to standard error as well, for a person running a
// script. Hints follow on standard error: the nearest option to an
// unknown one, where one is near, and --help.
void report_fault(const char *prog, bool strict, const fault &f);

// Warnings, on standard error: a number read only in part, and a maximum
// output of 0, which can only give a table of 0.
void warn_misread(const char *prog, const misread &m);
void warn_flat_table(const char *prog);

// The measure in words, for --check and the plot's legend: "front end's
// table equals the rounded curve at every index", or where it differs,
// at how many indices and by how many levels at most, and where first.
constexpr size_t measure_words_size = 160;
void describe_measure(const table_measure &m, char *out, size_t size);

// --check's one line on standard output.
void print_measure(const table_measure &m);

// Text with control bytes as octal escapes, and where it stands in quotes
// also quotes and backslashes, into out (4 bytes per byte of text at
// most); returns the bytes written, not terminated.
size_t escape_text(char *out, const char *text, size_t length, bool quoted);

// What the plot says in words: its header (the command), the legend's
// pieces and the measure. Pointers into its own storage.
struct plot_words {
	char header[80];
	char flat_right[64];
	const char *legend[6];
	int pieces;
	char sentence[measure_words_size];
};

// The labels of the plot's axes.
extern const char plot_output_label[];
extern const char plot_input_label[];

// option ("--fit ", "--check " or ""), and which marks the plot shows:
// the flat stretches cut off to the left and right, values beyond the
// frame.
void choose_plot_words(const curve_params &p, const table_measure &m,
    const char *option, bool cut_left, bool cut_right, bool beyond,
    plot_words *w);

#endif
