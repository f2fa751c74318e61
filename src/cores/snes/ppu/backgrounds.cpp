#include "cores/snes/ppu/backgrounds.h"

#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <span>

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

/// One row of a map, in its left and its right screen.
struct MapRow {
    const uint8_t *left, *right;

    /// The entries that follow it are those to its right, up to the edge of its screen.
    const uint8_t *locate(unsigned column) const
    {
        return (column & SCREEN_SIDE ? right : left) + column % SCREEN_SIDE * ENTRY_SIZE;
    }

    static uint16_t read(const uint8_t *entry)
    {
        return load_le16(std::assume_aligned<ENTRY_SIZE>(entry));
    }

    uint16_t entry(unsigned column) const { return read(locate(column)); }
};

struct TileMap {
    uint32_t address;
    uint32_t to_right, to_below; ///< bytes to the neighbouring screen; 0 where the map repeats

    explicit TileMap(const PpuBackground &registers)
        : address(registers.ScreenBase * ENTRY_SIZE / SCREEN_SIZE * SCREEN_SIZE),
          to_right(registers.ScreenSize & 1 ? SCREEN_SIZE : 0),
          to_below(registers.ScreenSize & 2 ? SCREEN_SIZE + to_right : 0)
    {
    }

    MapRow row(unsigned number) const
    {
        const uint32_t left = address + (number & SCREEN_SIDE ? to_below : 0) +
                              number % SCREEN_SIDE * SCREEN_SIDE * ENTRY_SIZE;
        return {Memory.VideoRam + left % VIDEO_RAM_SIZE,
                Memory.VideoRam + (left + to_right) % VIDEO_RAM_SIZE};
    }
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
    int first_colour; ///< in the palette, or -1 for direct colours

    MapRow row_at(unsigned y) const { return map.row(y / TILE_SIDE >> tall); }

    /// The map's width if its entries were as wide as they are high.
    unsigned square_width() const { return MAP_SIDE * TILE_SIDE << tall; }
};

/// Room for the tile words of a line.
using TileWords = std::array<uint16_t, HIRES_WIDTH / TILE_SIDE + 2>;

constexpr unsigned tiles_touched(unsigned x, unsigned width)
{
    return (x % TILE_SIDE + width + TILE_SIDE - 1) / TILE_SIDE;
}

/// The tile numbered `step` after an entry's own.
constexpr uint16_t later_tile(uint16_t entry, unsigned step)
{
    return (entry & ~TILE_NUMBER) | ((entry + step) & TILE_NUMBER);
}

/// Reads whole entries of two tiles across. A flip swaps an entry's tiles too.
void read_wide_entries(const Background &background, unsigned column, unsigned y, unsigned count,
                       uint16_t *words)
{
    const MapRow row = background.row_at(y);
    const unsigned below = background.tall ? TILES_PER_SHEET_ROW : 0;
    const unsigned upright = y & TILE_SIDE ? below : 0;
    for (const unsigned end = column + count; column != end; column++) {
        const uint16_t entry = row.entry(column);
        const unsigned left =
            (entry & TILE_FLIP_V ? below - upright : upright) | (entry & TILE_FLIP_H ? 1 : 0);
        *words++ = later_tile(entry, left);
        *words++ = later_tile(entry, left ^ 1);
    }
}

[[gnu::always_inline]] inline void read_narrow_entries(MapRow row, unsigned column, unsigned count,
                                                       uint16_t *words)
{
    while (count > 0) {
        const unsigned run = std::min(count, SCREEN_SIDE - column % SCREEN_SIDE);
        const uint8_t *entries = row.locate(column);
#pragma GCC unroll 8
        for (unsigned i = 0; i < run; i++)
            words[i] = MapRow::read(entries + i * ENTRY_SIZE);
        words += run;
        column += run;
        count -= run;
    }
}

/// The words of the tiles that `width` pixels from (x, y) lie in, somewhere in `words`.
[[gnu::always_inline]] inline const uint16_t *
read_tiles(const Background &background, unsigned x, unsigned y, unsigned width, TileWords &words)
{
    const unsigned tile = x / TILE_SIDE;
    const unsigned count = tiles_touched(x, width);
    if (background.wide) {
        read_wide_entries(background, tile / 2, y, (tile % 2 + count + 1) / 2, words.data());
        return &words[tile % 2];
    }
    const MapRow row = background.row_at(y);
    if (count == 1)
        words[0] = row.entry(tile);
    else
        read_narrow_entries(row, tile, count, words.data());
    return words.data();
}

