#include "cores/snes/chips/superfx_plot.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "cores/snes/chips/planar_tiles.h"

namespace snes {
namespace {

constexpr uint32_t SCBR_UNIT = 1024;
constexpr uint32_t TILE_PIXELS = 8;
constexpr uint32_t SPRITE_SCREEN_HEIGHT = 256;
constexpr uint32_t SPRITE_SCREEN_SIZE = 0x8000;
constexpr uint32_t QUADRANT_TILES = 16; // across and down

constexpr uint32_t avHeight[] = {128, 160, 192, SPRITE_SCREEN_HEIGHT};

// A pair of planes' bits for the leftmost pixel of a row, as one 16-bit word of the host holds
// them, by the pixel's two bits of colour. A row's bytes lie at an even offset of the RAM.
constexpr unsigned FIRST_PLANE_SHIFT = std::endian::native == std::endian::little ? 0 : 8;
constexpr uint32_t PAIR_BITS[] = {
    0,
    column_bit(0) << FIRST_PLANE_SHIFT,
    column_bit(0) << (8 - FIRST_PLANE_SHIFT),
    column_bit(0) * 0x0101u,
};
static_assert(PLANAR_ROW_BYTES == 2 && plane_offset(1) == 1 && plane_offset(2) % 2 == 0);

// The same for two pairs, by four bits of colour: the first pair in the low half.
constexpr std::array<uint32_t, 16> QUAD_BITS = [] {
    std::array<uint32_t, 16> bits{};
    for (uint32_t colour = 0; colour < bits.size(); ++colour)
        bits[colour] = PAIR_BITS[colour & 3] | PAIR_BITS[colour >> 2] << 16;
    return bits;
}();

// The line offset of the lines below the screen.
constexpr uint32_t OFF_SCREEN = 0x80000000;

bool on_screen(const GsuState &gsu, uint8_t y)
{
    return !(gsu.screenLineOffset[y] & OFF_SCREEN);
}

// The bytes of the pixel's row in its tile. A screen can reach past the end of the RAM, and wraps;
// as tiles start at multiples of 16 bytes, a row never does.
uint8_t *pixel_row(const GsuState &gsu, uint8_t x, uint8_t y)
{
    return gsu.ram + (gsu.screenLineOffset[y] + gsu.screenColumnOffset[x]) % SAVE_RAM_SIZE;
}

// The options that decide which pixels PLOT draws, and in what colour. Each depth's PLOT has a
// variant for each combination, put into the tables whenever they change.
constexpr uint32_t VARIANT_SPRITES = 1 << 2; // the two others keep their bits
constexpr uint32_t PLOT_VARIANTS = 2 * VARIANT_SPRITES;

constexpr uint8_t options_of_variant(uint32_t variant)
{
    return (variant & (POR_OPAQUE | POR_DITHER)) | (variant & VARIANT_SPRITES ? POR_SPRITES : 0);
}

constexpr uint32_t plot_variant(uint8_t options)
{
    return (options & (POR_OPAQUE | POR_DITHER)) | (options & POR_SPRITES ? VARIANT_SPRITES : 0);
}

// PLOT's pixel, once R1 has moved on.
template <unsigned planes, uint32_t variant> void draw_pixel(GsuState &gsu, uint8_t x, uint8_t y)
{
    if (!on_screen(gsu, y))
        return;

    constexpr uint8_t options = options_of_variant(variant);
    uint32_t colour = gsu.colorReg;
    if (planes < 8 && (options & POR_DITHER) && (x ^ y) % 2)
        colour >>= 4;
    const uint32_t visible_bits = planes == 8 && (options & POR_SPRITES) ? 0xFF : 0x0F;
    if (!(colour & visible_bits) && !(options & POR_OPAQUE))
        return;

    // The two planes of a pair share a row's pair of bytes, so one 16-bit access serves both.
    auto *const row =
        static_cast<uint8_t *>(__builtin_assume_aligned(pixel_row(gsu, x, y), PLANAR_ROW_BYTES));
    const uint32_t mask = PAIR_BITS[3] >> x % TILE_PIXELS;
#pragma GCC unroll 4
    for (unsigned pair = 0; pair < planes / 2; ++pair) {
        uint8_t *const bytes = row + plane_offset(2 * pair);
        uint16_t both;
        std::memcpy(&both, bytes, sizeof both);
        const uint32_t quad = QUAD_BITS[colour >> 4 * (pair / 2) & 0x0F] >> x % TILE_PIXELS;
        const uint32_t bits = pair % 2 ? quad >> 16 : quad & 0xFFFF;
        both = (both & ~mask) | bits;
        std::memcpy(bytes, &both, sizeof both);
    }
}

template <unsigned planes, uint32_t variant> void fx_plot(GsuState &gsu)
{
    const uint8_t x = gsu.regs[GSU_PLOT_X]++;
    const uint8_t y = gsu.regs[GSU_PLOT_Y];
    fx_next(gsu);
    draw_pixel<planes, variant>(gsu, x, y);
}

// LOOP and the PLOT in its delay slot, as the run loop would step through them. Entered with no
// prefix pending, and so leaves none.
template <unsigned planes, uint32_t variant> [[gnu::flatten]] void fx_loop_then_plot(GsuState &gsu)
{
    if (gsu.pipe != GSU_PLOT)
        return fx_loop(gsu);
    fx_step_to(gsu, fx_loop_target(gsu));
    ++gsu.regs[GSU_PC];
    const uint8_t x = gsu.regs[GSU_PLOT_X]++;
    draw_pixel<planes, variant>(gsu, x, gsu.regs[GSU_PLOT_Y]);
}

// The colour goes to R0 whatever the prefixes say.
template <unsigned planes> void fx_rpix(GsuState &gsu)
{
    const uint8_t x = gsu.regs[GSU_PLOT_X];
    const uint8_t y = gsu.regs[GSU_PLOT_Y];
    fx_next(gsu);
    if (!on_screen(gsu, y))
        return;

    const uint8_t *const row = pixel_row(gsu, x, y);
    uint16_t colour = 0;
    for (unsigned plane = 0; plane < planes; ++plane)
        colour |= (row[plane_offset(plane)] & column_bit(x) ? 1 : 0) << plane;
    gsu.regs[0] = colour;
    if (planes == 8)
        gsu.zeroValue = colour;
}

struct ColourMode {
    std::array<FxHandler, PLOT_VARIANTS> plotHandlers;
    FxHandler rpixHandler;
    std::array<FxHandler, PLOT_VARIANTS> loopHandlers; // for the paired table
    uint32_t tile_size;
    uint32_t tile_spacing;
};

template <unsigned planes, uint32_t... variant>
constexpr ColourMode colour_mode(uint32_t tile_size, uint32_t tile_spacing,
                                 std::integer_sequence<uint32_t, variant...>)
{
    return {{fx_plot<planes, variant>...},
            fx_rpix<planes>,
            {fx_loop_then_plot<planes, variant>...},
            tile_size,
            tile_spacing};
}

constexpr auto VARIANTS = std::make_integer_sequence<uint32_t, PLOT_VARIANTS>();

constexpr ColourMode fx_apfPlotTable[] = {
    colour_mode<2>(16, 16, VARIANTS),
    colour_mode<4>(32, 32, VARIANTS),
    colour_mode<4>(32, 64, VARIANTS),
    colour_mode<8>(64, 64, VARIANTS),
};

// PLOT and RPIX for the depth and the options, and LOOP with PLOT.
void install_plot(const GsuState &gsu)
{
    const ColourMode &mode = fx_apfPlotTable[gsu.colorMode];
    const FxHandler plot = mode.plotHandlers[plot_variant(gsu.plotOptionReg)];
    for (FxOpcodeTable *table : {&fx_apfOpcodeTable, &fx_pairedOpcodeTable})
        for (unsigned prefixes = 0; prefixes < PREFIX_COMBINATIONS; ++prefixes)
            (*table)[fx_handler_index(prefixes, GSU_PLOT)] =
                prefixes & PREFIX_ALT1 ? mode.rpixHandler : plot;
    fx_pairedOpcodeTable[fx_handler_index(0, GSU_LOOP)] =
        mode.loopHandlers[plot_variant(gsu.plotOptionReg)];
}

// A picture's tiles are numbered down each column. Sprite tiles are numbered along the rows of
// four quadrants.
void fx_computeScreenPointers(GsuState &gsu)
{
    gsu.screenHeight =
        gsu.plotOptionReg & POR_SPRITES ? SPRITE_SCREEN_HEIGHT : gsu.realScreenHeight;
    if (!gsu.scbrDirty && gsu.colorMode == gsu.prevColorMode &&
        gsu.screenHeight == gsu.prevScreenHeight)
        return;
    gsu.scbrDirty = false;
    gsu.prevColorMode = gsu.colorMode;
    gsu.prevScreenHeight = gsu.screenHeight;

    const uint32_t spacing = fx_apfPlotTable[gsu.colorMode].tile_spacing;
    for (uint32_t i = 0; i < GSU_SCREEN_TILES; ++i) {
        uint32_t row_tile = i;
        uint32_t column_tile = i * gsu.screenHeight / TILE_PIXELS;
        if (gsu.screenHeight == SPRITE_SCREEN_HEIGHT) {
            const uint32_t quadrant = i / QUADRANT_TILES * QUADRANT_TILES * QUADRANT_TILES;
            row_tile = 2 * quadrant + i % QUADRANT_TILES * QUADRANT_TILES;
            column_tile = quadrant + i % QUADRANT_TILES;
        }
        for (uint32_t pixel = 0; pixel < TILE_PIXELS; ++pixel) {
            const uint32_t line = i * TILE_PIXELS + pixel;
            gsu.screenLineOffset[line] =
                gsu.screenBase + row_tile * spacing + pixel * PLANAR_ROW_BYTES;
            gsu.screenColumnOffset[line] = column_tile * spacing;
        }
    }
    std::fill(gsu.screenLineOffset.begin() + gsu.screenHeight, gsu.screenLineOffset.end(),
              OFF_SCREEN);
}

} // namespace

void fx_set_up_screen(GsuState &gsu)
{
    const uint8_t scmr = gsu.window(FX_SCMR);
    gsu.colorMode = scmr & FX_SCMR_COLOUR_MODE;
    gsu.realScreenHeight =
        avHeight[(scmr & FX_SCMR_HEIGHT_LOW ? 1 : 0) + (scmr & FX_SCMR_HEIGHT_HIGH ? 2 : 0)];

    const ColourMode &mode = fx_apfPlotTable[gsu.colorMode];
    const uint32_t screenSize =
        gsu.realScreenHeight == SPRITE_SCREEN_HEIGHT
            ? SPRITE_SCREEN_SIZE
            : gsu.realScreenHeight / TILE_PIXELS * GSU_SCREEN_TILES * mode.tile_size;
    gsu.screenBase = std::min(gsu.window(FX_SCBR) * SCBR_UNIT, SAVE_RAM_SIZE - screenSize);

    install_plot(gsu);
    fx_computeScreenPointers(gsu);
}

void fx_cmode(GsuState &gsu)
{
    gsu.plotOptionReg = *gsu.sourceReg & 0xFF;
    install_plot(gsu);
    fx_computeScreenPointers(gsu);
    fx_next(gsu);
}

} // namespace snes
