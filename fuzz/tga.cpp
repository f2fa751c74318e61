/*
 * Decodes a TGA and aborts if the pixel count is not width times height.
 */
#include "fuzz.h"
#include "ruzidaze-common/formats/tga/vtga.h"

#include <cstdlib>

void fuzz(fuzz_input input)
{
    texture_image image;
    if (vtga_image_load_shift(input, image, 24, 16, 8, 0) &&
        image.pixels.size() != image.width * image.height)
        std::abort();
}