/// How many lines from `line`, at most `limit`, were recorded with the same scroll values, and
/// unless `any_palette`, the same palette. `fields` is 1 where there are two lines for each
/// recorded one.
int lines_alike(int layer, int line, int limit, int fields = 0, bool any_palette = false)
{
    // Both values are compared at once.
    const auto scroll_of = [layer, fields](int at) {
        return std::bit_cast<uint32_t>(LineData[at >> fields][layer]);
    };
    const uint32_t scroll = scroll_of(line);
    const uint16_t *colours = LineLooks[line >> fields].Colours;
    int count = 1;
    while (count < limit && scroll_of(line + count) == scroll &&
           (any_palette || LineLooks[(line + count) >> fields].Colours == colours))
        count++;
    return count;
}

/// Takes the palette of a recorded line.
void take_colours_of(const Background &background, int line)
{
    if (background.first_colour >= 0)
        BG.Colours = LineLooks[line].Colours + background.first_colour;
}

void draw_plain(const Background &background, TileDrawer draw)
{
    const int fields = draws_both_fields();
    const int halved = IPPU.HalfWidth;
    const int line_step = GFX.PixelsPerLine >> fields;
    const int end = (GFX.LastLine + 1) << fields;
    TileWords words;
    LinePalettes room;

    for (int line = GFX.FirstLine << fields, lines; line < end; line += lines) {
        const LayerScroll scroll = LineData[line >> fields][background.layer];
        const unsigned y = line + scroll.VOffset;
        const int row = y % TILE_SIDE;
        lines = lines_alike(background.layer, line, std::min(TILE_SIDE - row, end - line), fields,
                            true);
        take_colours_of(background, line >> fields);
        const uint16_t *const *palettes =
            background.first_colour < 0
                ? nullptr
                : line_palettes(line, lines, fields, background.first_colour, room);

        for (const Band &band : background.bands) {
            const int left = band.left << background.hires;
            const int width = (band.right << background.hires) - left;
            const unsigned x = left + (scroll.HOffset << background.hires);
            const int first_pixel = x % TILE_SIDE;
            draw({read_tiles(background, x, y, width, words), first_pixel, width,
                  line * line_step + ((left - first_pixel) >> halved), row, lines, line_step,
                  palettes});
        }
    }
}

/// The rows of the offset table that serve a line.
struct ColumnOffsets {
    MapRow horizontal, vertical;
    bool one_row; ///< mode 4: `horizontal` holds both kinds of entry
    uint16_t enabled;
    unsigned table_scroll, position_mask;
    LayerScroll own;

    ColumnOffsets(const Background &background, const LineOffsets &recorded)
        : one_row(PPU.BgMode == 4), enabled(OFFSET_FOR_BG1 << background.layer),
          table_scroll(recorded[LAYER_BG3].HOffset), position_mask(background.square_width() - 1),
          own(recorded[background.layer])
    {
        const TileMap table(PPU.Backgrounds[LAYER_BG3]);
        const unsigned row = (recorded[LAYER_BG3].VOffset - 1u) / TILE_SIDE;
        horizontal = table.row(row);
        vertical = table.row(row + 1);
    }

    /// The scroll values of the column that begins at screen position `x`, which is not the
    /// leftmost: the layer's own, or those that the table has for it.
    LayerScroll at(int x) const
    {
        const unsigned tile = ((table_scroll + x - 1) & position_mask) / TILE_SIDE;
        const unsigned column = tile < SCREEN_SIDE ? tile : tile | SCREEN_SIDE;
        const uint16_t entry = horizontal.entry(column);
        LayerScroll scroll = own;
        if (one_row) {
            if (entry & enabled && entry & OFFSET_IS_VERTICAL)
                scroll.VOffset = entry + 1;
            else if (entry & enabled)
                scroll.HOffset = entry;
            return scroll;
        }
        if (entry & enabled)
            scroll.HOffset = entry - entry % TILE_SIDE + own.HOffset % TILE_SIDE;
        if (const uint16_t below = vertical.entry(column); below & enabled)
            scroll.VOffset = below + 1;
        return scroll;
    }
};

