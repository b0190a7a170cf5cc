/*
 * Parses a table line into points and checks it against the curve parameters; table_line_fault
 * returns the first fault in the order of its checks, or an empty text.
 */
#include "table_check.h"

namespace {

bool
read_number(std::string_view &s, int64_t *n)
{
	size_t i = 0;
	*n = 0;
	// At most 11 digits, so the int64_t cannot overflow; a twelfth digit stays in s and then fails
	// the caller's ']' or '-' test. "0" passes, "07" does not.
	while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 11)
		*n = *n * 10 + (s[i++] - '0');
	if (i == 0 || (i > 1 && s[0] == '0'))
		return false;
	s.remove_prefix(i);
	return true;
}

}  // namespace

bool
parse_table_line(std::string_view s, std::vector<table_point> *points)
{
	for (;;) {
		table_point e;
		if (s.empty() || s[0] != '[')
			return false;
		s.remove_prefix(1);
		if (!read_number(s, &e.index) || s.empty() || s[0] != ']')
			return false;
		s.remove_prefix(1);
		if (!read_number(s, &e.value))
			return false;
		// Entries already pushed stay in *points when a later one fails.
		points->push_back(e);
		if (s.empty())
			return true;
		if (s[0] != '-')
			return false;
		s.remove_prefix(1);
	}
}

namespace {

bool
is(const table_point &e, int64_t index, int64_t value)
{
	return e.index == index && e.value == value;
}

}  // namespace

std::string
table_line_fault(const curve_params &p, std::string_view line)
{
	std::vector<table_point> e;
	if (!parse_table_line(line, &e))
		return "not a sequence of [index]value entries";

	// With shadow 0 there is no separate [shadow]0 entry, so the shortest line is
	// [0]0-[highlight]maxout-[maxin]maxout, three entries.
	const size_t head = p.shadow > 0 ? 2 : 1;
	if (e.size() < head + 2)
		return "too few entries";
	if (!is(e[0], 0, 0))
		return "does not start with [0]0";
	if (p.shadow > 0 && !is(e[1], p.shadow, 0))
		return "no [shadow]0 after [0]0";
	if (!is(e[e.size() - 2], p.highlight, p.maxout))
		return "no [highlight]maxout before the last entry";
	if (!is(e[e.size() - 1], p.maxin, p.maxout))
		return "does not end with [maxin]maxout";
	for (size_t i = head; i < e.size() - 2; i++) {
		if (e[i].index < p.shadow || e[i].index > p.highlight)
			return "sampled index outside [shadow, highlight]";
		if (e[i].value > p.maxout)
			return "sampled value above maxout";
	}
	for (size_t i = 1; i < e.size(); i++) {
		if (e[i].index < e[i - 1].index)
			return "index decreases";
		if (e[i].value < e[i - 1].value)
			return "value decreases";
	}
	return "";
}
