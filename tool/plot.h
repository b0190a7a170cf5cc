#ifndef TALVIK_PLOT_H_
#define TALVIK_PLOT_H_

#include "curve_params.h"
#include "entries.h"

// The width the plot may take: the terminal's when it goes to one, else
// COLUMNS when that holds a number, else 80.
int plot_width();

// The narrowest width a plot of these parameters can be drawn in.
int plot_min_width(const curve_params &p);

// The height the plot may take: the terminal's when it goes to one, else
// LINES when that holds a number, else 0 for none known.
int plot_rows();

// The rows of the grid in a plot of rows lines, the whole plot included;
// 20 where rows is 0, at most 100; where rows is too few, minus the rows
// the plot needs.
int plot_grid_rows(const curve_params &p, const entry_list &t, bool fitted,
    int width, int rows);

// Draws the exact curve, the front end's table of the entries and the
// entries themselves, width columns wide (at least plot_min_width) with a
// grid of grid_rows rows; fitted names --fit in the header; then says how
// far the table lies from the curve at worst.
void draw_plot(const curve_params &p, const entry_list &t, bool fitted,
    int width, int grid_rows);

#endif
