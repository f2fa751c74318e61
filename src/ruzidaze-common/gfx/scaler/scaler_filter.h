// The scaler's tables of taps.
#pragma once

#include "ruzidaze-common/gfx/scaler/scaler.h"

// Positions in the input are 16.16 fixed point.
constexpr int SCALER_POSITION_BITS = 16;

// How the output pixels of one direction fall on the input.
struct scaler_walk {
    int64_t start; // the centre of the first one
    int64_t step;
};

scaler_walk scaler_make_walk(int in_length, int out_length);

// Fills `horiz` and `vert` for the context's sizes and type.
bool scaler_gen_filter(scaler_ctx &ctx);
