/*
 * Turns 32-bit ARGB or 24-bit BGR pixels into a PNG held in memory and, for the save functions,
 * hands those bytes to file_replace. The public functions wrap their arguments in a source_image,
 * whose source_format knows how to put one pixel into PNG byte order. encode_image then filters
 * the rows into one buffer, deflates that buffer as a whole and frames the result as IHDR, IDAT
 * and IEND chunks. A failure while encoding returns false with the reason in errno.
 */
#include "ruzidaze-common/formats/png/vpng.h"

#include "ruzidaze-common/file/file_archive_zlib.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/formats/png/png_format.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr int DEFLATE_LEVEL = 9;

struct source_format {
    png_ihdr_color_type color_type;
    size_t bpp;
    void (*store_pixel)(uint8_t *target, const uint8_t *source);
};

constexpr source_format FROM_ARGB = {
    PNG_IHDR_COLOR_RGBA, 4, [](uint8_t *target, const uint8_t *source) {
        // Rotating left by 8 moves alpha from the top byte to the bottom, and the big-endian store
        // puts red first on any host: 0x80112233 becomes 0x11223380, stored as 11 22 33 80.
        store_be32(target, std::rotl(load_integer<uint32_t, std::endian::native>(source), 8));
    }};

constexpr source_format FROM_BGR24 = {
    PNG_IHDR_COLOR_RGB, 3,
    [](uint8_t *target, const uint8_t *source) { std::reverse_copy(source, source + 3, target); }};

struct source_image {
    // Held by reference, so the format must outlive the image; the two formats above are constants
    // that do.
    const source_format &format;
    const uint8_t *pixels;
    unsigned width;
    unsigned height;
    // In bytes. It may be negative, in which case `pixels` points at the row that is written
    // first.
    ptrdiff_t pitch;
};

// Returns the sum of the filtered bytes' distances from zero: the lower, the better it deflates.
template <png_line_filter filter>
uint64_t apply_filter(std::span<uint8_t> filtered, const uint8_t *row, const uint8_t *above,
                      size_t bpp)
{
    uint64_t score = 0;
    for (size_t i = 0; i < filtered.size(); i++) {
        // The prediction reads unfiltered bytes, which a decoder will have restored by then. The
        // difference wraps modulo 256 when stored.
        filtered[i] = row[i] - png_predict<filter>(row, above, i, bpp);
        // Read as signed, a byte of 250 counts as 6, because it stands for a small step down.
        score += std::abs(static_cast<int8_t>(filtered[i]));
    }
    return score;
}

// `line` receives the filter's number and the row. A tie goes to the lower number.
void encode_row(std::span<uint8_t> line, const uint8_t *row, const uint8_t *above, size_t bpp)
{
    // The index is also the filter number written to the file, so the order must follow PNG's
    // numbering.
    static constexpr std::array by_filter = {
        apply_filter<PNG_FILTER_NONE>,  apply_filter<PNG_FILTER_SUB>,
        apply_filter<PNG_FILTER_UP>,    apply_filter<PNG_FILTER_AVERAGE>,
        apply_filter<PNG_FILTER_PAETH>,
    };
    std::array<uint64_t, PNG_FILTER_COUNT> scores;
    for (size_t filter = 0; filter < scores.size(); filter++)
        scores[filter] = by_filter[filter](line.subspan(1), row, above, bpp);

    line[0] = std::min_element(scores.begin(), scores.end()) - scores.begin();
    // The trials all wrote to the same buffer, which now holds the Paeth result, so the winner has
    // to run again.
    by_filter[line[0]](line.subspan(1), row, above, bpp);
}

bool encode_rows(const source_image &image, std::vector<uint8_t> &lines)
{
    const size_t bpp = image.format.bpp;
    // Worked out in 64 bits so that a large width cannot wrap. Once the line is known to be at
    // most INT_MAX, its product with the height fits too.
    const uint64_t line_size = 1 + uint64_t(image.width) * bpp;
    std::vector<uint8_t> row;
    std::vector<uint8_t> above;
    if (line_size > INT_MAX || !try_resize(lines, line_size * image.height) ||
        !try_resize(row, line_size - 1) || !try_resize(above, line_size - 1))
        return false;

    for (size_t y = 0; y < image.height; y++) {
        // The cast keeps the multiplication signed, which a negative pitch needs.
        const uint8_t *source = image.pixels + ptrdiff_t(y) * image.pitch;
        for (size_t offset = 0; offset < row.size(); offset += bpp)
            image.format.store_pixel(&row[offset], source + offset);
        encode_row(std::span(lines).subspan(y * line_size, line_size), row.data(), above.data(),
                   bpp);
        // The unfiltered row becomes the one above the next. The older buffer is overwritten in
        // full on the next turn.
        row.swap(above);
    }
    return true;
}

