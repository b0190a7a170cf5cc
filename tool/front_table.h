#ifndef TALVIK_FRONT_TABLE_H_
#define TALVIK_FRONT_TABLE_H_

#include <stdint.h>

#include "entries.h"
#include "line.h"
#include "reader.h"

// The table a scanning front end builds from a line, over indices
// 0..maxin, as pieces in order of index. The table starts all 0; each
// entry in turn sets table[I] = V and, where the separator before it was
// '-' and I > P + 1 for the previous entry's index P, first fills the
// indices P+1..I-1 with its chord's running sum (reader.h). A later write
// wins where writes overlap.

struct table_piece {
	int32_t first;
	int32_t last;
	bool chord;  // part of a chord's fill, else one value throughout
	// The chord's ends (first > from_index, last < to_index); one value
	// in from_value where it is no chord.
	int32_t from_index, from_value;
	int32_t to_index, to_value;
};

// Every write makes at most two cut points, and the stretches between
// cut points are the most pieces there can be.
constexpr int front_table_capacity = 4 * line_capacity + 2;

// Too large for a small stack: keep one in static storage.
struct front_table {
	table_piece piece[front_table_capacity];
	int count;
};

// The table of any line, its entries as read_line gives them, for
// indices up to maxin (every entry's index is within it).
void table_of_line(const line_entries &l, int32_t maxin, front_table *out);

// The tool's own line, its entries joined by '-', as read_line gives it.
void entries_as_line(const entry_list &t, line_entries *out);

// The piece that holds index, 0 <= index <= maxin.
int front_piece_at(const front_table &t, int64_t index);

// Reads pieces' values in order of index, keeping the fill of the last
// chord read: a chord that later writes cut into pieces is followed once,
// not from its start for each piece.
struct piece_reader {
	table_piece chord;  // the chord whose fill is kept, or none
	bool have;
	fill f;
};

// The fill of piece p's chord advanced to index, p.first <= index <=
// p.last; p must be part of a chord.
fill *chord_fill_at(piece_reader *r, const table_piece &p, int64_t index);

// Piece p's value at index, p.first <= index <= p.last.
int64_t read_piece(piece_reader *r, const table_piece &p, int64_t index);

#endif
