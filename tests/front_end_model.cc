#include "front_end_model.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "levels.h"

namespace {

struct model_entry {
	long index;
	long value;
	bool filled;  // after '-'
};

bool
is_c_space(char c)
{
	return strchr(" \t\n\v\f\r", c) != nullptr && c != '\0';
}

// Where strtol starts a number read from p: past its white space.
int64_t
number_at(const char *line, const char *p)
{
	while (is_c_space(*p))
		p++;
	return p - line;
}

bool
beyond_int(long n)
{
	return n < INT32_MIN || n > INT32_MAX;
}

model_reading
refused(line_fault fault, int64_t at, int64_t number = 0)
{
	return {true, fault, at, number, {}};
}

// The index "[I]" at p, p moved past it; checked before the value is
// read.
bool
read_index(const char *line, const char **p, int32_t maxin, long *index,
    model_reading *refusal)
{
	const char *entry = *p;
	char *end;
	*index = strtol(entry + 1, &end, 10);
	if (*end != ']') {
		*refusal = refused(line_fault::no_bracket, end - line);
		return false;
	}
	const int64_t at = number_at(line, entry + 1);
	if (beyond_int(*index)) {
		*refusal = refused(line_fault::beyond_int, at);
		return false;
	}
	if (*index < 0 || *index > maxin) {
		*refusal = refused(line_fault::index_outside, at, *index);
		return false;
	}
	*p = end + 1;
	return true;
}

// The value at p and the byte after it: p moved to that byte.
bool
read_value(const char *line, const char **p, long *value,
    model_reading *refusal)
{
	char *end;
	*value = strtol(*p, &end, 10);
	if (end == *p) {
		*refusal = refused(line_fault::no_value, number_at(line, *p));
		return false;
	}
	if (*end != '\0' && *end != '-' && *end != ',') {
		*refusal = refused(line_fault::no_separator, end - line);
		return false;
	}
	if (beyond_int(*value)) {
		*refusal = refused(line_fault::beyond_int, number_at(line, *p));
		return false;
	}
	*p = end;
	return true;
}

// The chord's fill as the front end writes it: from the previous entry's
// value as read, the slope added once per index in doubles, each sum cut
// toward zero.
void
fill_chord(std::vector<int64_t> &table, const model_entry &from,
    const model_entry &to)
{
	if (to.index <= from.index + 1)
		return;
	double x = (double)from.value;
	const double slope = ((double)to.value - x) /
	    (double)(to.index - from.index);
	for (long k = from.index + 1; k < to.index; k++) {
		x += slope;
		table[k] = (int64_t)x;
	}
}

}  // namespace

model_reading
model_read_line(const std::string &line, int32_t maxin, bool with_table)
{
	assert(line.find('\0') == std::string::npos);
	// The length is known before a byte is read.
	if (line.size() > (size_t)max_line_length)
		return refused(line_fault::too_long, max_line_length);

	const char *s = line.c_str(), *p = s;
	std::vector<model_entry> entries;
	model_reading refusal = {};
	bool filled = false;
	for (;;) {
		model_entry e;
		const char *entry = p;
		const bool bracketed = *p == '[';
		if (bracketed && !read_index(s, &p, maxin, &e.index, &refusal))
			return refusal;
		if (!read_value(s, &p, &e.value, &refusal))
			return refusal;
		// An index by position is judged once its value is read: a
		// separator at the end is refused for the missing value.
		if (!bracketed) {
			e.index = entries.empty() ? 0 : entries.back().index + 1;
			if (e.index > maxin)
				return refused(line_fault::index_outside, entry - s, e.index);
		}
		e.filled = filled;
		entries.push_back(e);
		if (*p == '\0')
			break;
		filled = *p == '-';
		p++;
	}

	model_reading r = {false, line_fault::none, 0, 0, {}};
	if (!with_table)
		return r;
	r.table.assign((size_t)maxin + 1, 0);
	for (size_t i = 0; i < entries.size(); i++) {
		if (entries[i].filled)
			fill_chord(r.table, entries[i - 1], entries[i]);
		r.table[entries[i].index] = entries[i].value;
	}
	return r;
}

table_measure
model_measure(const curve_params &p, const std::vector<int64_t> &table)
{
	table_measure m = {};
	m.indices = (int64_t)p.maxin + 1;
	const int64_t levels = (int64_t)p.maxout < (int64_t)p.highlight - p.shadow ?
	    p.maxout : (int64_t)p.highlight - p.shadow;
	m.measured = levels + 1 <= fit_max_levels;
	if (!m.measured)
		return m;
	const curve c = curve_of(p);
	for (int64_t i = 0; i <= p.maxin; i++) {
		const int64_t d = table[i] - level_at(c, i - p.shadow);
		const int64_t size = d < 0 ? -d : d;
		if (d != 0)
			m.differing++;
		if (size > m.largest) {
			m.largest = size;
			m.at = i;
		}
	}
	return m;
}
