/*
 * Decodes a PNG through the state in vpng_t. The chunks are read first, leaving a checked header,
 * the palette and the joined image data; then each call of the process function does one piece of
 * work, moving from inflating to turning rows into pixels. The header fixes the inflated size, so
 * the buffer for it is allocated once, and `unread` and `above` point into it while rows are
 * decoded. vpng_decode_image_argb runs all of this in one go.
 */
#include "ruzidaze-common/formats/png/vpng.h"

#include "ruzidaze-common/file/file_archive_zlib.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/formats/png/png_rows.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <bit>

namespace {

using bytes = std::span<const uint8_t>;

// Which pixels of the image a pass holds.
struct pass_grid {
    unsigned x;
    unsigned y;
    unsigned stride_x;
    unsigned stride_y;
};

constexpr std::array<pass_grid, 1> WHOLE_IMAGE = {{{0, 0, 1, 1}}};
// The Adam7 passes in the order in which the file stores them. Together they hold each pixel
// exactly once.
constexpr std::array<pass_grid, 7> ADAM7_PASSES = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

// All zero for a pass that holds no pixels.
struct pass_geometry {
    size_t width = 0;
    size_t height = 0;
    size_t pitch = 0; // of a row without its filter byte
};

// At up to 8 bytes for each, any count of bytes made from this many pixels fits 32 bits.
constexpr uint64_t MAX_PIXELS = 1 << 28;

constexpr size_t PALETTE_ENTRY_SIZE = 3;

// A load only moves forward through these, and any end or error leads to `over`.
enum class decode_stage {
    starting,
    inflating,
    rows,
    over,
};

} // namespace

struct vpng_t {
    // Reading the chunks
    bytes buff_data; // what is left of the file
    png_ihdr ihdr;
    png_palette palette = {};
    // The data of all IDAT chunks joined, since they form one zlib stream that may be split
    // anywhere.
    std::vector<uint8_t> idat_buf;
    bool has_ihdr = false;
    bool has_plte = false;
    bool has_idat = false;
    // Set only by an IEND that follows image data.
    bool has_iend = false;

    // Decoding
    decode_stage stage = decode_stage::starting;
    inflate_stream_ptr stream;
    std::vector<uint8_t> inflate_buf;
    std::span<uint8_t> unread;         // inflated, and not yet turned into pixels
    std::span<const pass_grid> passes; // the current one and those after it
    size_t row = 0;                    // of the current pass
    const uint8_t *above = nullptr;    // the row before it, unfiltered
    std::vector<uint8_t> zero_row;     // what lies above the first row of a pass
    std::vector<uint32_t> pixels;
};

