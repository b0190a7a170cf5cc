#ifndef TALVIK_PLOT_H_
#define TALVIK_PLOT_H_

#include "curve_params.h"
#include "gamma_table.h"

// Draws the exact curve, the line of the given entries as a reader
// interpolating between them sees it, and the entries themselves, as wide
// as the terminal or COLUMNS allows; too narrow a width is reported and
// ends the process.
void write_table_plot(const char *prog, const curve_params &p,
    const table_entry *entry, int count, bool fitted);

// Draws the sampled table of checked parameters.
void write_gamma_plot(const char *prog, const curve_params &p);

#endif
