#ifndef TALVIK_LINE_H_
#define TALVIK_LINE_H_

#include <stddef.h>
#include <stdint.h>

#include "entries.h"

// Any gamma-table line, read by a scanning front end's rule. The line is
// a sequence of entries separated by '-' or ','; an entry is an optional
// "[I]" and then a value V. I and V are read as C's strtol reads a
// base-10 number: leading white space (isspace in the C locale) and one
// sign allowed. Without "[I]" the index is the previous entry's plus one
// (the first entry's is 0). The front end refuses the whole line where
// the byte after I's digits (right after '[' where there are none) is not
// ']', where I lies outside 0..maxin, where V has no digits, and where
// the byte after V's digits is neither the end of the line, '-' nor ','.
// A separator at the very end asks for another entry, and so is refused
// for the missing value. talvik also refuses what no front end can be
// given or would read only by an accident of its machine: a line longer
// than max_line_length, and an I or V outside the 32-bit int range.

struct line_entry {
	int32_t index;
	int32_t value;
	bool filled;  // the separator before it was '-': the chord is filled
};

// The shortest entry is a digit and its separator.
constexpr int line_capacity = (max_line_length + 1) / 2;

// Too large for a small stack: keep one in static storage.
struct line_entries {
	line_entry entry[line_capacity];
	int count;
};

enum class line_fault {
	none,
	too_long,      // more than max_line_length bytes
	control_byte,  // standard input only: a control byte or NUL
	unreadable,    // standard input could not be read (errno in number)
	no_value,      // no digits where a value is due
	no_bracket,    // no ']' right after an index
	index_outside, // an index outside 0..maxin (in number)
	beyond_int,    // an index or a value outside the 32-bit int range
	no_separator,  // neither '-', ',' nor the end after a value
};

// Where a line is refused: at is the offset of the byte, from 0. For a
// number (beyond_int, index_outside, no_value) that is its first byte
// after the white space strtol skips: its sign, or where there is none
// its first digit or whatever stands there; for an index given by
// position (no "[I]"), the entry's first byte, and that index is checked
// after the value (so a separator at the end is refused for the missing
// value, whatever index the next entry would take). For no_bracket and
// no_separator it is the byte after the digits, where ']' or a separator
// is due; for too_long, max_line_length.
struct line_reading {
	line_fault fault;
	int64_t at;
	int64_t number;  // the index outside 0..maxin, or errno
};

// Reads the length bytes at text (no terminating NUL needed) into out.
line_reading read_line(const char *text, size_t length, int32_t maxin,
    line_entries *out);

// Reads standard input to its end, with read(2) into static storage, as a
// line: one trailing line feed, or carriage return and line feed,
// dropped; more than max_line_length bytes refused at max_line_length
// (the rest is not read); then any control byte or NUL refused at its
// offset. Sets *text and *length to the line.
line_reading read_line_input(const char **text, size_t *length);

#endif