namespace {

// ---- Chunks

bool is_depth_among(unsigned depth, unsigned lowest, unsigned highest)
{
    // PNG depths are powers of two, so 3 is refused even though it lies within a range of 1 to 16.
    return std::has_single_bit(depth) && depth >= lowest && depth <= highest;
}

bool check_color_format(const png_ihdr &header)
{
    switch (header.color_type) {
    case PNG_IHDR_COLOR_RGB:
    case PNG_IHDR_COLOR_GRAY_ALPHA:
    case PNG_IHDR_COLOR_RGBA:
        return is_depth_among(header.depth, 8, 16);
    case PNG_IHDR_COLOR_GRAY:
        return is_depth_among(header.depth, 1, 16);
    case PNG_IHDR_COLOR_PLT:
        return is_depth_among(header.depth, 1, 8);
    }
    // Reached when the file's colour type is none of the enumerators, since read_ihdr converts the
    // byte unchecked.
    return false;
}

bool read_ihdr(vpng_t &png, bytes data)
{
    if (png.has_ihdr || data.size() != PNG_IHDR_SIZE)
        return false;

    // Filled in apart from `png`, so that a refused header leaves no trace there.
    const png_ihdr header = {
        .width = load_be32(&data[0]),
        .height = load_be32(&data[4]),
        .depth = data[8],
        .color_type = static_cast<png_ihdr_color_type>(data[9]),
        .compression = data[10],
        .filter = data[11],
        .interlace = data[12],
    };
    if (header.width == 0 || header.height == 0 || header.interlace > 1 ||
        header.compression != 0 || !check_color_format(header))
        return false;

    png.ihdr = header;
    png.has_ihdr = true;
    return true;
}

bool read_plte(vpng_t &png, bytes data)
{
    const size_t count = data.size() / PALETTE_ENTRY_SIZE;
    // A palette comes once, after the header and before the image data, with no more entries than
    // the table has room for.
    if (!png.has_ihdr || png.has_plte || png.has_idat || data.size() % PALETTE_ENTRY_SIZE != 0 ||
        count > png.palette.size())
        return false;

    // A palette has the layout of a row of 8-bit RGB.
    png_row_to_pixels({.depth = 8, .color_type = PNG_IHDR_COLOR_RGB}, {}, data.data(), count,
                      png.palette.data(), 1);
    png.has_plte = true;
    return true;
}

bool read_idat(vpng_t &png, bytes data)
{
    // Indexed pixels need their palette before the data. Requiring the header here also means that
    // `has_idat` implies a header that was accepted.
    if (!png.has_ihdr || png.has_iend ||
        (png.ihdr.color_type == PNG_IHDR_COLOR_PLT && !png.has_plte))
        return false;

    // What is left of the file bounds all the data to come, so one allocation will do.
    if (!png.has_idat && !try_reserve(png.idat_buf, png.buff_data.size()))
        return false;
    png.idat_buf.insert(png.idat_buf.end(), data.begin(), data.end());
    png.has_idat = true;
    return true;
}

// False stops the reading, at IEND as well as at a chunk that was refused. The difference is not
// reported; start_inflating goes by what has been gathered.
bool read_chunk(vpng_t &png, std::string_view type, bytes data)
{
    if (type == "IHDR")
        return read_ihdr(png, data);
    if (type == "PLTE")
        return read_plte(png, data);
    if (type == "IDAT")
        return read_idat(png, data);
    // Chunks of other types are stepped over without a look at their data.
    if (type != "IEND")
        return true;
    png.has_iend = png.has_idat;
    return false;
}

// ---- Decoding

pass_geometry png_pass_geom(const png_ihdr &header, const pass_grid &grid)
{
    // A small image leaves some passes empty: one 4 pixels wide has nothing in the pass that
    // begins at column 4. Without this check the unsigned subtractions below would wrap.
    if (grid.x >= header.width || grid.y >= header.height)
        return {};
    // Counts the columns from grid.x on in steps of the stride: for width 10, start 4 and stride 8
    // that is (10 - 4 - 1) / 8 + 1 = 1, since column 12 lies outside.
    const uint32_t width = (header.width - grid.x - 1) / grid.stride_x + 1;
    const uint32_t height = (header.height - grid.y - 1) / grid.stride_y + 1;
    // Bits are rounded up to whole bytes, so 10 pixels of 1 bit take (10 + 7) / 8 = 2.
    return {width, height, size_t((uint64_t(width) * png_bits_per_pixel(header) + 7) / 8)};
}

png_process_code start_inflating(vpng_t &png)
{
    if (!png.has_idat || uint64_t(png.ihdr.width) * png.ihdr.height > MAX_PIXELS)
        return PNG_PROCESS_ERROR;

    png.passes = png.ihdr.interlace ? std::span<const pass_grid>(ADAM7_PASSES) : WHOLE_IMAGE;
    uint64_t size = 0;
    for (const pass_grid &grid : png.passes) {
        const pass_geometry pass = png_pass_geom(png.ihdr, grid);
        // One more byte per row for its filter. An empty pass has no rows and adds nothing.
        size += uint64_t(pass.pitch + 1) * pass.height;
    }
    // The header can claim any size, but deflate expands its input only by a limited ratio. A
    // claim beyond what the data could yield fails before memory is taken for it.
    if (size > png.idat_buf.size() * DEFLATE_MAX_RATIO || !try_resize(png.inflate_buf, size))
        return PNG_PROCESS_ERROR;

    png.stream = file_archive_get_default_file_backend().stream_decompress_init(
        deflate_framing::zlib, png.idat_buf, png.inflate_buf);
    png.stage = decode_stage::inflating;
    return png.stream ? PNG_PROCESS_NEXT : PNG_PROCESS_ERROR;
}

png_process_code start_rows(vpng_t &png, size_t inflated_size)
{
    // The stream was set up on `idat_buf`, so it goes first. Assigning a new vector gives the
    // memory back, which clear() would not do.
    png.stream.reset();
    png.idat_buf = std::vector<uint8_t>();
    png.unread = std::span(png.inflate_buf).first(inflated_size);

    // An interlaced image finds out that its data is short when a pass runs out of it.
    if (!png.ihdr.interlace && inflated_size < png.inflate_buf.size())
        return PNG_PROCESS_ERROR;
    // No pass has longer rows than the whole image, so one row of that length can stand above the
    // first row of each.
    if (!try_resize(png.pixels, uint64_t(png.ihdr.width) * png.ihdr.height) ||
        !try_resize(png.zero_row, png_pass_geom(png.ihdr, WHOLE_IMAGE[0]).pitch))
        return PNG_PROCESS_ERROR;
    png.stage = decode_stage::rows;
    return PNG_PROCESS_NEXT;
}

png_process_code inflate_step(vpng_t &png)
{
    const file_archive_file_backend &backend = file_archive_get_default_file_backend();
    const inflate_status status = backend.stream_decompress_data_to_file_iterate(*png.stream);
    if (status == inflate_status::error)
        return PNG_PROCESS_ERROR;

    const size_t inflated_size = backend.stream_get_total_out(*png.stream);
    // A full buffer ends the inflating even if the stream would go on. A stream that ends early
    // goes on too, and start_rows decides whether its data will do.
    if (status == inflate_status::more && inflated_size < png.inflate_buf.size())
        return PNG_PROCESS_NEXT;
    return start_rows(png, inflated_size);
}

bool decode_row(vpng_t &png, const pass_grid &grid, const pass_geometry &pass)
{
    // A row takes its pitch and one filter byte, so having exactly the pitch left is still too
    // short.
    if (png.unread.size() <= pass.pitch)
        return false;
    const std::span<uint8_t> row = png.unread.subspan(1, pass.pitch);
    // Each pass is filtered as an image of its own, so its first row must not refer to the last
    // row of the pass before.
    const uint8_t *above = png.row == 0 ? png.zero_row.data() : png.above;
    // Filters look back by whole bytes, so a pixel of 1, 2 or 4 bits counts as one byte.
    if (!png_reverse_filter(png.unread[0], row, above, (png_bits_per_pixel(png.ihdr) + 7) / 8))
        return false;

    // Places the row in the full image: row 1 of the third pass, which starts at 4 with a stride
    // of 8, is row 12.
    const size_t y = grid.y + png.row * grid.stride_y;
    png_row_to_pixels(png.ihdr, png.palette, row.data(), pass.width,
                      &png.pixels[y * png.ihdr.width + grid.x], grid.stride_x);
    png.unread = png.unread.subspan(1 + pass.pitch);
    // The row was unfiltered in place and stays in `inflate_buf`, so the next one can refer to it
    // without a copy.
    png.above = row.data();
    png.row++;
    return true;
}

// One row of a plain image, or one whole pass of an interlaced one.
png_process_code decode_step(vpng_t &png)
{
    if (png.passes.empty())
        return PNG_PROCESS_END;

    const pass_grid &grid = png.passes.front();
    const pass_geometry pass = png_pass_geom(png.ihdr, grid);
    // For a plain image the loop runs once per call. An empty pass has no rows, so it is skipped
    // without reading anything.
    const size_t end_row = png.ihdr.interlace ? pass.height : png.row + 1;
    while (png.row < end_row) {
        if (!decode_row(png, grid, pass))
            return PNG_PROCESS_ERROR_END;
    }
    // `unread` is left alone, as the next pass follows directly. After the last one `passes` is
    // empty, and the next call reports the end.
    if (png.row == pass.height) {
        png.passes = png.passes.subspan(1);
        png.row = 0;
    }
    return PNG_PROCESS_NEXT;
}

png_process_code run_stage(vpng_t &png)
{
    switch (png.stage) {
    case decode_stage::starting:
        return start_inflating(png);
    case decode_stage::inflating:
        return inflate_step(png);
    case decode_stage::rows:
        return decode_step(png);
    // Another call after the load has ended gives an error, even if it ended well.
    default:
        return PNG_PROCESS_ERROR;
    }
}

} // namespace

