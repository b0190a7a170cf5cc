#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include "messages.h"
#include "plot.h"

// A terminal plot of the curve and of a line that stands for it: the
// table the front end builds from the line, against the curve itself, and
// how far the table lies from the rounded curve.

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

static int
split_words(char *text, const char *word[], int most)
{
	int count = 0;
	for (char *w = strtok(text, " "); w != nullptr && count < most;
	    w = strtok(nullptr, " "))
		word[count++] = w;
	return count;
}

// The lines the plot takes besides its grid: the header, the output
// label, the axis and its labels, the input label, the legend, the
// sentence.
static int
lines_besides_grid(const plot_layout &l, int width)
{
	return print_wrapped(l.header_word, l.header_words, " ", width, false) +
	    4 + print_wrapped(l.words.legend, l.words.pieces, "  ", width, false) +
	    print_wrapped(l.sentence_word, l.sentence_words, " ", width, false);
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

	// On a terminal one row is left for the prompt that follows, so that
	// the header stays on the screen.
	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0)
		return ws.ws_row - 1;
	return number_in("LINES");
}

// The top value's label, and its width.
static int
top_label(const curve_params &p, char (&top)[16])
{
	return snprintf(top, sizeof top, "%d", p.maxout);
}

static int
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
	printf("%*s\n", label_width + 6, plot_output_label);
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
	printf("%*s\n", label_width + 2 + f.columns, plot_input_label);
}

fault
lay_out_plot(const curve_params &p, const front_table &t,
    const table_measure &m, const char *option, int width, int rows,
    plot_layout *l)
{
	fault f = {};
	if (width < plot_min_width(p)) {
		f.kind = fault_kind::plot_too_narrow;
		f.value = plot_min_width(p);
		f.limit = width;
		return f;
	}
	l->width = width;
	l->label_width = top_label(p, l->top);
	l->f = choose_frame(p, columns_for(p, width), plot_default_rows);
	const bool beyond = table_columns(l->f, t, p.maxin, l->lo, l->hi);
	choose_plot_words(p, m, option, l->f.cut_left, l->f.cut_right, beyond,
	    &l->words);
	l->header_words = split_words(l->words.header, l->header_word,
	    max_words);
	l->sentence_words = split_words(l->words.sentence, l->sentence_word,
	    max_words);
	if (rows > 0) {
		const int besides = lines_besides_grid(*l, width);
		if (rows - besides < plot_min_rows) {
			f.kind = fault_kind::plot_too_low;
			f.value = besides + plot_min_rows;
			f.limit = rows;
			return f;
		}
		l->f.rows = rows - besides < plot_max_rows ? rows - besides
		    : plot_max_rows;
	}
	return f;
}

void
draw_plot(const plot_layout &l, const curve_params &p,
    const line_entries &line)
{
	// Not on a small stack.
	static char grid[plot_max_rows][plot_max_columns];
	const frame &f = l.f;

	memset(grid, ' ', sizeof grid);
	stroke_curve(grid, f, p);
	stroke_table(grid, f, l.lo, l.hi);
	for (int i = 0; i < line.count; i++) {
		const int c = column_of(f, line.entry[i].index);
		int64_t v = line.entry[i].value;
		const char mark = clip(f, &v, 'o');
		if (c >= 0 && c < f.columns)
			grid[row_of(f, (double)v)][c] = mark;
	}

	print_wrapped(l.header_word, l.header_words, " ", l.width);
	print_grid(grid, f, l.top, l.label_width);
	print_axis(p, f, l.label_width);
	print_wrapped(l.words.legend, l.words.pieces, "  ", l.width);
	print_wrapped(l.sentence_word, l.sentence_words, " ", l.width);
}
