#include <gtest/gtest.h>

#include "args.h"

namespace {

// Linux no longer lets a program exec another with an empty argument
// vector, so this runs in-process: a vector without even a name takes
// every default.
TEST(ReadParams, EmptyArgumentVectorTakesEveryDefault)
{
	char *argv[] = {nullptr};
	arguments a;
	read_params(0, argv, &a);
	EXPECT_EQ(a.f.kind, fault_kind::none);
	const curve_params &p = a.p;
	const output_options &form = a.want;

	EXPECT_EQ(p.gamma, 1.0);
	EXPECT_EQ(p.shadow, 0);
	EXPECT_EQ(p.highlight, 16383);
	EXPECT_EQ(p.maxin, 16383);
	EXPECT_EQ(p.maxout, 255);
	EXPECT_FALSE(form.plot || form.fit || form.strict);
	EXPECT_STREQ(invocation_name(0, argv), "talvik");
}

// A recent Linux gives "" as the name of an empty argument vector; the
// messages say talvik then.
TEST(ReadParams, EmptyNameIsTalvik)
{
	char empty[] = "";
	char prog[] = "prog";
	char *argv[] = {empty, nullptr};
	EXPECT_STREQ(invocation_name(1, argv), "talvik");
	argv[0] = prog;
	EXPECT_STREQ(invocation_name(1, argv), "prog");
}

}  // namespace