// Writes the data length, the type, the data and a CRC. `data` must not lie inside `file`, since
// the resize may move its storage.
void append_chunk(std::vector<uint8_t> &file, const char *type, std::span<const uint8_t> data)
{
    file.resize(file.size() + PNG_CHUNK_OVERHEAD + data.size());
    const std::span<uint8_t> chunk = std::span(file).last(PNG_CHUNK_OVERHEAD + data.size());
    store_be32(chunk.data(), data.size());
    std::memcpy(&chunk[PNG_CHUNK_TYPE_OFFSET], type, PNG_CHUNK_TYPE_SIZE);
    std::copy(data.begin(), data.end(), &chunk[PNG_CHUNK_DATA_OFFSET]);

    // The CRC covers the type and the data but not the length in front of them.
    const auto checked = chunk.subspan(PNG_CHUNK_TYPE_OFFSET, PNG_CHUNK_TYPE_SIZE + data.size());
    store_be32(&chunk[PNG_CHUNK_DATA_OFFSET + data.size()],
               file_archive_get_default_file_backend().stream_crc_calculate(0, checked));
}

std::array<uint8_t, PNG_IHDR_SIZE> make_ihdr(const source_image &image)
{
    constexpr uint8_t depth = 8;
    // The bytes left at zero select deflate, the standard set of row filters and no interlacing.
    std::array<uint8_t, PNG_IHDR_SIZE> header = {};
    store_be32(&header[0], image.width);
    store_be32(&header[4], image.height);
    header[8] = depth;
    header[9] = image.format.color_type;
    return header;
}

// Always false, so that a caller can return it. The caller names the file and says why.
bool fail(int error)
{
    errno = error;
    return false;
}

// `file` keeps its old contents if filtering or deflating fails, and is empty if the final
// reservation fails.
bool encode_image(const source_image &image, std::vector<uint8_t> &file)
{
    if (image.width == 0 || image.height == 0)
        return fail(EINVAL);

    std::vector<uint8_t> lines;
    if (!encode_rows(image, lines))
        return fail(ENOMEM);
    const auto deflated =
        file_archive_get_default_file_backend().stream_compress_data_to_file(lines, DEFLATE_LEVEL);
    if (!deflated)
        return fail(ENOMEM);

    file.clear();
    // With room for the signature and all three chunks, the resizes in append_chunk need no
    // further allocation.
    if (!try_reserve(file,
                     png_magic.size() + 3 * PNG_CHUNK_OVERHEAD + PNG_IHDR_SIZE + deflated->size()))
        return fail(ENOMEM);
    file.assign(png_magic.begin(), png_magic.end());
    append_chunk(file, "IHDR", make_ihdr(image));
    append_chunk(file, "IDAT", *deflated);
    append_chunk(file, "IEND", {});
    return true;
}

bool save_image(std::string_view path, const source_image &image)
{
    std::vector<uint8_t> file;
    // The picture is complete in memory before the path is used, so a failed encoding leaves the
    // target alone.
    if (!encode_image(image, file))
        return false;
    return file_replace(path, file);
}

} // namespace

bool vpng_save_image_argb(std::string_view path, const uint32_t *pixels, unsigned width,
                          unsigned height, ptrdiff_t pitch)
{
    // The pitch counts bytes, so rows must be stepped over through a byte pointer.
    const auto *bytes = reinterpret_cast<const uint8_t *>(pixels);
    return save_image(path, {FROM_ARGB, bytes, width, height, pitch});
}

bool vpng_save_image_bgr24(std::string_view path, const uint8_t *pixels, unsigned width,
                           unsigned height, ptrdiff_t pitch)
{
    return save_image(path, {FROM_BGR24, pixels, width, height, pitch});
}

bool vpng_encode_image_bgr24(const uint8_t *pixels, unsigned width, unsigned height,
                             ptrdiff_t pitch, std::vector<uint8_t> &file)
{
    return encode_image({FROM_BGR24, pixels, width, height, pitch}, file);
}
