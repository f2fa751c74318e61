/*
 * Decodes a PNG and aborts if the pixel count is not width times height.
 */
#include "fuzz.h"
#include "ruzidaze-common/formats/png/vpng.h"

#include <cstdlib>

void fuzz(fuzz_input input)
{
    texture_image image;
    if (vpng_decode_image_argb(input, image) && image.pixels.size() != image.width * image.height)
        std::abort();
}
