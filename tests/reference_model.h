#ifndef TALVIK_TESTS_REFERENCE_MODEL_H_
#define TALVIK_TESTS_REFERENCE_MODEL_H_

#include <cstdint>
#include <string>

// The table line computed from the rounding rules alone: exact integer
// arithmetic, with every rounding to a 24-, 53- or 64-bit significand
// written out. Shares no code with the tool; only pow is the same.
std::string reference_line(double gamma, int32_t shadow, int32_t highlight,
    int32_t maxin, int32_t maxout);

#endif
