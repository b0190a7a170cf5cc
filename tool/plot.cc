#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include "plot.h"
#include "reader.h"

// A terminal plot of the curve and of the line that stands for it: the
// table the front end builds from the line, against the curve itself, and
// how far apart they lie at worst.

enum {
	plot_rows = 20,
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

// The front end's table at x, within 0..maxin.
static double
table_value(const entry_list &t, int64_t maxin, double x)
{
	const int64_t i = (int64_t)floor(x);
	return (double)table_value_at(t, i < 0 ? 0 : i > maxin ? maxin : i);
}

// How far the front end's table lies from the curve at worst, and where:
// over every index up to maxin, or where that would take more than
// measure_limit stretches of one value or passes measure_last_index, up
// to the index given.
enum {
	measure_limit = 1 << 20,
	measure_last_index = (1 << 24) - 1,
};

struct measure {
	const curve_params *p;
	double worst;
	int64_t at;
	int64_t stretches;
	int64_t measured_to;  // the last index measured
};

static bool
measure_stretch(void *context, int64_t first, int64_t last, int64_t value)
{
	measure *m = (measure *)context;
	if (m->stretches == measure_limit || first > measure_last_index)
		return false;
	m->stretches++;
	if (last > measure_last_index)
		last = measure_last_index;
	// The curve does not fall: a stretch is worst at one of its ends.
	const int64_t ends[2] = {first, last};
	for (int64_t i : ends) {
		const double d = fabs((double)value - exact_value(*m->p, (double)i));
		if (d > m->worst) {
			m->worst = d;
			m->at = i;
		}
	}
	m->measured_to = last;
	return true;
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
	return f.maxout > 0 ? (int)lround(v / f.maxout * (plot_rows - 1)) : 0;
}

// Where the rising part would take less than half the columns, the axis
// shows it with an eighth of its length to either side and cuts off a flat
// stretch longer than half of it.
static frame
choose_frame(const curve_params &p, int columns)
{
	const double range = (double)p.highlight - p.shadow;
	frame f = {0, (double)p.maxin, (double)p.maxout, columns, false, false};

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

// Both curves rise monotonically, so a column spans the rows between their
// values at its two edges: steep parts come out as vertical strokes.
template <typename Curve>
static void
stroke(char grid[][plot_max_columns], const frame &f, char mark,
    Curve value)
{
	const double step = (f.last - f.first) / (f.columns - 1);

	for (int c = 0; c < f.columns; c++) {
		const double x0 = fmax(f.first, f.first + (c - 0.5) * step);
		const double x1 = fmin(f.last, f.first + (c + 0.5) * step);
		for (int r = row_of(f, value(x0)); r <= row_of(f, value(x1)); r++)
			grid[r][c] = mark;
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
// line where the next would pass width.
static void
print_wrapped(const char *const piece[], int count, const char *sep,
    int width)
{
	int used = 0;

	for (int i = 0; i < count; i++) {
		const int len = (int)strlen(piece[i]);
		if (used > 0 && used + (int)strlen(sep) + len > width) {
			putchar('\n');
			used = 0;
		}
		if (used > 0)
			used += printf("%s", sep);
		used += printf("%s", piece[i]);
	}
	putchar('\n');
}

int
plot_width()
{
	struct winsize ws;

	if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
		return ws.ws_col;
	const char *columns = getenv("COLUMNS");
	if (columns != nullptr && *columns != '\0' &&
	    strspn(columns, "0123456789") == strlen(columns)) {
		const long n = strtol(columns, nullptr, 10);
		if (n > 0)
			return n > INT_MAX ? INT_MAX : (int)n;
	}
	return plot_default_width;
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

void
draw_plot(const curve_params &p, const entry_list &t, bool fitted, int width)
{
	static char grid[plot_rows][plot_max_columns];  // not on a small stack
	char top[16], number[16];

	const int label_width = top_label(p, top);
	assert(width >= plot_min_width(p));
	const int columns = width - label_width - 2 < plot_max_columns
	    ? width - label_width - 2 : plot_max_columns;
	const frame f = choose_frame(p, columns);

	memset(grid, ' ', sizeof grid);
	stroke(grid, f, '.', [&](double x) { return exact_value(p, x); });
	stroke(grid, f, '#', [&](double x) {
		return table_value(t, p.maxin, x);
	});
	for (int i = 0; i < t.count; i++) {
		const int c = column_of(f, t.entry[i].index);
		if (c >= 0 && c < f.columns)
			grid[row_of(f, t.entry[i].value)][c] = 'o';
	}

	char header[80];
	snprintf(header, sizeof header, "talvik %s%g %d %d %d %d",
	    fitted ? "--fit " : "", p.gamma, p.shadow, p.highlight, p.maxin,
	    p.maxout);
	const char *header_words[8];
	int words = 0;
	for (char *w = strtok(header, " "); w != nullptr; w = strtok(nullptr, " "))
		header_words[words++] = w;
	print_wrapped(header_words, words, " ", width);

	printf("%*s\n", label_width + 6, "output");
	for (int r = plot_rows - 1; r >= 0; r--) {
		int end = f.columns;
		while (end > 0 && grid[r][end - 1] == ' ')
			end--;
		const char *label = r == plot_rows - 1 ? top : r == 0 ? "0" : "";
		printf("%*s |%.*s\n", label_width, label, end, grid[r]);
	}

	char axis[plot_max_columns], labels[plot_max_columns];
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

	char after[64];
	snprintf(after, sizeof after, "> flat at %d up to index %d", p.maxout,
	    p.maxin);
	const char *legend[5] = {"o entry of the line",
	    "# the front end's table", ". exact curve"};
	int pieces = 3;
	if (f.cut_left)
		legend[pieces++] = "< flat at 0 from index 0";
	if (f.cut_right)
		legend[pieces++] = after;
	print_wrapped(legend, pieces, "  ", width);

	measure m = {&p, 0, 0, 0, -1};
	read_table(t, p.maxin, measure_stretch, &m);
	char sentence[160], up_to[48] = "";
	if (m.measured_to < p.maxin)
		snprintf(up_to, sizeof up_to, " up to index %lld",
		    (long long)m.measured_to);
	snprintf(sentence, sizeof sentence, "front end's table: at most %.2f "
	    "levels off the curve%s, at index %lld", m.worst, up_to,
	    (long long)m.at);
	const char *sentence_words[24];
	int count = 0;
	for (char *w = strtok(sentence, " "); w != nullptr && count < 24;
	    w = strtok(nullptr, " "))
		sentence_words[count++] = w;
	print_wrapped(sentence_words, count, " ", width);
}
