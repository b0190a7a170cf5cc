#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sys/stat.h>
#include <unistd.h>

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

void
write_text(FILE *f, const char *text, bool quoted)
{
	for (; *text != '\0'; text++) {
		const unsigned char c = (unsigned char)*text;
		if (c < 0x20 || c == 0x7f || c == '\\' || (quoted && c == '"'))
			fprintf(f, "\\%03o", c);
		else
			fputc(c, f);
	}
}

static void
write_line(FILE *f, const char *before, const char *prog, const char *after,
    const char *text, bool quoted, const char *tail)
{
	fputs(before, f);
	fputs(prog, f);
	fputs(after, f);
	if (text != nullptr)
		write_text(f, text, quoted);
	fputs(tail, f);
	fputc('\n', f);
}

// Whether standard output and standard error are one file, as with
// ">log 2>&1": the same device and inode.
static bool
same_file()
{
	struct stat out, err;
	return fstat(STDOUT_FILENO, &out) == 0 &&
	    fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
	    out.st_ino == err.st_ino;
}

void
report(const char *prog, bool strict, const char *before, const char *after,
    const char *text, bool quoted, const char *tail)
{
	if (strict) {
		write_line(stderr, before, prog, after, text, quoted, tail);
	} else {
		// Asked before writing, so that the errno of a failed write
		// is what its report names.
		const bool echo = !isatty(STDOUT_FILENO) && !same_file();
		write_line(stdout, before, prog, after, text, quoted, tail);
		if (echo)
			write_line(stderr, before, prog, after, text, quoted, tail);
		// Before the hint, where both go to one file.
		fflush(stdout);
	}
	fprintf(stderr, "Try '%s --help'.\n", prog);
}
