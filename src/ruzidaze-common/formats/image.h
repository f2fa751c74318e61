// A decoded picture, and the results of a decoder's steps.
#pragma once

#include <cstdint>
#include <vector>

struct texture_image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels; // width x height words, row after row
};

enum image_process_code {
    IMAGE_PROCESS_ERROR = -2,     // before any row was decoded
    IMAGE_PROCESS_ERROR_END = -1, // while decoding the rows
    IMAGE_PROCESS_NEXT = 0,
    IMAGE_PROCESS_END = 1,
};
