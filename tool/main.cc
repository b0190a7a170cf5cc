#include "talvik.h"

int
main(int argc, char *argv[])
{
	const char *prog = invocation_name(argc, argv);
	output_form form;
	curve_params p = read_params(argc, argv, &form);

	check_params(prog, p);
	if (form == form_plot)
		write_gamma_plot(p);
	else
		write_gamma_table(p);
	finish(prog, 0);
}
