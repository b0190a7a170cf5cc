#ifndef TALVIK_OUTPUT_H_
#define TALVIK_OUTPUT_H_

#include <stdio.h>

// Flushes standard output and returns status, or -1 after reporting on
// standard error that the output could not be written.
int flush_output(const char *prog, int status);

// Writes text on one line whatever it holds: control bytes, and where it
// stands in quotes also quotes and backslashes, as octal escapes.
void write_text(FILE *f, const char *text, bool quoted);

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

#endif