/// Neighbouring columns with the same scroll values.
struct ColumnRun {
    Band pixels;
    LayerScroll scroll;
};

/// In mode 4 a column can be as narrow as one pixel.
using ColumnRuns = std::array<ColumnRun, SCREEN_WIDTH>;

/// Cuts the whole line, so that a window does not change which column a pixel belongs to.
std::span<const ColumnRun> cut_into_runs(const ColumnOffsets &offsets, ColumnRuns &runs)
{
    ColumnRun *run = runs.data();
    LayerScroll scroll = offsets.own;
    for (int left = 0, x = 0;;) {
        x += TILE_SIDE - (x + scroll.HOffset) % TILE_SIDE;
        if (x >= SCREEN_WIDTH) {
            *run++ = {{left, SCREEN_WIDTH}, scroll};
            return {runs.data(), run};
        }
        if (const LayerScroll next = offsets.at(x); next != scroll) {
            *run++ = {{left, x}, scroll};
            left = x;
            scroll = next;
        }
    }
}

/// Draws the part of the runs that lies in a band, from line `first` up to `end`.
void draw_runs(const Background &background, TileDrawer draw, std::span<const ColumnRun> runs,
               Band band, int first, int end)
{
    TileWords words;
    for (const auto &[pixels, scroll] : runs) {
        const int left = std::max(pixels.left, band.left);
        const int width = std::min(pixels.right, band.right) - left;
        if (width <= 0)
            continue;
        const unsigned x = left + scroll.HOffset;
        const int first_pixel = x % TILE_SIDE;
        for (int line = first, lines; line < end; line += lines) {
            const unsigned y = line + scroll.VOffset;
            const int row = y % TILE_SIDE;
            lines = std::min(TILE_SIDE - row, end - line);
            draw({read_tiles(background, x, y, width, words), first_pixel, width,
                  line * GFX.PixelsPerLine + left - first_pixel, row, lines, GFX.PixelsPerLine});
        }
    }
}

void draw_with_column_offsets(const Background &background, TileDrawer draw)
{
    ColumnRuns room;
    for (int line = GFX.FirstLine, lines; line <= GFX.LastLine; line += lines) {
        lines = lines_alike(background.layer, line, GFX.LastLine + 1 - line);
        lines = lines_alike(LAYER_BG3, line, lines);
        take_colours_of(background, line);
        const std::span runs = cut_into_runs({background, LineData[line]}, room);
        for (const Band &band : background.bands)
            draw_runs(background, draw, runs, band, line, line + lines);
    }
}

/// In a hi-res mosaic the small entries repeat after one screen, and a flip does not swap their
/// two tiles.
const uint16_t *read_mosaic_tiles(const Background &background, unsigned x, unsigned y,
                                  unsigned width, TileWords &words)
{
    if (!background.hires || background.tall)
        return read_tiles(background, x, y, width, words);
    const MapRow row = background.row_at(y);
    for (unsigned i = 0; i < tiles_touched(x, width); i++) {
        const unsigned tile = x / TILE_SIDE + i;
        words[i] = later_tile(row.entry(tile / 2 % SCREEN_SIDE), tile % 2);
    }
    return words.data();
}

/// Each block shows the pixel at its top left, or at the left edge of the band that cuts it.
/// Interlace is not heeded: only the even lines are drawn.
void draw_mosaic(const Background &background, LargePixelDrawer draw)
{
    const int size = PPU.MosaicSize;
    const int hires = background.hires;
    const int doubled = draws_hires();
    TileWords words;
    for (int line = GFX.FirstLine, lines; line <= GFX.LastLine; line += lines) {
        const LayerScroll scroll = LineData[line][background.layer];
        const int into_block = line % size;
        const unsigned y = line - into_block + scroll.VOffset;
        lines = lines_alike(background.layer, line,
                            std::min(size - into_block, GFX.LastLine + 1 - line));
        take_colours_of(background, line);

        for (const Band &band : background.bands) {
            const unsigned x = (band.left + scroll.HOffset) << hires;
            const int width = band.right - band.left;
            draw({.words = read_mosaic_tiles(background, x, y, width << hires, words),
                  .first_pixel = static_cast<int>(x % TILE_SIDE),
                  .row = static_cast<int>(y % TILE_SIDE),
                  .halved = hires - doubled,
                  .offset = line * GFX.PixelsPerLine + (band.left << doubled),
                  .width = width << doubled,
                  .first_block = (size - band.left % size) << doubled,
                  .block = size << doubled,
                  .lines = lines});
        }
    }
}

