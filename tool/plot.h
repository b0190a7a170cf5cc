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

// Draws the exact curve, the front end's table of the entries and the
// entries themselves, width columns wide (at least plot_min_width) and
// rows lines high, the whole plot included, the curve taking at most 100
// of them (rows 0: 20); fitted names --fit in the header; then says how far
// the table lies from the curve at worst. Returns 0, or, drawing nothing,
// the rows the plot needs where rows is fewer.
int draw_plot(const curve_params &p, const entry_list &t, bool fitted,
    int width, int rows);

#endif