vpng_ptr vpng_alloc()
{
    return vpng_ptr(new vpng_t);
}

// vpng_t is incomplete for users of the header, so their deleter has to come here.
void vpng_nbio_load_image_free(vpng_t *png)
{
    delete png;
}

void vpng_set_buf_ptr(vpng_t &png, std::span<const uint8_t> file)
{
    png.buff_data = file;
}

bool vpng_nbio_load_image_argb_start(vpng_t &png)
{
    if (!bytes_as_string(png.buff_data).starts_with(bytes_as_string(png_magic)))
        return false;
    png.buff_data = png.buff_data.subspan(png_magic.size());
    return true;
}

bool vpng_nbio_load_image_argb_iterate(vpng_t &png)
{
    const bytes chunk = png.buff_data;
    // Even a chunk without data takes this many bytes.
    if (chunk.size() < PNG_CHUNK_OVERHEAD)
        return false;
    const uint32_t size = load_be32(chunk.data());
    // The overhead is subtracted from what is there rather than added to the claimed size, so the
    // check cannot wrap.
    if (size > chunk.size() - PNG_CHUNK_OVERHEAD)
        return false;

    const bytes type = chunk.subspan(PNG_CHUNK_TYPE_OFFSET, PNG_CHUNK_TYPE_SIZE);
    if (!read_chunk(png, bytes_as_string(type), chunk.subspan(PNG_CHUNK_DATA_OFFSET, size)))
        return false;
    // Moved on only after the chunk was read: read_idat reserves by what is left of the file,
    // which must still include its own chunk.
    png.buff_data = chunk.subspan(PNG_CHUNK_OVERHEAD + size);
    return true;
}

