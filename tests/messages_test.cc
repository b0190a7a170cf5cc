#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "args.h"
#include "entries.h"
#include "gamma_table.h"
#include "messages.h"

namespace {

// Standard output to a full device, buffered as it is asked: with no
// buffer or a line buffer each write fails at once and nothing is left for
// the final flush to fail on, so only the stream's error flag tells.
void
full_device_buffered(int mode)
{
	if (freopen("/dev/full", "w", stdout) == nullptr ||
	    setvbuf(stdout, nullptr, mode, BUFSIZ) != 0)
		abort();
}

const char no_space[] = "^prog error: write failed: No space left on device\n$";

TEST(FlushOutput, NoWriteFailsUnreported)
{
	const curve_params p = {2.2, 0, 16383, 16383, 255};
	char help[] = "--help";
	char prog[] = "prog";
	char *argv[] = {prog, help, nullptr};

	for (int mode : {_IONBF, _IOLBF, _IOFBF}) {
		SCOPED_TRACE(mode == _IONBF ? "unbuffered"
		    : mode == _IOLBF ? "line-buffered" : "fully buffered");
		EXPECT_EXIT({
			static entry_list t;
			full_device_buffered(mode);
			sample_gamma_table(p, &t);
			write_table_line(t);
			exit(flush_output("prog", 0));
		}, testing::ExitedWithCode(255), no_space);
		// --help, its lines ending in line feeds.
		EXPECT_EXIT({
			full_device_buffered(mode);
			arguments a;
			read_params(2, argv, &a);
			if (a.help)
				print_help("prog");
			exit(flush_output("prog", 0));
		}, testing::ExitedWithCode(255), no_space);
	}
}

}  // namespace
