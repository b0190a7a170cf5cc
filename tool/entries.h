#ifndef TALVIK_ENTRIES_H_
#define TALVIK_ENTRIES_H_

#include <stddef.h>
#include <stdint.h>

// The table as its entries, and the line that carries them:
// "[index]value" joined by '-'.

struct table_entry {
	int32_t index;
	int32_t value;
};

// The longest line the tool writes: one command-line argument on Linux
// holds at most 131072 bytes with its terminating NUL, and the line is
// meant to be passed as one.
constexpr int max_line_length = 131071;

// "[index]value" and its '-': two 32-bit integers of up to 11 characters
// each, sign included, and three more.
constexpr int entry_max_chars = 25;
// The shortest: "[0]0" and its '-'.
constexpr int entry_min_chars = 5;

// No line within max_line_length holds more entries than this.
constexpr int entry_list_capacity = (max_line_length + 1) / entry_min_chars;

// Too large for a small stack: keep one in static storage.
struct entry_list {
	table_entry entry[entry_list_capacity];
	int count;
};

// Writes the entries to line, which holds entry_max_chars bytes per entry,
// and returns the length of the line; it is not terminated.
size_t format_entries(const entry_list &t, char *line);

// Writes the line to standard output, followed by a line feed only when
// that is a terminal: callers that read it through a pipe or a file rely
// on a line without one.
void write_table_line(const entry_list &t);

#endif
