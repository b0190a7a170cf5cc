#ifndef TALVIK_CURVE_PARAMS_H_
#define TALVIK_CURVE_PARAMS_H_

#include <stdint.h>

// The curve: 0 up to shadow, maxout * ((i - shadow) / (highlight -
// shadow))^(1/gamma) up to highlight, maxout from there to maxin.
struct curve_params {
	double gamma;
	int32_t shadow;
	int32_t highlight;
	int32_t maxin;
	int32_t maxout;
};

#endif
