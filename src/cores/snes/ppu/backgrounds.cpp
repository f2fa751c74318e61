#include "cores/snes/ppu/backgrounds.h"

#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <memory>

namespace snes {
namespace {

// A map is one, two or four screens of 32 by 32 entries. Smaller maps repeat, so every map can be
// read as 64 by 64.
constexpr unsigned SCREEN_SIDE = 32;
constexpr unsigned MAP_SIDE = 2 * SCREEN_SIDE;
constexpr unsigned ENTRY_SIZE = 2;
constexpr unsigned SCREEN_SIZE = SCREEN_SIDE * SCREEN_SIDE * ENTRY_SIZE;

constexpr int MODE_0_COLOURS_PER_LAYER = 32;

// Entries of the offset table, which takes the place of BG3's map.
constexpr uint16_t OFFSET_FOR_BG1 = 0x2000;     // and the next bit for BG2
constexpr uint16_t OFFSET_IS_VERTICAL = 0x8000; // mode 4 only

struct TileMap {
    uint32_t address;
    uint32_t to_right, to_below; ///< bytes to the neighbouring screen; 0 where the map repeats

    explicit TileMap(const PpuBackground &registers)
        : address(registers.ScreenBase * ENTRY_SIZE / SCREEN_SIZE * SCREEN_SIZE),
          to_right(registers.ScreenSize & 1 ? SCREEN_SIZE : 0),
          to_below(registers.ScreenSize & 2 ? SCREEN_SIZE + to_right : 0)
    {
    }

    /// The entries that follow it are those to its right, up to the edge of its screen.
    const uint8_t *locate(unsigned column, unsigned row) const
    {
        const uint32_t screen =
            address + (column & SCREEN_SIDE ? to_right : 0) + (row & SCREEN_SIDE ? to_below : 0);
        const uint32_t entry = row % SCREEN_SIDE * SCREEN_SIDE + column % SCREEN_SIDE;
        return Memory.VideoRam + screen % VIDEO_RAM_SIZE + entry * ENTRY_SIZE;
    }

    static uint16_t read(const uint8_t *entry)
    {
        return load_le16(std::assume_aligned<ENTRY_SIZE>(entry));
    }

    uint16_t entry(unsigned column, unsigned row) const { return read(locate(column, row)); }
};

/// Positions within a background are in its own pixels, of which modes 5 and 6 have two for each
/// pixel of the line.
struct Background {
    int layer;
    TileMap map;
    bool tall; ///< an entry is two tiles high
    bool wide; ///< an entry is two tiles across
    int hires; ///< 1 in modes 5 and 6: the shift from the line's pixels to the background's
    const BandList &bands;

    uint16_t entry_at(unsigned x, unsigned y) const
    {
        return map.entry(x / TILE_SIDE >> wide, y / TILE_SIDE >> tall);
    }

    /// The one of an entry's tiles that lies at a position. A flip swaps the tiles too.
    uint16_t tile_of(uint16_t entry, unsigned x, unsigned y) const
    {
        unsigned number = entry;
        if (wide && (x / TILE_SIDE % 2 != 0) != ((entry & TILE_FLIP_H) != 0))
            number += 1;
        if (tall && (y / TILE_SIDE % 2 != 0) != ((entry & TILE_FLIP_V) != 0))
            number += TILES_PER_SHEET_ROW;
        return (entry & ~TILE_NUMBER) | (number & TILE_NUMBER);
    }

    uint16_t tile_at(unsigned x, unsigned y) const { return tile_of(entry_at(x, y), x, y); }

