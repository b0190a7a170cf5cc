/*
 * The least a program can cost for talvik's job: a dynamically linked C
 * program that converts its argument, calls pow once and writes the line
 * of "talvik 2.2".
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static const char line[] =
    "[0]0-[64]20-[96]24-[144]29-[216]35-[325]42-[487]51-[731]62-[1097]74-[1646]89-[2469]107-[3704]129-[5557]155-[8335]187-[12503]225-[16383]255-[16383]255";

int
main(int argc, char *argv[])
{
	volatile double sink;

	sink = pow(0.5, 1.0 / strtod(argc > 1 ? argv[1] : "1", NULL));
	(void)sink;
	fwrite(line, 1, sizeof line - 1, stdout);
	return 0;
}
