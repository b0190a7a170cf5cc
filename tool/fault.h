#ifndef TALVIK_FAULT_H_
#define TALVIK_FAULT_H_

#include <stddef.h>
#include <stdint.h>

#include "line.h"

// What ends a run before its product, as the part that finds it tells it;
// messages.cc words it.

enum class fault_kind {
	none,
	usage,            // no numbers, or more than five
	unknown_option,   // text: the first unknown option
	needs_value,      // text: the option without its number or line
	given_twice,      // name: maxin, maxout or --check
	check_with_fit,
	// Under --strict, the number name's text:
	not_a_number,
	out_of_range,
	flat_table,       // maxout 0: a table of 0 at every index
	// The checks, in their order:
	below_zero,       // name, value
	shadow_not_below_highlight,  // value: shadow, limit: highlight
	highlight_above_maxin,       // value: highlight, limit: maxin
	gamma_outside,    // gamma
	// After the checks:
	fit_too_many_levels,    // value: the levels' bound
	fit_too_long,
	check_too_many_levels,  // value: the levels' bound
	line_refused,     // reading, text and length: the line; limit: maxin
	plot_too_narrow,  // value: the columns needed, limit: those there are
	plot_too_low,     // value: the rows needed, limit: those there are
};

struct fault {
	fault_kind kind;
	const char *name;
	const char *text;
	size_t length;
	int64_t value;
	int64_t limit;
	double gamma;
	line_reading reading;
};

// A number read as far as it goes, where its text is not a number as a
// whole: read leniently, and said on standard error.
struct misread {
	const char *name;  // "gamma", "shadow", ...
	const char *text;
	bool is_gamma;
	double gamma;      // the value read, for gamma
	int32_t value;     // for the others
};

#endif