    /// The map's width if its entries were as wide as they are high.
    unsigned square_width() const { return MAP_SIDE * TILE_SIDE << tall; }
};

/// The tile words of `count` tiles in a row, from the one at (x, y).
void read_tiles(const Background &background, unsigned x, unsigned y, unsigned count,
                uint16_t *words)
{
    if (background.wide) {
        for (; count > 0; count--, x += TILE_SIDE)
            *words++ = background.tile_at(x, y);
        return;
    }
    for (unsigned column = x / TILE_SIDE; count > 0;) {
        const unsigned run = std::min(count, SCREEN_SIDE - column % SCREEN_SIDE);
        const uint8_t *entries = background.map.locate(column, y / TILE_SIDE);
#pragma GCC unroll 8
        for (unsigned i = 0; i < run; i++)
            words[i] = TileMap::read(entries + i * ENTRY_SIZE);
        words += run;
        column += run;
        count -= run;
    }
}

/// How many lines from `line`, at most `limit`, were recorded with the same scroll values.
/// `fields` is 1 where there are two lines for each recorded one.
int lines_alike(int layer, int line, int limit, int fields = 0)
{
    const LayerScroll scroll = LineData[line >> fields][layer];
    int count = 1;
    while (count < limit && LineData[(line + count) >> fields][layer] == scroll)
        count++;
    return count;
}

void draw_plain(const Background &background, TileDrawer draw)
{
    const int fields = draws_both_fields();
    const int halved = IPPU.HalfWidth;
    const int line_step = GFX.PixelsPerLine >> fields;
    const int end = (GFX.LastLine + 1) << fields;
    std::array<uint16_t, HIRES_WIDTH / TILE_SIDE + 1> words;

    for (int line = GFX.FirstLine << fields, lines; line < end; line += lines) {
        const LayerScroll scroll = LineData[line >> fields][background.layer];
        const unsigned y = line + scroll.VOffset;
        const int row = y % TILE_SIDE;
        lines = lines_alike(background.layer, line, std::min(TILE_SIDE - row, end - line), fields);

        for (const Band &band : background.bands) {
            const int left = band.left << background.hires;
            const int width = (band.right << background.hires) - left;
            const unsigned x = left + (scroll.HOffset << background.hires);
            const int first_pixel = x % TILE_SIDE;
            read_tiles(background, x, y, (first_pixel + width + TILE_SIDE - 1) / TILE_SIDE,
                       words.data());
            draw({words.data(), first_pixel, width,
                  line * line_step + ((left - first_pixel) >> halved), row, lines, line_step});
        }
    }
}

/// The scroll values of the column at screen position `x`: the layer's own, or those that the
/// offset table has for it. The table does not reach the leftmost column.
LayerScroll column_scroll(const Background &background, const TileMap &table,
                          const LineOffsets &recorded, int x)
{
    LayerScroll scroll = recorded[background.layer];
    if (x == 0)
        return scroll;
    const uint16_t enabled = OFFSET_FOR_BG1 << background.layer;
    const unsigned row = (recorded[LAYER_BG3].VOffset - 1u) / TILE_SIDE;
    const unsigned position = (recorded[LAYER_BG3].HOffset + x - 1u) % background.square_width();
    const unsigned tile = position / TILE_SIDE;
    const unsigned column = tile < SCREEN_SIDE ? tile : tile | SCREEN_SIDE;
    const uint16_t entry = table.entry(column, row);

    if (PPU.BgMode == 4) {
        if (entry & enabled && entry & OFFSET_IS_VERTICAL)
            scroll.VOffset = entry + 1;
        else if (entry & enabled)
            scroll.HOffset = entry;
        return scroll;
    }
    if (entry & enabled)
        scroll.HOffset = entry - entry % TILE_SIDE + scroll.HOffset % TILE_SIDE;
    if (const uint16_t vertical = table.entry(column, row + 1); vertical & enabled)
        scroll.VOffset = vertical + 1;
    return scroll;
}

/// Draws the pixels of `piece`, which lie within one column of tiles, from `line` up to `end`.
void draw_column(const Background &background, TileDrawer draw, LayerScroll scroll, Band piece,
                 int line, int end)
{
    const unsigned x = piece.left + scroll.HOffset;
    const int first_pixel = x % TILE_SIDE;
    for (int lines; line < end; line += lines) {
        const unsigned y = line + scroll.VOffset;
        const int row = y % TILE_SIDE;
        const uint16_t word = background.tile_at(x, y);
        lines = std::min(TILE_SIDE - row, end - line);
        draw({&word, first_pixel, piece.right - piece.left,
              line * GFX.PixelsPerLine + piece.left - first_pixel, row, lines, GFX.PixelsPerLine});
    }
}

void draw_with_column_offsets(const Background &background, TileDrawer draw)
{
    const TileMap table(PPU.Backgrounds[LAYER_BG3]);
    for (int line = GFX.FirstLine, lines; line <= GFX.LastLine; line += lines) {
        lines = lines_alike(background.layer, line, GFX.LastLine + 1 - line);
        lines = lines_alike(LAYER_BG3, line, lines);

        for (const Band &band : background.bands) {
            int limit = TILE_SIDE - band.left % TILE_SIDE;
            for (int x = band.left, width; x < band.right; x += width, limit = TILE_SIDE) {
                const LayerScroll scroll = column_scroll(background, table, LineData[line], x);
                const int to_tile_edge = TILE_SIDE - (x + scroll.HOffset) % TILE_SIDE;
                width = std::min({to_tile_edge, limit, band.right - x});
                draw_column(background, draw, scroll, {x, x + width}, line, line + lines);
            }
        }
    }
}

/// In a hi-res mosaic the small entries repeat after one screen, and a flip does not swap their
/// two tiles.
uint16_t mosaic_tile_at(const Background &background, unsigned x, unsigned y)
{
    if (!background.hires || background.tall)
        return background.tile_at(x, y);
    const uint16_t entry = background.entry_at(x % background.square_width(), y);
    return background.tile_of(entry & ~TILE_FLIP_H, x, y) | (entry & TILE_FLIP_H);
}

/// Each block shows the pixel at its top left, or at the left edge of the band that cuts it.
/// Interlace is not heeded: only the even lines are drawn.
void draw_mosaic(const Background &background, LargePixelDrawer draw)
{
    const int size = PPU.MosaicSize;
    const int doubled = draws_hires();
    for (int line = GFX.FirstLine, lines; line <= GFX.LastLine; line += lines) {
        const LayerScroll scroll = LineData[line][background.layer];
        const int into_block = line % size;
        const unsigned y = line - into_block + scroll.VOffset;
        lines = lines_alike(background.layer, line,
                            std::min(size - into_block, GFX.LastLine + 1 - line));

        for (const Band &band : background.bands) {
            for (int left = band.left, width; left < band.right; left += width) {
                const unsigned x = (left + scroll.HOffset) << background.hires;
                width = std::min(size - left % size, band.right - left);
                draw({mosaic_tile_at(background, x, y), static_cast<int>(x % TILE_SIDE),
                      static_cast<int>(y % TILE_SIDE), line * GFX.PixelsPerLine + (left << doubled),
                      width << doubled, lines});
            }
        }
    }
}

const uint16_t *colours_of(int layer, TileDepth tiles)
{
    if (tiles == TILE_8BIT && GFX.Reg2130 & CGWSEL_DIRECT_COLOUR)
        return DirectColourMap.data();
    return &IPPU.ScreenColours[PPU.BgMode == 0 ? layer * MODE_0_COLOURS_PER_LAYER : 0];
}

} // namespace

void DrawBackground(int layer, const BackgroundFormat &format, ColourMath math)
{
    const PpuBackground &registers = PPU.Backgrounds[layer];
    select_tiles(format.tiles, registers.CharBase * sizeof(uint16_t),
                 colours_of(layer, format.tiles), format.styles);

    const Background background = {
        .layer = layer,
        .map = TileMap(registers),
        .tall = registers.TileSize16,
        .wide = registers.TileSize16 || is_hires_mode(),
        .hires = is_hires_mode(),
        .bands = GFX.ActiveClip->layers[layer],
    };
    if (PPU.BgMosaic[layer] && PPU.MosaicSize > 1)
        draw_mosaic(background, large_pixel_drawer(math));
    else if (PPU.BgMode == 2 || PPU.BgMode == 4)
        draw_with_column_offsets(background, tile_drawer(tile_colour_math(math)));
    else if (is_hires_mode())
        draw_plain(background,
                   scaled_tile_drawer(IPPU.HalfWidth ? PixelSize::Half : PixelSize::Single));
    else
        draw_plain(background, tile_drawer(tile_colour_math(math)));
}

} // namespace snes
