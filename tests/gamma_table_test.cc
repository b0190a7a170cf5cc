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
	gamma_table t;
	char line[gamma_line_capacity];

	sample_gamma_table(p, &t);
	return std::string(line, format_entries(t.entry, t.count, line));
}

// Below 2^24 every index and value is fixed by the rounding rules: the
// sampler must agree with the exact model on each line.
TEST(SampleGammaTable, MatchesTheExactModelBelow2To24)
{
	const uint64_t seed = test_seed();
	std::mt19937_64 rng(seed);

	for (int n = 0; n < 200000; n++) {
		const curve_params p = draw_below_2_24(rng);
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
