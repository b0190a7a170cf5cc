// Reads any line as --check does and holds the reading, the table and the
// measure to the front end's model (front_end_model): for maxin up to
// 2048 everything, index by index; for maxin from 2^21 up, where no table
// is held, the reading and what the measure must satisfy on its own.
//
// The input's first six bytes choose the curve: bytes 0 and 1 maxin
// (byte 0 at 0xff: a large one, by byte 1), 2 shadow and 3 highlight as
// parts of it, 4 maxout, 5 gamma. The rest, up to a NUL byte, which
// neither an argument nor standard input can carry, is the line.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "front_end_model.h"
#include "front_table.h"
#include "levels.h"
#include "line.h"
#include "line_check.h"
#include "measure.h"

namespace {

const size_t header = 6;

[[noreturn]] void
fault(const curve_params &p, const std::string &line, const std::string &why)
{
	fprintf(stderr, "%.17g %d %d %d %d: \"%s\": %s\n", p.gamma, p.shadow,
	    p.highlight, p.maxin, p.maxout, shown(line).c_str(), why.c_str());
	abort();
}

curve_params
params_of(const uint8_t *d)
{
	static const double gammas[] = {0.1, 0.45, 1, 2.2, 5, 0.999, 1.5};
	static const int32_t maxouts[] = {0, 1, 2, 255, 4095, 65535, 2097151,
	    2097152, INT32_MAX};
	static const int32_t large[] = {(1 << 21) + 3, 1 << 24, INT32_MAX};
	curve_params p;
	p.maxin = d[0] == 0xff ? large[d[1] % 3] :
	    1 + (d[0] | d[1] << 8) % 2048;
	p.shadow = (int32_t)((int64_t)p.maxin * d[2] / 256);
	p.highlight = (int32_t)(p.shadow + 1 +
	    ((int64_t)p.maxin - p.shadow - 1) * d[3] / 255);
	p.maxout = d[4] < 9 ? maxouts[d[4]] : d[4];
	// A large curve of up to 2^21 levels costs a second's measure under
	// the sanitizers: kept below, or past them, where nothing is measured.
	if (d[0] == 0xff && p.maxout > 65535 && p.maxout < (1 << 21))
		p.maxout = 65535;
	p.gamma = gammas[d[5] % 7];
	return p;
}

// What a measure must be, whatever the table: its figures consistent,
// and the largest difference found where it says.
std::string
measure_fault(const curve_params &p, const front_table &t,
    const table_measure &m)
{
	const int64_t levels = std::min<int64_t>(p.maxout,
	    (int64_t)p.highlight - p.shadow) + 1;
	if (m.measured != (levels <= fit_max_levels) ||
	    m.indices != (int64_t)p.maxin + 1)
		return "measured or indices";
	if (!m.measured)
		return "";
	if (m.differing < 0 || m.differing > m.indices || m.largest < 0 ||
	    (m.differing == 0) != (m.largest == 0) || m.at < 0 || m.at > p.maxin ||
	    (m.largest == 0 && m.at != 0))
		return "figures that do not fit together";
	const int64_t d = front_value_at(t, m.at) -
	    level_at(curve_of(p), m.at - p.shadow);
	if ((d < 0 ? -d : d) != m.largest)
		return "the largest difference is not where it is said to be";
	return "";
}

void
check_large(const curve_params &p, const std::string &line)
{
	static line_entries entries;
	static front_table table;
	const line_reading got = read_exactly(line, p.maxin, &entries);
	std::string why = reading_disagreement(got,
	    model_read_line(line, p.maxin, false));
	if (why.empty() && got.fault == line_fault::none) {
		table_of_line(entries, p.maxin, &table);
		why = measure_fault(p, table, measure_table(p, table));
	}
	if (!why.empty())
		fault(p, line, why);
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < header)
		return 0;
	const curve_params p = params_of(data);
	const char *text = (const char *)data + header;
	size_t length = 0;
	while (header + length < size && text[length] != '\0')
		length++;
	const std::string line(text, length);
	if (data[0] == 0xff) {
		check_large(p, line);
		return 0;
	}
	const std::string why = line_disagreement(line, p);
	if (!why.empty())
		fault(p, line, why);
	return 0;
}
