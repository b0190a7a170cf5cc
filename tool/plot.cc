#include <cmath>
#include <cstdio>
#include <cstring>

#include "gamma_table.h"
#include "plot.h"

// A terminal plot of the curve and of the line that stands for it: what a
// reader interpolating between the entries will draw, against the curve
// itself.

enum { plot_rows = 20, plot_width = 80 };

struct frame {
	double maxin;
	double maxout;
	int columns;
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

struct line {
	const table_entry *entry;
	int count;
};

// The line as a front end reads it: straight between consecutive entries.
static double
line_value(const line &t, double x)
{
	int i = 0;

	while (i + 1 < t.count && t.entry[i + 1].index <= x)
		i++;
	if (i + 1 == t.count)
		return t.entry[i].value;
	const table_entry &a = t.entry[i], &b = t.entry[i + 1];
	return a.value + (x - a.index) / ((double)b.index - a.index) *
	    ((double)b.value - a.value);
}

static int
column_of(const frame &f, double x)
{
	return (int)lround(x / f.maxin * (f.columns - 1));
}

static int
row_of(const frame &f, double v)
{
	return f.maxout > 0 ? (int)lround(v / f.maxout * (plot_rows - 1)) : 0;
}

// Both curves rise monotonically, so a column spans the rows between their
// values at its two edges: steep parts come out as vertical strokes.
template <typename Curve>
static void
stroke(char grid[][plot_width], const frame &f, char mark, Curve value)
{
	const double step = f.maxin / (f.columns - 1);

	for (int c = 0; c < f.columns; c++) {
		const double x0 = fmax(0, (c - 0.5) * step);
		const double x1 = fmin(f.maxin, (c + 0.5) * step);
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

void
write_table_plot(const curve_params &p, const table_entry *entry, int count,
    bool fitted)
{
	const line t = {entry, count};
	char grid[plot_rows][plot_width];
	char top[16], number[16];

	const int label_width = snprintf(top, sizeof top, "%d", p.maxout);
	const frame f = {(double)p.maxin, (double)p.maxout,
	    plot_width - label_width - 2};

	memset(grid, ' ', sizeof grid);
	stroke(grid, f, '.', [&](double x) { return exact_value(p, x); });
	stroke(grid, f, '#', [&](double x) { return line_value(t, x); });
	for (int i = 0; i < t.count; i++)
		grid[row_of(f, t.entry[i].value)]
		    [column_of(f, t.entry[i].index)] = 'o';

	printf("talvik %s%g %d %d %d %d\n", fitted ? "--fit " : "", p.gamma, p.shadow, p.highlight,
	    p.maxin, p.maxout);
	printf("%*s\n", label_width + 6, "output");
	for (int r = plot_rows - 1; r >= 0; r--) {
		int end = f.columns;
		while (end > 0 && grid[r][end - 1] == ' ')
			end--;
		const char *label = r == plot_rows - 1 ? top : r == 0 ? "0" : "";
		printf("%*s |%.*s\n", label_width, label, end, grid[r]);
	}

	char axis[plot_width], labels[plot_width];
	memset(axis, '-', (size_t)f.columns);
	memset(labels, ' ', (size_t)f.columns);
	const int marks[] = {0, p.maxin, p.highlight, p.shadow};
	for (int m : marks) {
		axis[column_of(f, m)] = '+';
		snprintf(number, sizeof number, "%d", m);
		place(labels, f.columns, column_of(f, m), number);
	}
	int end = f.columns;
	while (labels[end - 1] == ' ')
		end--;
	printf("%*s +%.*s\n", label_width, "", f.columns, axis);
	printf("%*s  %.*s\n", label_width, "", end, labels);
	printf("%*s\n", label_width + 2 + f.columns, "input index");
	printf("o entry of the line  # the line, straight between entries  "
	    ". exact curve\n");
}

void
write_gamma_plot(const curve_params &p)
{
	gamma_table t;

	sample_gamma_table(p, &t);
	write_table_plot(p, t.entry, t.count, false);
}
