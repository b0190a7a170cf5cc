#include <string>

#include <gtest/gtest.h>

#include "draws.h"
#include "gamma_table.h"
#include "reference_model.h"
#include "table_check.h"

namespace {

std::string
tool_line(const curve_params &p)
{
	static entry_list t;
	static char line[entry_list_capacity * entry_max_chars];

	sample_gamma_table(p, &t);
	return std::string(line, format_entries(t, line));
}

// Compares the sampler with the exact model on 200,000 drawn sets.
template <typename Draw>
void
expect_model_lines(Draw draw)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 200000; n++) {
		const curve_params p = draw(rng, n);
		const std::string want = reference_line(p.gamma, p.shadow,
		    p.highlight, p.maxin, p.maxout);
		const std::string got = tool_line(p);
		if (got != want) {
			ADD_FAILURE() << describe_draw(seed, n, p) << "\n  model: "
			    << want << "\n  tool:  " << got;
			return;
		}
	}
}

// Below 2^24 every index and value is fixed by the rounding rules: the
// sampler must agree with the exact model on each line.
TEST(SampleGammaTable, MatchesTheExactModelBelow2To24)
{
	expect_model_lines([](std::mt19937_64 &rng, int) {
		return draw_below_2_24(rng);
	});
}

// Above 2^24 the clamps decide what single precision cannot: the model
// applies them too, so every line up to 2^31 - 1 must agree with it.
TEST(SampleGammaTable, MatchesTheExactModelUpTo2To31)
{
	expect_model_lines([](std::mt19937_64 &rng, int n) {
		return n % 2 ? draw_full_range(rng) : draw_first_at_highlight(rng);
	});
}

TEST(SampleGammaTable, WellFormedUpTo2To31)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 200000; n++) {
		const curve_params p = draw_full_range(rng);
		const std::string line = tool_line(p);
		const std::string fault = table_line_fault(p, line);
		if (!fault.empty()) {
			ADD_FAILURE() << describe_draw(seed, n, p) << ": " << fault
			    << "\n  " << line;
			return;
		}
	}
}

}  // namespace
