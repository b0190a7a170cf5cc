#include "finish.h"
#include "fit.h"
#include "plot.h"
#include "talvik.h"

int
main(int argc, char *argv[])
{
	const char *prog = invocation_name(argc, argv);
	output_options out;
	curve_params p = read_params(argc, argv, &out);

	check_params(prog, p);
	if (out.fit)
		write_fitted_table(prog, p, out.plot);
	else if (out.plot)
		write_gamma_plot(prog, p);
	else
		write_gamma_table(p);
	// Returning rather than calling exit spares the start-up the binding
	// of one more library function.
	return flush_output(prog, 0);
}
