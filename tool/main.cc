#include "talvik.h"

int
main(int argc, char *argv[])
{
	const char *prog = invocation_name(argc, argv);
	curve_params p = read_params(argc, argv);

	check_params(prog, p);
	write_gamma_table(p);
	finish(prog, 0);
}