bool vpng_is_valid(const vpng_t &png)
{
    return png.has_ihdr;
}

png_process_code vpng_nbio_load_image_argb_process(vpng_t &png, texture_image &image)
{
    const png_process_code code = run_stage(png);
    // Every result but PNG_PROCESS_NEXT is final. The pixels are moved out at the end, so there is
    // nothing to resume.
    if (code != PNG_PROCESS_NEXT)
        png.stage = decode_stage::over;
    if (code == PNG_PROCESS_END)
        image = {png.ihdr.width, png.ihdr.height, std::move(png.pixels)};
    return code;
}

bool vpng_decode_image_argb(std::span<const uint8_t> file, texture_image &image)
{
    image = {};
    vpng_t png;
    vpng_set_buf_ptr(png, file);
    if (!vpng_nbio_load_image_argb_start(png))
        return false;
    // A bad or cut-off chunk merely ends this loop. Decoding is still tried, and succeeds if the
    // data gathered so far is enough.
    while (vpng_nbio_load_image_argb_iterate(png))
        continue;

    png_process_code code = PNG_PROCESS_NEXT;
    while (code == PNG_PROCESS_NEXT)
        code = vpng_nbio_load_image_argb_process(png, image);
    return code == PNG_PROCESS_END;
}

bool vpng_load_image_argb(std::string_view path, texture_image &image)
{
    // Emptied here as well, since a file that cannot be read never gets as far as
    // vpng_decode_image_argb.
    image = {};
    std::vector<uint8_t> file;
    return zelto_try_read_file(path, file) && vpng_decode_image_argb(file, image);
}
