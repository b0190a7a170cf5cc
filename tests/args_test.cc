#include <gtest/gtest.h>

#include "talvik.h"

namespace {

// Linux no longer lets a program exec another with an empty argument
// vector, so this runs in-process: a vector without even a name takes
// every default.
TEST(ReadParams, EmptyArgumentVectorTakesEveryDefault)
{
	char *argv[] = {nullptr};
	output_options form;
	curve_params p = read_params(0, argv, &form);

	EXPECT_EQ(p.gamma, 1.0);
	EXPECT_EQ(p.shadow, 0);
	EXPECT_EQ(p.highlight, 16383);
	EXPECT_EQ(p.maxin, 16383);
	EXPECT_EQ(p.maxout, 255);
	EXPECT_FALSE(form.plot || form.fit);
	EXPECT_STREQ(invocation_name(0, argv), "talvik");
}

}  // namespace
