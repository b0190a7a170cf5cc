#include <cassert>
#include <charconv>
#include <cstdio>

#include <unistd.h>

#include "entries.h"

static char *
put_entry(char *out, const table_entry &e)
{
	char *end = out + entry_max_chars;

	*out++ = '[';
	out = std::to_chars(out, end, e.index).ptr;
	*out++ = ']';
	return std::to_chars(out, end, e.value).ptr;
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
