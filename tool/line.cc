#include <errno.h>
#include <limits.h>
#include <stdint.h>

#include <unistd.h>

#include "line.h"

// The white space strtol skips in the C locale.
static bool
is_white(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number as strtol reads it from text + at, without reading past the
// line's end: where it starts (after the white space), where its digits
// end (at itself where there are none), and its value, held beyond the
// int range only as far as telling that it is.
struct number {
	size_t start;
	size_t end;
	bool digits;
	int64_t value;
};

static number
read_number(const char *text, size_t length, size_t at)
{
	number n = {at, at, false, 0};
	while (n.start < length && is_white(text[n.start]))
		n.start++;
	size_t i = n.start;
	const bool negative = i < length && text[i] == '-';
	if (i < length && (text[i] == '-' || text[i] == '+'))
		i++;
	for (; i < length && text[i] >= '0' && text[i] <= '9'; i++) {
		n.digits = true;
		if (n.value <= (int64_t)INT32_MAX + 1)
			n.value = n.value * 10 + (text[i] - '0');
	}
	if (n.digits) {
		n.end = i;
		if (negative)
			n.value = -n.value;
	}
	return n;
}

static bool
beyond_int(int64_t v)
{
	return v < INT32_MIN || v > INT32_MAX;
}

static line_reading
refused(line_fault fault, size_t at, int64_t number = 0)
{
	return {fault, (int64_t)at, number};
}

// The entry's index where it starts with "[I]", *at moving past it; else
// *index is left as it is, the previous index plus one.
static line_reading
read_index(const char *text, size_t length, int32_t maxin, size_t *at,
    int64_t *index)
{
	if (*at >= length || text[*at] != '[')
		return refused(line_fault::none, 0);
	const number n = read_number(text, length, *at + 1);
	// Where there are no digits, strtol ends where it began.
	if (n.end >= length || text[n.end] != ']')
		return refused(line_fault::no_bracket, n.end);
	if (beyond_int(n.value))
		return refused(line_fault::beyond_int, n.start);
	if (n.value < 0 || n.value > maxin)
		return refused(line_fault::index_outside, n.start, n.value);
	*index = n.value;
	*at = n.end + 1;
	return refused(line_fault::none, 0);
}

line_reading
read_line(const char *text, size_t length, int32_t maxin, line_entries *out)
{
	out->count = 0;
	if (length > (size_t)max_line_length)
		return refused(line_fault::too_long, max_line_length);
	size_t at = 0;
	int64_t index = 0;
	bool filled = false;
	for (;;) {
		const size_t entry = at;
		const bool given = at < length && text[at] == '[';
		const line_reading r = read_index(text, length, maxin, &at, &index);
		if (r.fault != line_fault::none)
			return r;
		const number v = read_number(text, length, at);
		if (!v.digits)
			return refused(line_fault::no_value, v.start);
		if (v.end < length && text[v.end] != '-' && text[v.end] != ',')
			return refused(line_fault::no_separator, v.end);
		if (beyond_int(v.value))
			return refused(line_fault::beyond_int, v.start);
		// Checked once the value is read, so that a separator at the
		// end is refused for its missing value.
		if (!given && index > maxin)
			return refused(line_fault::index_outside, entry, index);
		// Each entry takes two bytes or more, so the line's entries fit.
		out->entry[out->count++] = {(int32_t)index, (int32_t)v.value,
		    filled};
		if (v.end == length)
			return refused(line_fault::none, 0);
		filled = text[v.end] == '-';
		at = v.end + 1;
		index++;
	}
}

line_reading
read_line_input(const char **text, size_t *length)
{
	// Room for the longest line, its carriage return and line feed, and
	// one byte more to tell a longer one.
	static char buffer[max_line_length + 3];
	size_t have = 0;

	*text = buffer;
	*length = 0;
	while (have < sizeof buffer) {
		const ssize_t n = read(STDIN_FILENO, buffer + have,
		    sizeof buffer - have);
		if (n == 0)
			break;
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return refused(line_fault::unreadable, 0, errno);
		have += (size_t)n;
	}
	if (have > 0 && buffer[have - 1] == '\n') {
		have--;
		if (have > 0 && buffer[have - 1] == '\r')
			have--;
	}
	*length = have;
	if (have > (size_t)max_line_length)
		return refused(line_fault::too_long, max_line_length);
	for (size_t i = 0; i < have; i++) {
		const unsigned char c = (unsigned char)buffer[i];
		if (c < 0x20 || c == 0x7f)
			return refused(line_fault::control_byte, i);
	}
	return refused(line_fault::none, 0);
}
