#ifndef TALVIK_OUTPUT_H_
#define TALVIK_OUTPUT_H_

// Flushes standard output and returns status, or -1 after reporting on
// standard error that the output could not be written.
int flush_output(const char *prog, int status);

#endif
