#ifndef TALVIK_OUTPUT_H_
#define TALVIK_OUTPUT_H_

#include <stddef.h>
#include <stdio.h>

#include "line.h"
#include "measure.h"

// Flushes standard output and returns status, or -1 after reporting on
// standard error that the output could not be written.
int flush_output(const char *prog, int status);

// Writes text on one line whatever it holds: control bytes, and where it
// stands in quotes also quotes and backslashes, as octal escapes.
void write_text(FILE *f, const char *text, bool quoted);

// Writes length bytes of text as write_text does, into out (4 bytes per
// byte of text at most), and returns how many it wrote; not terminated.
size_t escape_text(char *out, const char *text, size_t length, bool quoted);

// The measure in words, for --check and the plot's legend: "front end's
// table equals the rounded curve at every index", or where it differs, at
// how many indices and by how many levels at most, and where first.
constexpr size_t measure_words_size = 160;
void describe_measure(const table_measure &m, char *out, size_t size);

// Writes a usage or error line: before, the invocation name, after, then
// text if any (escaped; quoted says it stands in quotes), then tail and a
// line feed. Callers rely on such lines on standard
// output; under --strict (strict) they go to standard error alone. Where
// standard output is not a terminal, and not the same file as standard
// error, the line is written to standard error as well, for a person
// running a script. A hint to --help follows on standard error.
void report(const char *prog, bool strict, const char *before,
    const char *after, const char *text = nullptr, bool quoted = false,
    const char *tail = "");

// The plot's refusal for its size: it needs more columns or rows (what)
// than it has.
void report_plot_size(const char *prog, bool strict, const char *what,
    int needed, int have);

// Why a line was refused and where: the byte, counted from 1, and the
// bytes around it, escaped, in quotes.
void report_refusal(const char *prog, bool strict, const char *text,
    size_t length, const line_reading &r, int32_t maxin);

#endif
