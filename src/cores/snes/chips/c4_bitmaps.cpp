// The C4's bitmap effects. Each leaves tiles of 4 bits a pixel at the start of the window.
#include "cores/snes/chips/c4_window.h"
#include "cores/snes/chips/planar_tiles.h"

#include <bit>

namespace snes::c4 {
namespace {

constexpr uint32_t TILES = 0x6000;
constexpr uint32_t SOURCE = 0x6600; // two pixels to a byte, the left one in the low half

uint8_t source_pixel(uint32_t index)
{
    return get_byte(SOURCE + index / 2) >> 4 * (index % 2) & 0xF;
}

void add_pixel(uint32_t x, uint32_t y, uint32_t tile_row_bytes, uint8_t color)
{
    const uint32_t row =
        TILES + y / 8 * tile_row_bytes + x / 8 * PLANAR_TILE_BYTES + y % 8 * PLANAR_ROW_BYTES;
    for (unsigned plane = 0; plane < 4; ++plane)
        if (color >> plane & 1)
            set_byte(row + plane_offset(plane),
                     get_byte(row + plane_offset(plane)) | column_bit(x));
}

// A length times the sine of an angle; exact at the right angles, where the table falls short.
int32_t times_sine(int32_t length, int32_t table_angle, bool right_angle)
{
    return right_angle ? length * (sine(table_angle) / INT16_MAX) : q15(length, sine(table_angle));
}

} // namespace

// Steps through the source, with 12 fractional bits, for each pixel of the result.
void scale_and_rotate(uint32_t padding)
{
    constexpr int32_t QUARTER_TURN = FULL_TURN / 4;
    const int32_t angle = get_unsigned(reg(0));
    const bool right_angle = angle < FULL_TURN && angle % QUARTER_TURN == 0;
    const int32_t scale_x = std::min<int32_t>(get_unsigned(reg(5)), INT16_MAX);
    const int32_t scale_y = std::min<int32_t>(get_unsigned(reg(6)), INT16_MAX);
    const uint32_t x_per_column = times_sine(scale_x, angle + QUARTER_TURN, right_angle);
    const uint32_t y_per_column = times_sine(scale_x, angle, right_angle);
    const uint32_t x_per_row = times_sine(-scale_y, angle, right_angle);
    const uint32_t y_per_row = times_sine(scale_y, angle + QUARTER_TURN, right_angle);

    const uint32_t first_x = get_word(reg(1)) * (0x1000 - x_per_column - x_per_row);
    const uint32_t first_y = get_word(reg(2)) * (0x1000 - y_per_column - y_per_row);
    const uint32_t width = get_byte(reg(3)) & ~7, height = get_byte(reg(4)) & ~7;
    const uint32_t tile_row_bytes = width / 8 * PLANAR_TILE_BYTES + padding;

    clear_bytes(TILES, height / 8 * tile_row_bytes);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t x = (first_x + row * x_per_row + column * x_per_column) >> 12;
            const uint32_t y = (first_y + row * y_per_row + column * y_per_column) >> 12;
            if (x < width && y < height)
                add_pixel(column, row, tile_row_bytes, source_pixel(y * width + x));
        }
    }
}

// Moves each source pixel away from a centre, with 8 fractional bits, leaving gaps between them.
void disintegrate()
{
    constexpr uint32_t MOST_PIXELS = 8192;
    const uint32_t scale_x = get_word(reg(2)), scale_y = get_word(reg(5));
    const uint32_t first_x = get_word(reg(0)) * (256 - scale_x);
    const uint32_t first_y = get_word(reg(1)) * (256 - scale_y);
    const uint32_t width = get_byte(reg(3)), height = get_byte(reg(4));

    clear_bytes(TILES, width * height / 2);
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t column = 0; column < width; ++column) {
            const uint32_t x = (first_x + column * scale_x) >> 8;
            const uint32_t y = (first_y + row * scale_y) >> 8;
            if (x < width && y < height && y * width + x < MOST_PIXELS)
                add_pixel(x, y, width * PLANAR_TILE_BYTES / 8,
                          source_pixel(row * (width & ~1) + column));
        }
    }
}

// A strip of 16 x 5 tiles. Each pair of pixel columns has the eight rows of a pattern at its own
// height, with nothing above and a fill below.
void wave()
{
    constexpr uint32_t PATTERN = 0x6A00, HEIGHTS = 0x6B00, HEIGHT_COUNT = 128;
    constexpr uint32_t HALF_TILE_BYTES = PLANAR_TILE_BYTES / 2,
                       TILE_ROW_BYTES = 16 * PLANAR_TILE_BYTES;
    constexpr int32_t ROWS = 40, REST_ROW = 16, PATTERN_ROWS = 8;
    constexpr uint16_t FILL = 0xFF00;

    uint32_t phase = get_byte(reg(1));
    for (uint32_t half = 0; half < TILE_ROW_BYTES; half += HALF_TILE_BYTES) {
        const uint32_t pattern = PATTERN + half % PLANAR_TILE_BYTES;
        for (int pair = 0; pair < 4; ++pair, phase = (phase + 1) % HEIGHT_COUNT) {
            const uint16_t columns = std::rotr<uint16_t>(0xC0C0, 2 * pair);
            const int32_t top = REST_ROW + static_cast<int8_t>(get_byte(HEIGHTS + phase));
            for (int32_t row = 0; row < ROWS; ++row) {
                const uint16_t bits = row < top ? 0
                                      : row < top + PATTERN_ROWS
                                          ? get_unsigned(pattern + (row - top) * PLANAR_ROW_BYTES)
                                          : FILL;
                const uint32_t address =
                    TILES + half + row / 8 * TILE_ROW_BYTES + row % 8 * PLANAR_ROW_BYTES;
                set_word(address, (get_unsigned(address) & ~columns) | (bits & columns));
            }
        }
    }
}

} // namespace snes::c4
