/*
 * Builds the whole BMP in memory, a header and then the padded rows, and hands it to file_replace
 * in one piece. The buffer gets its final size first, because the header takes its size fields
 * from the buffer's length.
 */
#include "ruzidaze-common/formats/bmp/vbmp.h"

#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/gfx/scaler/pixconv.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/record_io.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// 'B' is the low byte, which comes first in BMP's little-endian layout.
constexpr uint16_t MAGIC = 'B' | 'M' << 8;
// The 14-byte file header and the info header of 40.
constexpr uint32_t HEADER_SIZE = 54;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint16_t PLANES = 1;
constexpr uint16_t BITS_PER_PIXEL = 24;
constexpr uint32_t BYTES_PER_PIXEL = BITS_PER_PIXEL / 8;
constexpr uint32_t NO_COMPRESSION = 0;
constexpr uint32_t PIXELS_PER_METRE = 2835; // 72 per inch
constexpr uint32_t ROW_ALIGNMENT = 4;

void write_header(std::span<uint8_t> file, unsigned width, unsigned height)
{
    const size_t file_size = file.size();
    const size_t image_size = file_size - HEADER_SIZE;

    record_writer io(file);
    io.u16(MAGIC);
    io.u32(file_size);
    io.padding(sizeof(uint32_t));
    io.u32(HEADER_SIZE);
    io.u32(INFO_HEADER_SIZE);
    io.u32(width);
    io.u32(height);
    io.u16(PLANES);
    io.u16(BITS_PER_PIXEL);
    io.u32(NO_COMPRESSION);
    io.u32(image_size);
    io.u32(PIXELS_PER_METRE);
    io.u32(PIXELS_PER_METRE);
    io.pad_to(HEADER_SIZE); // no palette
}

void convert_row(uint8_t *target, const uint8_t *row, unsigned width, vbmp_source source)
{
    switch (source) {
    case vbmp_source::rgb565:
        return conv_rgb565_bgr24(target, row, width, 1, 0, 0);
    case vbmp_source::xrgb8888:
        return conv_argb8888_bgr24(target, row, width, 1, 0, 0);
    case vbmp_source::bgr24:
        std::copy_n(row, width * BYTES_PER_PIXEL, target);
    }
}

} // namespace

bool vbmp_save_image(std::string_view path, const void *pixels, unsigned width, unsigned height,
                     int pitch, vbmp_source source)
{
    // Rounds a row up to whole groups of 4 bytes: 5 pixels are 15 bytes, and (15 + 3) / 4 * 4 =
    // 16.
    const uint64_t row_size =
        (uint64_t(width) * BYTES_PER_PIXEL + ROW_ALIGNMENT - 1) / ROW_ALIGNMENT * ROW_ALIGNMENT;
    std::vector<uint8_t> file;
    // The row is checked alone first, so that its product with a 32-bit height cannot overflow 64
    // bits.
    if (row_size > INT_MAX || row_size * height > INT_MAX ||
        !try_resize(file, HEADER_SIZE + row_size * height))
        return false;

    write_header(file, width, height);
    for (size_t y = 0; y < height; y++) {
        // The signed row number lets a negative pitch step backwards from `pixels`.
        convert_row(file.data() + HEADER_SIZE + y * row_size,
                    static_cast<const uint8_t *>(pixels) + ptrdiff_t(y) * pitch, width, source);
    }
    return file_replace(path, file);
}
