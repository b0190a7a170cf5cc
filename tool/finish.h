#ifndef TALVIK_FINISH_H_
#define TALVIK_FINISH_H_

// Flushes standard output and returns status, or -1 after reporting on
// standard error that the output could not be written.
int flush_output(const char *prog, int status);

// Ends the process with what flush_output returns. A failure is reported
// where it is found and ends the process there; the fuzzer links its own
// finish that returns to it instead.
[[noreturn]] void finish(const char *prog, int status);

#endif
