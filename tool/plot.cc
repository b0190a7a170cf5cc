#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include "output.h"
#include "plot.h"

// A terminal plot of the curve and of a line that stands for it: the
// table the front end builds from the line, against the curve itself, and
// how far the table lies from the rounded curve.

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

static double
exact_value(const curve_params &p, double x)
{
	if (x <= p.shadow)
		return 0;
	if (x >= p.highlight)
		return p.maxout;
	return p.maxout * pow((x - p.shadow) / ((double)p.highlight - p.shadow),
	    1 / p.gamma);
}

static int
column_of(const frame &f, double x)
{
	return (int)lround((x - f.first) / (f.last - f.first) *
	    (f.columns - 1));
}

static int
row_of(const frame &f, double v)
{
	return f.maxout > 0 ? (int)lround(v / f.maxout * (f.rows - 1)) : 0;
}

// A value beyond the frame is drawn on its edge, marked.
static char
clip(const frame &f, int64_t *v, char mark)
{
	if (*v > (int64_t)f.maxout) {
		*v = (int64_t)f.maxout;
		return '^';
	}
	if (*v < 0) {
		*v = 0;
		return 'v';
	}
	return mark;
}

// Where the rising part would take less than half the columns, the axis
// shows it with an eighth of its length to either side and cuts off a flat
// stretch longer than half of it.
static frame
choose_frame(const curve_params &p, int columns, int rows)
{
	const double range = (double)p.highlight - p.shadow;
	frame f = {0, (double)p.maxin, (double)p.maxout, columns, rows, false,
	    false};

	if (2 * range >= p.maxin)
		return f;
	if (p.shadow > range / 2) {
		f.first = p.shadow - range / 8;
		f.cut_left = true;
	}
	if (p.maxin - p.highlight > range / 2) {
		f.last = p.highlight + range / 8;
		f.cut_right = true;
	}
	return f;
}

// The stretch of x a column stands for.
static void
column_span(const frame &f, int c, double *x0, double *x1)
{
	const double step = (f.last - f.first) / (f.columns - 1);
	*x0 = fmax(f.first, f.first + (c - 0.5) * step);
	*x1 = fmin(f.last, f.first + (c + 0.5) * step);
}

// The curve rises monotonically, so a column spans the rows between its
// values at the column's two edges: steep parts come out as vertical
// strokes.
static void
stroke_curve(char grid[][plot_max_columns], const frame &f,
    const curve_params &p)
{
	for (int c = 0; c < f.columns; c++) {
		double x0, x1;
		column_span(f, c, &x0, &x1);
		for (int r = row_of(f, exact_value(p, x0));
		    r <= row_of(f, exact_value(p, x1)); r++)
			grid[r][c] = '.';
	}
}

// Any line's table may fall and rise again: a column spans the rows
// between its least and greatest value over the column's indices, each
// piece of the table taking them at its ends. Returns whether a value
// lies beyond the frame.
static bool
table_columns(const frame &f, const front_table &t, int64_t maxin,
    int64_t lo[], int64_t hi[])
{
	bool beyond = false;
	piece_reader reader = {};
	for (int c = 0; c < f.columns; c++) {
		double x0, x1;
		column_span(f, c, &x0, &x1);
		const int64_t i0 = x0 < 0 ? 0 : (int64_t)floor(x0);
		const int64_t i1 = x1 > (double)maxin ? maxin : (int64_t)floor(x1);
		lo[c] = INT64_MAX;
		hi[c] = INT64_MIN;
		for (int k = front_piece_at(t, i0); k < t.count &&
		    t.piece[k].first <= i1; k++) {
			const table_piece &q = t.piece[k];
			const int64_t ends[2] = {q.first > i0 ? q.first : i0,
			    q.last < i1 ? q.last : i1};
			for (int64_t i : ends) {
				const int64_t v = read_piece(&reader, q, i);
				lo[c] = v < lo[c] ? v : lo[c];
				hi[c] = v > hi[c] ? v : hi[c];
			}
		}
		beyond = beyond || lo[c] < 0 || hi[c] > (int64_t)f.maxout;
	}
	return beyond;
}

