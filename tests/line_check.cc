/*
 * Holds the tool's reading of a gamma-table line up to the front end's model. line_disagreement
 * reads the line both ways; where either refuses, only the two readings are compared. Where both
 * read it, the tool's pieces are checked for coverage, then for their values at every index
 * through a fresh reader and a kept one, and last the tool's measure is held to the model's. Every
 * check gives an empty text where the two agree and a message where they do not.
 */
#include "line_check.h"

#include <cstdio>
#include <memory>

#include "front_end_model.h"
#include "line.h"

namespace {

const char *
fault_name(line_fault f)
{
	// Indexed by the fault's numeric value, so this list must follow line_fault's order; any value
	// past its end shows as "(unknown)".
	static const char *const names[] = {"none", "too_long", "control_byte",
	    "unreadable", "no_value", "no_bracket", "index_outside", "beyond_int",
	    "no_separator"};
	const unsigned i = (unsigned)f;
	return i < sizeof names / sizeof names[0] ? names[i] : "(unknown)";
}

std::string
describe(line_fault f, int64_t at, int64_t number)
{
	std::string s = std::string(fault_name(f)) + " at " + std::to_string(at);
	if (f == line_fault::index_outside)
		s += " (index " + std::to_string(number) + ")";
	return s;
}

std::string
pieces_disagreement(const front_table &t, int64_t maxin)
{
	// The pieces must run from 0 without gap or overlap up to maxin: with maxin 9, pieces 0..3 and
	// 4..9 pass, while 0..3 and 5..9 are refused at piece 1, where 4 is due.
	if (t.count < 1 || t.count > front_table_capacity)
		return std::to_string(t.count) + " pieces";
	int64_t next = 0;
	for (int i = 0; i < t.count; i++) {
		const table_piece &q = t.piece[i];
		if (q.first != next || q.last < q.first)
			return "piece " + std::to_string(i) + " covers " +
			    std::to_string(q.first) + ".." + std::to_string(q.last) +
			    " where " + std::to_string(next) + " is due";
		// A chord's end indices must lie strictly outside the span it fills: from_index below
		// first, to_index above last.
		if (q.chord && (q.from_index >= q.first || q.to_index <= q.last))
			return "chord piece " + std::to_string(i) + " lies beyond its ends";
		next = (int64_t)q.last + 1;
	}
	if (next != maxin + 1)
		return "the pieces end at " + std::to_string(next - 1);
	return "";
}

}  // namespace

std::string
shown(const std::string &line)
{
	std::string s;
	for (const char c : line) {
		const unsigned char b = (unsigned char)c;
		// The backslash is escaped as well, so every \x in the text stands for one escaped byte.
		if (b < 0x20 || b > 0x7e || b == '\\') {
			char hex[8];
			snprintf(hex, sizeof hex, "\\x%02x", b);
			s += hex;
		} else {
			s += c;
		}
	}
	return s;
}

int64_t
front_value_at(const front_table &t, int64_t index)
{
	// Read afresh each time: the reader's kept fill is not what is tested.
	piece_reader r = {};
	const table_piece &p = t.piece[front_piece_at(t, index)];
	return read_piece(&r, p, index);
}

std::string
table_disagreement(const front_table &t, const std::vector<int64_t> &want)
{
	// The model's table holds maxin + 1 values, so its size gives maxin.
	const int64_t maxin = (int64_t)want.size() - 1;
	const std::string pieces = pieces_disagreement(t, maxin);
	if (!pieces.empty())
		return pieces;
	// Kept across the whole loop, unlike the fresh reader inside front_value_at, so each index is
	// read both ways.
	piece_reader in_order = {};
	for (int64_t i = 0; i <= maxin; i++) {
		const int64_t got = front_value_at(t, i);
		if (got != want[i])
			return "value " + std::to_string(got) + " at " + std::to_string(i) +
			    ", the model has " + std::to_string(want[i]);
		const int k = front_piece_at(t, i);
		if (k < 0 || k >= t.count || t.piece[k].first > i ||
		    t.piece[k].last < i)
			return "front_piece_at strays at " + std::to_string(i);
		// In order, as the plot reads, with the fill of a chord kept.
		if (read_piece(&in_order, t.piece[k], i) != got)
			return "the piece reader strays at " + std::to_string(i);
	}
	// A piece of one value holds it throughout.
	for (int i = 0; i < t.count; i++) {
		const table_piece &q = t.piece[i];
		// The loop condition skips chord pieces entirely; only pieces of one value are checked
		// here.
		for (int64_t k = q.first; !q.chord && k <= q.last; k++)
			if (want[k] != q.from_value)
				return "piece " + std::to_string(i) + " holds " +
				    std::to_string(q.from_value) + " but the model has " +
				    std::to_string(want[k]) + " at " + std::to_string(k);
	}
	return "";
}

std::string
measure_disagreement(const table_measure &got, const table_measure &want)
{
	auto text = [](const table_measure &m) {
		if (!m.measured)
			return "not measured, " + std::to_string(m.indices) + " indices";
		return std::to_string(m.indices) + " indices, " +
		    std::to_string(m.differing) + " differing, largest " +
		    std::to_string(m.largest) + " at " + std::to_string(m.at);
	};
	const bool same = got.measured == want.measured &&
	    got.indices == want.indices && (!want.measured ||
	    (got.differing == want.differing && got.largest == want.largest &&
	    got.at == want.at));
	return same ? "" : "measure: the tool has " + text(got) +
	    ", the model " + text(want);
}

std::string
reading_disagreement(const line_reading &got, const model_reading &want)
{
	// Both sides become the same text, so they agree only on the same fault at the same byte, and
	// on the index only for index_outside.
	const std::string g = got.fault == line_fault::none ? "read" :
	    describe(got.fault, got.at, got.number);
	const std::string w = !want.refused ? "read" :
	    describe(want.fault, want.at, want.number);
	return g == w ? "" : "the tool has " + g + ", the model " + w;
}

line_reading
read_exactly(const std::string &line, int32_t maxin, line_entries *out)
{
	// The buffer holds exactly the line's bytes with no NUL after them, so any read past the end
	// falls outside the allocation.
	const std::unique_ptr<char[]> bytes(new char[line.size()]);
	line.copy(bytes.get(), line.size());
	return read_line(bytes.get(), line.size(), maxin, out);
}

std::string
line_disagreement(const std::string &line, const curve_params &p)
{
	// Static, so every call shares them and the function is not reentrant.
	static line_entries entries;
	static front_table table;

	const line_reading got = read_exactly(line, p.maxin, &entries);
	const model_reading want = model_read_line(line, p.maxin);

	// A refusal on either side ends the check here, since no tables exist to compare.
	if (want.refused || got.fault != line_fault::none)
		return reading_disagreement(got, want);
	table_of_line(entries, p.maxin, &table);
	const std::string t = table_disagreement(table, want.table);
	if (!t.empty())
		return t;
	return measure_disagreement(measure_table(p, table),
	    model_measure(p, want.table));
}
