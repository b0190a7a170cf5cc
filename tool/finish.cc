#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "talvik.h"

void
finish(const char *prog, int status)
{
	if (fflush(stdout) != 0 || ferror(stdout)) {
		fprintf(stderr, "%s error: write failed: %s\n", prog,
		    strerror(errno));
		exit(-1);
	}
	exit(status);
}
