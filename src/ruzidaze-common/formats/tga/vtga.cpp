/*
 * Decodes an uncompressed TGA held in memory into 32-bit pixels whose channel positions the caller
 * picks. The header is checked first, then the file's length against the size it promises, and
 * after that the pixels are allocated and filled in one pass.
 */
#include "ruzidaze-common/formats/tga/vtga.h"

#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <cstdio>

namespace {

// Offsets in the header.
constexpr size_t ID_LENGTH = 0;
constexpr size_t IMAGE_TYPE = 2;
constexpr size_t WIDTH = 12;
constexpr size_t HEIGHT = 14;
constexpr size_t BITS_PER_PIXEL = 16;
constexpr size_t HEADER_SIZE = 18;

constexpr uint8_t UNCOMPRESSED_TRUE_COLOR = 2;

// Always false, so that a failed check can print and return in one statement.
bool report(const char *message)
{
    std::fputs(message, stderr);
    return false;
}

} // namespace

bool vtga_image_load_shift(std::span<const uint8_t> file, texture_image &image,
                           unsigned alpha_shift, unsigned red_shift, unsigned green_shift,
                           unsigned blue_shift)
{
    // Cleared before the first check, and given its dimensions after the last, so that no early
    // return leaves a size behind.
    image = {};
    if (file.size() < HEADER_SIZE || file[IMAGE_TYPE] != UNCOMPRESSED_TRUE_COLOR)
        return report("TGA image is not uncompressed RGB.\n");

    const unsigned width = load_le16(&file[WIDTH]);
    const unsigned height = load_le16(&file[HEIGHT]);
    const unsigned bits = file[BITS_PER_PIXEL];
    std::fprintf(stderr, "Loaded TGA: (%ux%u @ %u bpp)\n", width, height, bits);
    if (bits != 24 && bits != 32)
        return report("Bit depth of TGA image is wrong. Only 32-bit and 24-bit supported.\n");

    // An identification field of up to 255 bytes may sit between the header and the pixels.
    const size_t start = HEADER_SIZE + file[ID_LENGTH];
    const size_t pixel_size = bits / 8;
    const uint64_t count = uint64_t(width) * height;
    // The product is 64-bit, so 16-bit dimensions cannot overflow it. A 2x2 image at 24 bits
    // without an identification field needs 18 + 4 * 3 = 30 bytes; extra bytes at the end are
    // accepted.
    if (start + count * pixel_size > file.size())
        return false;
    if (!try_resize(image.pixels, count))
        return report("Failed to allocate TGA pixels.\n");

    image.width = width;
    image.height = height;
    const uint8_t *bgra = file.data() + start;
    for (uint32_t &pixel : image.pixels) {
        // A 24-bit pixel has no fourth byte to read and counts as opaque.
        const uint32_t alpha = bits == 32 ? bgra[3] : 0xFF;
        // The file stores blue first. Shifts of 24, 16, 8 and 0 turn the bytes 33 22 11 80 into
        // 0x80112233.
        pixel = alpha << alpha_shift | uint32_t(bgra[2]) << red_shift |
                uint32_t(bgra[1]) << green_shift | uint32_t(bgra[0]) << blue_shift;
        bgra += pixel_size;
    }
    return true;
}
