#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "output.h"

// Callers rely on this: output that did not reach its file never ends
// with status 0. The flush catches what is still buffered; ferror catches
// what an unbuffered or line-buffered stream (a terminal) failed to write
// earlier.
int
flush_output(const char *prog, int status)
{
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr, "%s error: write failed: %s\n", prog,
		    strerror(errno));
		return -1;
	}
	return status;
}
