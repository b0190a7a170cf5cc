#ifndef TALVIK_PLOT_H_
#define TALVIK_PLOT_H_

#include <stdint.h>

#include "curve_params.h"
#include "fault.h"
#include "front_table.h"
#include "line.h"
#include "measure.h"
#include "messages.h"

// A terminal plot of the curve and of a line that stands for it: the
// table the front end builds from the line, against the curve itself, and
// how far the table lies from the rounded curve. It is laid out first,
// which tells whether it fits, and drawn after.

enum {
	plot_default_rows = 20,  // grid rows where no height is known
	plot_max_rows = 100,
	plot_min_rows = 5,
	plot_default_width = 80,
	// The labels of shadow and highlight, ten digits each, never meet
	// at this many columns, zoomed or not.
	plot_min_columns = 44,
	plot_max_columns = 400,
};

// The width the plot may take: the terminal's when it goes to one, else
// COLUMNS when that holds a number above 0, else 80.
int plot_width();

// The height the plot may take: the terminal's less one row for the
// prompt when it goes to one, else LINES when that holds a number above
// 0, else 0 for none known.
int plot_rows();

// The stretch of input indices the columns show: all of 0..maxin, or,
// zoomed, the rising part with a margin and the flat rest cut off.
struct frame {
	double first;
	double last;
	double maxout;
	int columns;
	int rows;
	bool cut_left;
	bool cut_right;
};

// Enough for the header's and the sentence's words.
constexpr int max_words = 24;

// The plot as laid out: its frame, the table's least and greatest value
// in each column, its words.
struct plot_layout {
	int width;
	int label_width;
	char top[16];
	frame f;
	int64_t lo[plot_max_columns];
	int64_t hi[plot_max_columns];
	plot_words words;
	const char *header_word[max_words];
	int header_words;
	const char *sentence_word[max_words];
	int sentence_words;
};

// Lays out the plot of the table t of a line against the curve, width
// columns wide and rows lines high, the whole plot included, the curve
// taking at most 100 of them (rows 0: 20); option ("--fit ", "--check "
// or "") names the run in the header, and m is said below. Returns a
// fault of kind none, or, where the plot does not fit, plot_too_narrow or
// plot_too_low with what it needs.
fault lay_out_plot(const curve_params &p, const front_table &t,
    const table_measure &m, const char *option, int width, int rows,
    plot_layout *l);

// Draws the laid-out plot: the exact curve, the table, the line's entries;
// values beyond 0..maxout on the frame's edge, marked.
void draw_plot(const plot_layout &l, const curve_params &p,
    const line_entries &line);

#endif
