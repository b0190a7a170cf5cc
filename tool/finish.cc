/*
 * Flushes standard output before the process ends, turning any failed write into status -1
 * reported on standard error.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "finish.h"

int
flush_output(const char *prog, int status)
{
	// ferror also catches a write that failed earlier, even when this last flush succeeds.
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr, "%s error: write failed: %s\n", prog,
		    strerror(errno));
		return -1;
	}
	return status;
}

void
finish(const char *prog, int status)
{
	exit(flush_output(prog, status));
}
