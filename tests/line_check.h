#ifndef TALVIK_TESTS_LINE_CHECK_H_
#define TALVIK_TESTS_LINE_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "curve_params.h"
#include "front_end_model.h"
#include "front_table.h"
#include "line.h"
#include "measure.h"

// The line with its control bytes, backslashes and bytes above 0x7e
// written as \xNN, for a message.
std::string shown(const std::string &line);

// read_line on exactly the line's bytes, with no NUL after them: a read
// past the end is the sanitizer's to catch.
line_reading read_exactly(const std::string &line, int32_t maxin,
    line_entries *out);

// Whether the tool reads or refuses as the model does, refusing with the
// same fault at the same byte (and the same index, where it lies outside
// 0..maxin); empty where it does.
std::string reading_disagreement(const line_reading &got,
    const model_reading &want);

// What the tool makes of the line for p (read_line with p.maxin, then
// table_of_line, front_value_at at every index and measure_table) that the
// front end's model does not; an empty text where they agree. For small
// maxin: both tables are held whole.
std::string line_disagreement(const std::string &line, const curve_params &p);

// The table's value at one index, read by the tool's piece reader.
int64_t front_value_at(const front_table &t, int64_t index);

// What is wrong with the tool's table against the values the model gives
// it, index by index, and with its pieces' order and ends; empty where
// nothing is.
std::string table_disagreement(const front_table &t,
    const std::vector<int64_t> &want);

// Where the tool's measure differs from the model's; only measured and
// indices count where nothing is measured.
std::string measure_disagreement(const table_measure &got,
    const table_measure &want);

#endif