/// The first colour of the layer's palette, or -1 for direct colours.
int first_colour_of(int layer, TileDepth tiles)
{
    if (tiles == TILE_8BIT && GFX.Reg2130 & CGWSEL_DIRECT_COLOUR)
        return -1;
    return PPU.BgMode == 0 ? layer * MODE_0_COLOURS_PER_LAYER : 0;
}

bool has_column_offsets()
{
    return PPU.BgMode == 2 || PPU.BgMode == 4;
}

/// Selects the layer's tiles and palette for the drawers, and tells how to read its map.
Background select_background(int layer, const BackgroundFormat &format, const ClipBands &clip)
{
    const PpuBackground &registers = PPU.Backgrounds[layer];
    const int first_colour = first_colour_of(layer, format.tiles);
    select_tiles(format.tiles, registers.CharBase * sizeof(uint16_t),
                 first_colour < 0 ? DirectColourMap.data() : nullptr, format.styles);
    return {
        .layer = layer,
        .map = TileMap(registers),
        .tall = registers.TileSize16,
        .wide = registers.TileSize16 || is_hires_mode(),
        .hires = is_hires_mode(),
        .bands = clip.layers[layer],
        .first_colour = first_colour,
    };
}

bool lies_within(Band band, const BandList &bands)
{
    return std::ranges::any_of(
        bands, [band](Band other) { return other.left <= band.left && band.right <= other.right; });
}

/// Whether every tile that the bands touch on the batch's lines is solid. A stale tile is
/// converted, as drawing it would.
bool tiles_are_solid(const Background &background, const BandList &bands)
{
    const LayerSetup layer = BG;
    const bool *const solid = TileCacheSolid[layer.Depth].data();
    TileWords words;
    for (int line = GFX.FirstLine, lines; line <= GFX.LastLine; line += lines) {
        const LayerScroll scroll = LineData[line][background.layer];
        const unsigned y = line + scroll.VOffset;
        lines =
            lines_alike(background.layer, line,
                        std::min<int>(TILE_SIDE - y % TILE_SIDE, GFX.LastLine + 1 - line), 0, true);
        for (const Band &band : bands) {
            const unsigned x = band.left + scroll.HOffset;
            const unsigned width = band.right - band.left;
            const uint16_t *word = read_tiles(background, x, y, width, words);
            for (const uint16_t *end = word + tiles_touched(x, width); word != end; word++) {
                const uint32_t number = tile_number(layer, *word);
                if (layer.TileCacheState[number] == TileState::Stale) [[unlikely]]
                    ConvertTile(layer.Depth, number);
                if (!solid[number])
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool DrawnPlain(int layer)
{
    return !has_mosaic(layer) && !has_column_offsets() && !is_hires_mode();
}

bool BackgroundHides(int layer, const BackgroundFormat &format, const BandList &bands)
{
    if (!DrawnPlain(layer))
        return false;
    const Background background = select_background(layer, format, GFX.MainClip);
    return std::ranges::all_of(bands,
                               [&](Band band) { return lies_within(band, background.bands); }) &&
           tiles_are_solid(background, bands);
}

void DrawBackground(int layer, const BackgroundFormat &format, TileDrawer plain)
{
    const Background background = select_background(layer, format, *GFX.ActiveClip);
    if (has_mosaic(layer))
        draw_mosaic(background, DrawLargePixels);
    else if (has_column_offsets())
        draw_with_column_offsets(background, DrawTiles);
    else if (is_hires_mode() && IPPU.HalfWidth)
        draw_plain(background, scaled_tile_drawer(PixelSize::Half));
    else
        draw_plain(background, plain);
}

} // namespace snes