static void
stroke_table(char grid[][plot_max_columns], const frame &f,
    const int64_t lo[], const int64_t hi[])
{
	for (int c = 0; c < f.columns; c++) {
		int64_t low = lo[c], high = hi[c];
		const char low_mark = clip(f, &low, '#');
		const char high_mark = clip(f, &high, '#');
		for (int r = row_of(f, (double)low); r <= row_of(f, (double)high);
		    r++)
			grid[r][c] = '#';
		grid[row_of(f, (double)low)][c] = low_mark;
		grid[row_of(f, (double)high)][c] = high_mark;
	}
}

// Places a label at column at of the axis line unless it would touch one
// placed before.
static void
place(char *axis, int width, int at, const char *text)
{
	const int len = (int)strlen(text);

	if (at + len > width)
		at = width - len;
	if (at < 0)
		return;
	for (int i = at - 1; i <= at + len; i++)
		if (i >= 0 && i < width && axis[i] != ' ')
			return;
	memcpy(axis + at, text, (size_t)len);
}

// Prints the pieces in order, sep between two on a line, starting a new
// line where the next would pass width, and returns how many lines that
// took; with print false, only counts them.
static int
print_wrapped(const char *const piece[], int count, const char *sep,
    int width, bool print = true)
{
	const int sep_length = (int)strlen(sep);
	int used = 0, lines = 1;

	for (int i = 0; i < count; i++) {
		const int len = (int)strlen(piece[i]);
		if (used > 0 && used + sep_length + len > width) {
			if (print)
				putchar('\n');
			used = 0;
			lines++;
		}
		if (used > 0) {
			if (print)
				fputs(sep, stdout);
			used += sep_length;
		}
		if (print)
			fputs(piece[i], stdout);
		used += len;
	}
	if (print)
		putchar('\n');
	return lines;
}

// What the plot says in words: the command, the legend, and how far the
// front end's table lies from the curve. Pointers into its own storage.
struct plot_words {
	char header[80];
	const char *header_word[8];
	int header_words;
	char after[64];
	const char *legend[6];
	int pieces;
	char sentence[160];
	const char *sentence_word[24];
	int sentence_words;
};

static int
split_words(char *text, const char *word[], int most)
{
	int count = 0;
	for (char *w = strtok(text, " "); w != nullptr && count < most;
	    w = strtok(nullptr, " "))
		word[count++] = w;
	return count;
}

static void
choose_words(const curve_params &p, const table_measure &m,
    const char *option, const frame &f, bool beyond, plot_words *w)
{
	snprintf(w->header, sizeof w->header, "talvik %s%g %d %d %d %d",
	    option, p.gamma, p.shadow, p.highlight, p.maxin, p.maxout);
	w->header_words = split_words(w->header, w->header_word, 8);

	snprintf(w->after, sizeof w->after, "> flat at %d up to index %d",
	    p.maxout, p.maxin);
	w->legend[0] = "o entry of the line";
	w->legend[1] = "# the front end's table";
	w->legend[2] = ". exact curve";
	w->pieces = 3;
	if (f.cut_left)
		w->legend[w->pieces++] = "< flat at 0 from index 0";
	if (f.cut_right)
		w->legend[w->pieces++] = w->after;
	if (beyond)
		w->legend[w->pieces++] = "^ v the table beyond the frame";

	static_assert(sizeof w->sentence >= measure_words_size, "");
	describe_measure(m, w->sentence, sizeof w->sentence);
	w->sentence_words = split_words(w->sentence, w->sentence_word, 24);
}

// The lines the plot takes besides its grid: the header, the "output"
// label, the axis and its labels, "input index", the legend, the sentence.
static int
lines_besides_grid(const plot_words &w, int width)
{
	return print_wrapped(w.header_word, w.header_words, " ", width, false) +
	    4 + print_wrapped(w.legend, w.pieces, "  ", width, false) +
	    print_wrapped(w.sentence_word, w.sentence_words, " ", width, false);
}

// The number in the environment variable name, where it holds nothing but
// digits and is above 0 (beyond INT_MAX taken as that), else 0.
static int
number_in(const char *name)
{
	const char *text = getenv(name);
	if (text == nullptr || *text == '\0' ||
	    strspn(text, "0123456789") != strlen(text))
		return 0;
	const long n = strtol(text, nullptr, 10);
	return n > INT_MAX ? INT_MAX : (int)n;
}

