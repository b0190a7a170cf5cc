#ifndef TALVIK_PLOT_H_
#define TALVIK_PLOT_H_

#include "curve_params.h"
#include "entries.h"

// The width the plot may take: the terminal's when it goes to one, else
// COLUMNS when that holds a number, else 80.
int plot_width();

// The narrowest width a plot of these parameters can be drawn in.
int plot_min_width(const curve_params &p);

// Draws the exact curve, the line of the entries as a reader interpolating
// between them sees it, and the entries themselves, width columns wide
// (at least plot_min_width); fitted names --fit in the header.
void draw_plot(const curve_params &p, const entry_list &t, bool fitted,
    int width);

#endif
