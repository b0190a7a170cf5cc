#ifndef TALVIK_TESTS_FRONT_END_MODEL_H_
#define TALVIK_TESTS_FRONT_END_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "curve_params.h"
#include "line.h"
#include "measure.h"

// A scanning front end's reading of a gamma-table line, written the plain
// way it is done there: strtol for every number, the running sum of a
// chord in the machine's doubles, a whole table in memory. It shares no
// code with the tool's reader, and is meant for small maxin only (the
// table costs 8 bytes an index). The line must hold no NUL byte: neither
// an argument nor standard input can hand one over.

struct model_reading {
	bool refused;
	line_fault fault;       // none where the line is read
	int64_t at;             // where it is refused
	int64_t number;         // the index, where it lies outside 0..maxin
	std::vector<int64_t> table;  // maxin + 1 values, where it is read
};

// Without its table, the reading alone, for any maxin.
model_reading model_read_line(const std::string &line, int32_t maxin,
    bool with_table = true);

// The measure of a table against the rounded curve, index by index: every
// field of table_measure as measure.h defines it. Where nothing is
// measured, only measured and indices are set.
table_measure model_measure(const curve_params &p,
    const std::vector<int64_t> &table);

#endif
