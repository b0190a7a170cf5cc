#ifndef TALVIK_TESTS_DRAWS_H_
#define TALVIK_TESTS_DRAWS_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "curve_params.h"

// The seed of a randomised test: TALVIK_SEED when set, else a fixed one,
// so that every run repeats unless asked otherwise.
uint64_t test_seed();

// "seed S, draw N: talvik OPTIONS GAMMA SHADOW HIGHLIGHT MAXIN MAXOUT", to
// repeat a failing draw.
std::string describe_draw(uint64_t seed, int draw, const curve_params &p,
    const char *options = "");

// The five numbers as arguments, gamma to 17 significant digits.
std::vector<std::string> args_of(const curve_params &p);

// Admitted parameter sets below 2^24, weighted toward the places where a
// rounding decides an index or a value: short ranges, ranges that are
// multiples of 255, maxout equal to the range or at a power-of-two edge,
// gamma at its bounds and as decimals of up to 17 digits, and positions
// that land exactly on highlight.
curve_params draw_below_2_24(std::mt19937_64 &rng);

// Admitted parameter sets up to 2147483647, weighted toward 2^24, the top
// of the range, ranges of 1 to 3, maxout 0 and 2^31 - 1 and every gamma
// edge.
curve_params draw_full_range(std::mt19937_64 &rng);

// Admitted parameter sets from 2^24 up whose first position, shadow +
// range / 255 rounded to single precision, lies on highlight or past it:
// highlight often a single-precision value, ranges of about one unit in
// its last place; or whose next position lies past highlight but below it
// rounded to single.
curve_params draw_first_at_highlight(std::mt19937_64 &rng);

// Every admitted parameter set up to 2147483647: draw_below_2_24,
// draw_full_range and draw_first_at_highlight in turn, by draw number.
curve_params draw_any(std::mt19937_64 &rng, int draw);

// Admitted parameter sets for --fit, weighted toward the hard places: gamma
// at 0.1, 1 and 5, ranges of 1 and 2, shadow close to highlight, highlight
// just below maxin, maxout 0, 1, 65535 and 2^31 - 1. The range stays at or
// below max_range.
curve_params draw_for_fit(std::mt19937_64 &rng, int32_t max_range);

#endif
