#include <assert.h>
#include <stdio.h>

#include <unistd.h>

#include "entries.h"

// Written by hand rather than with std::to_chars: the tool takes nothing
// from the C++ library, not even its headers, so that it builds on any C
// library.
static char *
put_decimal(char *out, int32_t n)
{
	// Two digits at a time, written in place from the last: a --fit line
	// has up to 26214 entries.
	static const char pairs[] =
	    "00010203040506070809101112131415161718192021222324252627282930313233"
	    "34353637383940414243444546474849505152535455565758596061626364656667"
	    "6869707172737475767778798081828384858687888990919293949596979899";
	uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;

	if (n < 0)
		*out++ = '-';
	int digits = 1;
	for (uint32_t ten = 10; u >= ten && digits < 10; ten *= 10)
		digits++;
	char *p = out + digits;
	while (u >= 100) {
		const uint32_t pair = u % 100;
		u /= 100;
		*--p = pairs[2 * pair + 1];
		*--p = pairs[2 * pair];
	}
	if (u >= 10) {
		*--p = pairs[2 * u + 1];
		*--p = pairs[2 * u];
	} else {
		*--p = (char)('0' + u);
	}
	return out + digits;
}

static char *
put_entry(char *out, const table_entry &e)
{
	*out++ = '[';
	out = put_decimal(out, e.index);
	*out++ = ']';
	return put_decimal(out, e.value);
}

size_t
format_entries(const entry_list &t, char *line)
{
	char *out = line;

	for (int i = 0; i < t.count; i++) {
		if (i > 0)
			*out++ = '-';
		out = put_entry(out, t.entry[i]);
	}
	return (size_t)(out - line);
}

void
write_table_line(const entry_list &t)
{
	static char line[entry_list_capacity * entry_max_chars];
	const size_t length = format_entries(t, line);

	assert(length <= (size_t)max_line_length);
	// Callers take the line as it stands, with no line feed; a person at
	// a terminal gets one, so that the prompt does not follow the table.
	// Asked before writing: isatty sets errno, and a failed write's errno
	// is what the report of it must name.
	const bool terminal = isatty(STDOUT_FILENO);
	fwrite(line, 1, length, stdout);
	if (terminal)
		putchar('\n');
}
