#ifndef TALVIK_GAMMA_TABLE_H_
#define TALVIK_GAMMA_TABLE_H_

#include "curve_params.h"
#include "entries.h"

// The sampled table: (0, 0), (shadow, 0), samples of the rising piece at
// geometrically growing positions, (highlight, maxout), (maxin, maxout).

// The first sample lies (highlight - shadow) / first_step_divisor above
// shadow, and each later position is position_growth times the one before.
// The divisor stays 255 whatever maxout is: it is part of the rule.
constexpr int first_step_divisor = 255;
constexpr double position_growth = 1.5;

// (0, 0), (shadow, 0), (highlight, maxout) and (maxin, maxout).
constexpr int gamma_fixed_entries = 4;

// The most samples taken below highlight. With shadow >= 0 the first
// position lies at or above highlight / first_step_divisor, and sampling
// stops once a position reaches highlight; the factors 1 - 1e-6 cover the
// rounding of each position to single precision (2^-24) many times over.
constexpr int
max_gamma_samples()
{
	int n = 0;
	for (double at = (1 - 1e-6) / first_step_divisor; at < 1;
	    at *= position_growth * (1 - 1e-6))
		n++;
	return n;
}

static_assert((max_gamma_samples() + gamma_fixed_entries) * entry_max_chars <=
    max_line_length, "a sampled line may outgrow the line");

// Fills t with the sampled table of checked parameters.
void sample_gamma_table(const curve_params &p, entry_list *t);

#endif
