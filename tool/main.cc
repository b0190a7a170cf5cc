#include <stdio.h>
#include <string.h>

#include "args.h"
#include "entries.h"
#include "fit.h"
#include "front_table.h"
#include "gamma_table.h"
#include "line.h"
#include "measure.h"
#include "output.h"
#include "plot.h"

// Too large for a small stack.
static entry_list entries;
static line_entries line;
static front_table table;

// The entries, sampled or fitted; false where --fit refused, having said
// why.
static bool
compute_entries(const char *prog, const curve_params &p, bool fit,
    bool strict)
{
	char message[128];

	if (!fit) {
		sample_gamma_table(p, &entries);
		return true;
	}
	switch (fit_gamma_table(p, &entries)) {
	case fit_outcome::fitted:
		return true;
	case fit_outcome::too_many_levels:
		snprintf(message, sizeof message, " error: --fit follows at most "
		    "%lld levels, not %lld; lower maxout or highlight-shadow",
		    (long long)fit_max_levels, (long long)fit_levels(p));
		break;
	case fit_outcome::too_long:
		snprintf(message, sizeof message, " error: --fit needs a line "
		    "longer than %d bytes; lower maxout or highlight-shadow",
		    max_line_length);
		break;
	}
	report(prog, strict, "", message);
	return false;
}

// The line --check names, read as the front end reads it; false where it
// is refused, having said why.
static bool
read_checked_line(const char *prog, const curve_params &p,
    const output_options &want)
{
	char message[128];

	if (fit_levels(p) > fit_max_levels) {
		snprintf(message, sizeof message, " error: --check follows at most "
		    "%lld levels, not %lld; lower maxout or highlight-shadow",
		    (long long)fit_max_levels, (long long)fit_levels(p));
		report(prog, want.strict, "", message);
		return false;
	}
	const char *text = want.check;
	size_t length = strlen(text);
	line_reading r = {line_fault::none, 0, 0};
	if (strcmp(text, "-") == 0)
		r = read_line_input(&text, &length);
	if (r.fault == line_fault::none)
		r = read_line(text, length, p.maxin, &line);
	if (r.fault == line_fault::none)
		return true;
	report_refusal(prog, want.strict, text, length, r, p.maxin);
	return false;
}

// A run: read and check the arguments, compute the entries or read the
// line to check, write the line, the measure or the plot, flush. Only
// this file and the argument reading write messages or choose the
// status; main returns rather than calling exit, which spares the
// start-up the binding of one more library function.
int
main(int argc, char *argv[])
{
	const char *prog = invocation_name(argc, argv);
	curve_params p;
	output_options want;
	int status;

	if (!read_params(argc, argv, &p, &want, &status))
		return flush_output(prog, status);
	if (!check_params(prog, p, want.strict))
		return flush_output(prog, -1);

	if (want.check != nullptr) {
		if (!read_checked_line(prog, p, want))
			return flush_output(prog, -1);
	} else {
		if (!compute_entries(prog, p, want.fit, want.strict))
			return flush_output(prog, -1);
		if (!want.plot) {
			write_table_line(entries);
			return flush_output(prog, 0);
		}
		entries_as_line(entries, &line);
	}

	table_of_line(line, p.maxin, &table);
	const table_measure m = measure_table(p, table);
	// --check says whether the table is the rounded curve; a plot of the
	// tool's own line has nothing to say by its status.
	status = want.check == nullptr || m.differing == 0 ? 0 : 1;
	if (!want.plot) {
		char words[measure_words_size];
		describe_measure(m, words, sizeof words);
		// Not puts: one more library function to bind costs every run.
		fputs(words, stdout);
		fputc('\n', stdout);
		return flush_output(prog, status);
	}
	const int width = plot_width();
	if (width < plot_min_width(p)) {
		report_plot_size(prog, want.strict, "columns", plot_min_width(p),
		    width);
		return flush_output(prog, -1);
	}
	const int rows = plot_rows();
	const char *option = want.fit ? "--fit " : want.check ? "--check " : "";
	const int needed = draw_plot(p, line, table, m, option, width, rows);
	if (needed > 0) {
		report_plot_size(prog, want.strict, "rows", needed, rows);
		return flush_output(prog, -1);
	}
	return flush_output(prog, status);
}
