#ifndef TALVIK_PLOT_H_
#define TALVIK_PLOT_H_

#include "curve_params.h"
#include "front_table.h"
#include "line.h"
#include "measure.h"

// The width the plot may take: the terminal's when it goes to one, else
// COLUMNS when that holds a number, else 80.
int plot_width();

// The narrowest width a plot of these parameters can be drawn in.
int plot_min_width(const curve_params &p);

// The height the plot may take: the terminal's when it goes to one, else
// LINES when that holds a number, else 0 for none known.
int plot_rows();

// Draws the exact curve, the front end's table t of the line and the
// line's entries, width columns wide (at least plot_min_width) and rows
// lines high, the whole plot included, the curve taking at most 100 of
// them (rows 0: 20); values beyond 0..maxout on the frame's edge, marked;
// option ("--fit ", "--check " or "") in the header; then the table's
// measure m in words. Returns 0, or, drawing nothing, the rows the plot
// needs where rows is fewer.
int draw_plot(const curve_params &p, const line_entries &line,
    const front_table &t, const table_measure &m, const char *option,
    int width, int rows);

#endif
