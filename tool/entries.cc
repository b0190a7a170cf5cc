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
	char digit[10];
	int count = 0;
	uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;

	if (n < 0)
		*out++ = '-';
	do {
		digit[count++] = (char)('0' + u % 10);
		u /= 10;
	} while (u != 0);
	while (count > 0)
		*out++ = digit[--count];
	return out;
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
