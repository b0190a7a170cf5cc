#include <string.h>

#include "args.h"
#include "entries.h"
#include "fit.h"
#include "front_table.h"
#include "gamma_table.h"
#include "line.h"
#include "measure.h"
#include "messages.h"
#include "plot.h"

// Too large for a small stack.
static entry_list entries;
static line_entries line;
static front_table table;
static plot_layout layout;

// The entries, sampled or fitted.
static fault
compute_entries(const curve_params &p, bool fit)
{
	fault f = {};
	if (!fit) {
		sample_gamma_table(p, &entries);
		return f;
	}
	switch (fit_gamma_table(p, &entries)) {
	case fit_outcome::fitted:
		break;
	case fit_outcome::too_many_levels:
		f.kind = fault_kind::fit_too_many_levels;
		f.value = fit_levels(p);
		break;
	case fit_outcome::too_long:
		f.kind = fault_kind::fit_too_long;
		break;
	}
	return f;
}

// The line --check names, read as the front end reads it.
static fault
read_checked_line(const curve_params &p, const char *text)
{
	fault f = {};
	if (fit_levels(p) > fit_max_levels) {
		f.kind = fault_kind::check_too_many_levels;
		f.value = fit_levels(p);
		return f;
	}
	size_t length = strlen(text);
	line_reading r = {line_fault::none, 0, 0};
	if (strcmp(text, "-") == 0)
		r = read_line_input(&text, &length);
	if (r.fault == line_fault::none)
		r = read_line(text, length, p.maxin, &line);
	if (r.fault != line_fault::none) {
		f.kind = fault_kind::line_refused;
		f.reading = r;
		f.text = text;
		f.length = length;
		f.limit = p.maxin;
	}
	return f;
}

// The arguments read and checked, or what ends the run before anything
// is computed.
static fault
take_arguments(const char *prog, int argc, char *argv[], arguments *a)
{
	read_params(argc, argv, a);
	for (int i = 0; i < a->warnings; i++)
		warn_misread(prog, a->warned[i]);
	if (a->f.kind != fault_kind::none || a->help || a->version)
		return a->f;
	const fault f = check_params(a->p);
	if (f.kind != fault_kind::none || a->p.maxout != 0)
		return f;
	// A maximum output of 0 can only give a table of 0: a mistake under
	// --strict, and said otherwise; callers rely on the line.
	if (!a->want.strict) {
		warn_flat_table(prog);
		return f;
	}
	fault flat = {};
	flat.kind = fault_kind::flat_table;
	return flat;
}

// A run: read and check the arguments, compute the entries or read the
// line to check, write the line, the measure or the plot, flush. Parts
// tell what went wrong; only this file chooses the status and hands what
// happened to the messages. main returns rather than calling exit, which
// spares the start-up the binding of one more library function.
int
main(int argc, char *argv[])
{
	const char *prog = invocation_name(argc, argv);
	arguments a;
	fault f = take_arguments(prog, argc, argv, &a);
	const output_options &want = a.want;
	if (f.kind == fault_kind::none && (a.help || a.version)) {
		if (a.help)
			print_help(prog);
		else
			print_version();
		return flush_output(prog, 0);
	}

	if (f.kind == fault_kind::none && want.check != nullptr) {
		f = read_checked_line(a.p, want.check);
	} else if (f.kind == fault_kind::none) {
		f = compute_entries(a.p, want.fit);
		if (f.kind == fault_kind::none && !want.plot) {
			write_table_line(entries);
			return flush_output(prog, 0);
		}
		entries_as_line(entries, &line);
	}
	if (f.kind != fault_kind::none) {
		report_fault(prog, want.strict, f);
		return flush_output(prog, -1);
	}

	table_of_line(line, a.p.maxin, &table);
	const table_measure m = measure_table(a.p, table);
	// --check says whether the table is the rounded curve; a plot of the
	// tool's own line has nothing to say by its status.
	const int status = want.check == nullptr || m.differing == 0 ? 0 : 1;
	if (!want.plot) {
		print_measure(m);
		return flush_output(prog, status);
	}
	const char *option = want.fit ? "--fit " : want.check ? "--check " : "";
	f = lay_out_plot(a.p, table, m, option, plot_width(), plot_rows(),
	    &layout);
	if (f.kind != fault_kind::none) {
		report_fault(prog, want.strict, f);
		return flush_output(prog, -1);
	}
	draw_plot(layout, a.p, line);
	return flush_output(prog, status);
}
