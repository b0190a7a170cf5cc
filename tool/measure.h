#ifndef TALVIK_MEASURE_H_
#define TALVIK_MEASURE_H_

#include <stdint.h>

#include "curve_params.h"
#include "front_table.h"

// How far a front end's table lies from the rounded curve (levels.h: the
// curve at each index rounded to the nearest level, a tie up, as --fit
// rounds it), in whole levels, exact at every index 0..maxin.
struct table_measure {
	bool measured;       // false where the curve may take more than
	                     // fit_max_levels levels: nothing is measured
	int64_t indices;     // maxin + 1
	int64_t differing;   // indices where the table is not the level
	int64_t largest;     // the largest difference, in levels
	int64_t at;          // the first index where it is found (0 where
	                     // nothing differs)
};

table_measure measure_table(const curve_params &p, const front_table &t);

#endif
