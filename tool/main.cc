#include <stdio.h>

#include "args.h"
#include "entries.h"
#include "fit.h"
#include "gamma_table.h"
#include "output.h"
#include "plot.h"

// A run: read and check the arguments, compute the entries, write the line
// or draw the plot, flush. Only this file and the argument reading write
// messages or choose the status; main returns rather than calling exit,
// which spares the start-up the binding of one more library function.
int
main(int argc, char *argv[])
{
	const char *prog = invocation_name(argc, argv);
	static entry_list entries;
	curve_params p;
	output_options want;
	int status;
	char line[128];

	if (!read_params(argc, argv, &p, &want, &status))
		return flush_output(prog, status);
	if (!check_params(prog, p, want.strict))
		return flush_output(prog, -1);

	if (!want.fit) {
		sample_gamma_table(p, &entries);
	} else {
		switch (fit_gamma_table(p, &entries)) {
		case fit_outcome::fitted:
			break;
		case fit_outcome::too_many_levels:
			snprintf(line, sizeof line, " error: --fit follows at most "
			    "%lld levels, not %lld; lower maxout or highlight-shadow",
			    (long long)fit_max_levels, (long long)fit_levels(p));
			report(prog, want.strict, "", line);
			return flush_output(prog, -1);
		case fit_outcome::too_long:
			snprintf(line, sizeof line, " error: --fit needs a line "
			    "longer than %d bytes; lower maxout or highlight-shadow",
			    max_line_length);
			report(prog, want.strict, "", line);
			return flush_output(prog, -1);
		}
	}

	if (!want.plot) {
		write_table_line(entries);
	} else {
		const int width = plot_width();
		if (width < plot_min_width(p)) {
			snprintf(line, sizeof line, " error: --plot needs %d columns,"
			    " not %d", plot_min_width(p), width);
			report(prog, want.strict, "", line);
			return flush_output(prog, -1);
		}
		const int rows = plot_rows();
		const int needed = draw_plot(p, entries, want.fit, width, rows);
		if (needed > 0) {
			snprintf(line, sizeof line, " error: --plot needs %d rows, "
			    "not %d", needed, rows);
			report(prog, want.strict, "", line);
			return flush_output(prog, -1);
		}
	}
	return flush_output(prog, 0);
}