int
plot_width()
{
	struct winsize ws;

	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
		return ws.ws_col;
	const int columns = number_in("COLUMNS");
	return columns > 0 ? columns : plot_default_width;
}

int
plot_rows()
{
	struct winsize ws;

	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0)
		return ws.ws_row;
	return number_in("LINES");
}

// The top value's label, and its width.
static int
top_label(const curve_params &p, char (&top)[16])
{
	return snprintf(top, sizeof top, "%d", p.maxout);
}

int
plot_min_width(const curve_params &p)
{
	char top[16];

	return top_label(p, top) + 2 + plot_min_columns;
}

static int
columns_for(const curve_params &p, int width)
{
	char top[16];
	const int columns = width - top_label(p, top) - 2;
	return columns < plot_max_columns ? columns : plot_max_columns;
}

// The grid's rows from the top, each with its label.
static void
print_grid(char grid[][plot_max_columns], const frame &f, const char *top,
    int label_width)
{
	printf("%*s\n", label_width + 6, "output");
	for (int r = f.rows - 1; r >= 0; r--) {
		int end = f.columns;
		while (end > 0 && grid[r][end - 1] == ' ')
			end--;
		const char *label = r == f.rows - 1 ? top : r == 0 ? "0" : "";
		printf("%*s |%.*s\n", label_width, label, end, grid[r]);
	}
}

// The input axis: shadow, highlight, 0 and maxin marked and labelled
// where there is room, the cut ends marked.
static void
print_axis(const curve_params &p, const frame &f, int label_width)
{
	char axis[plot_max_columns], labels[plot_max_columns], number[16];
	memset(axis, '-', (size_t)f.columns);
	memset(labels, ' ', (size_t)f.columns);
	// shadow and highlight first: they are always labelled.
	const int marks[] = {p.shadow, p.highlight, 0, p.maxin};
	for (int m : marks) {
		const int c = column_of(f, m);
		if (c < 0 || c >= f.columns)
			continue;
		axis[c] = '+';
		snprintf(number, sizeof number, "%d", m);
		place(labels, f.columns, c, number);
	}
	if (f.cut_left)
		axis[0] = '<';
	if (f.cut_right)
		axis[f.columns - 1] = '>';
	int end = f.columns;
	while (labels[end - 1] == ' ')
		end--;
	printf("%*s +%.*s\n", label_width, "", f.columns, axis);
	printf("%*s  %.*s\n", label_width, "", end, labels);
	printf("%*s\n", label_width + 2 + f.columns, "input index");
}

int
draw_plot(const curve_params &p, const line_entries &line,
    const front_table &t, const table_measure &m, const char *option,
    int width, int rows)
{
	// Not on a small stack.
	static char grid[plot_max_rows][plot_max_columns];
	static int64_t lo[plot_max_columns], hi[plot_max_columns];
	char top[16];

	const int label_width = top_label(p, top);
	assert(width >= plot_min_width(p));
	frame f = choose_frame(p, columns_for(p, width), plot_default_rows);
	const bool beyond = table_columns(f, t, p.maxin, lo, hi);
	plot_words w;
	choose_words(p, m, option, f, beyond, &w);
	if (rows > 0) {
		const int besides = lines_besides_grid(w, width);
		if (rows - besides < plot_min_rows)
			return besides + plot_min_rows;
		f.rows = rows - besides < plot_max_rows ? rows - besides
		    : plot_max_rows;
	}

	memset(grid, ' ', sizeof grid);
	stroke_curve(grid, f, p);
	stroke_table(grid, f, lo, hi);
	for (int i = 0; i < line.count; i++) {
		const int c = column_of(f, line.entry[i].index);
		int64_t v = line.entry[i].value;
		const char mark = clip(f, &v, 'o');
		if (c >= 0 && c < f.columns)
			grid[row_of(f, (double)v)][c] = mark;
	}

	print_wrapped(w.header_word, w.header_words, " ", width);
	print_grid(grid, f, top, label_width);
	print_axis(p, f, label_width);
	print_wrapped(w.legend, w.pieces, "  ", width);
	print_wrapped(w.sentence_word, w.sentence_words, " ", width);
	return 0;
}
