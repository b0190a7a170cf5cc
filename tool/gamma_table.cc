#include <assert.h>
#include <math.h>
#include <stdint.h>

#include "extended.h"
#include "gamma_table.h"

static void
add_entry(entry_list *t, int32_t index, int32_t value)
{
	assert(t->count < entry_list_capacity);
	t->entry[t->count++] = {index, value};
}

void
sample_gamma_table(const curve_params &p, entry_list *t)
{
	const int32_t range = p.highlight - p.shadow;
	// Quotient and sum in extended precision; only the carried position
	// is single.
	float position =
	    (float)((extended)p.shadow + (extended)range /
	    (extended)first_step_divisor);
	// 1.5 times a single-precision value is exact in double; rounding it
	// to single would push some indices up by one.
	double working = position;

	t->count = 0;
	add_entry(t, 0, 0);
	if (p.shadow > 0)
		add_entry(t, p.shadow, 0);

	if (working < p.highlight) {
		const double exponent =
		    (double)((extended)1 / (extended)p.gamma);
		const double scale = p.maxout;
		assert(range > 0 && p.shadow >= 0 && p.gamma > 0);
		// From 2^24 up, single precision does not hold every integer
		// and the loop compares against the rounded highlight.
		const double highlight_single = (float)p.highlight;

		do {
			int32_t index = (int32_t)working;

			// Only from 2^24 up can the rounded positions stray
			// outside [shadow, highlight]; keep the ratio in [0, 1].
			if (index < p.shadow)
				index = p.shadow;
			if (index > p.highlight)
				index = p.highlight;
			position = (float)working;
			const double ratio = (double)((extended)(index - p.shadow) /
			    (extended)range);
			// The product is truncated unrounded: rounding it to double
			// first would lift values that lie just below an integer.
			const int32_t value = (int32_t)((extended)pow(ratio,
			    exponent) * (extended)scale);
			add_entry(t, index, value);
			working = (double)position * position_growth;
		} while (working < highlight_single);
	}

	// The point where the curve reaches its top is always written, so that
	// the front end's table reaches the top where the curve does. Callers
	// rely on the closing entry even where it repeats the one before.
	add_entry(t, p.highlight, p.maxout);
	add_entry(t, p.maxin, p.maxout);
}
