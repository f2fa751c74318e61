#include "cores/snes/ppu/sprites.h"

#include "cores/snes/ppu/tile_drawers.h"

#include <algorithm>
#include <functional>
#include <span>

namespace snes {
namespace {

constexpr size_t OBJECTS_PER_LINE = 32;
constexpr int TILES_PER_LINE = 34;
constexpr int MAX_OBJECT_TILES = 8;
constexpr int VERTICAL_POSITIONS = 256; ///< an object below the last wraps to the top

constexpr int FIRST_OBJ_COLOUR = 128;
constexpr int FIRST_BLENDED_PALETTE = 4;
constexpr uint16_t SECOND_SHEET = 0x100; // in a tile number

/// A sprite covers no earlier one, whatever their priorities: it is drawn only where nothing is.
/// The palette, which is part of a tile word's attributes, decides the mark of its colour math.
constexpr TileStyles styles_at(uint8_t rank, ObjMath math)
{
    constexpr uint8_t NOTHING = depth_of(DEPTH_FIRST_LAYER);
    const uint8_t lower =
        depth_of(rank, math == ObjMath::AllPalettes ? PIXEL_TILE_MATH : PIXEL_KEPT);
    const uint8_t upper = depth_of(rank, math == ObjMath::None ? PIXEL_KEPT : PIXEL_TILE_MATH);
    TileStyles styles = make_tile_styles(TILE_4BIT, {NOTHING, NOTHING}, {lower, lower});
    for (uint32_t attributes = 0; attributes < styles.size(); attributes++) {
        if ((attributes << TILE_PALETTE_SHIFT & TILE_PALETTE) >> TILE_PALETTE_SHIFT >=
            FIRST_BLENDED_PALETTE)
            styles[attributes].write_depth = in_every_byte(upper);
    }
    return styles;
}

constexpr std::array<TileStyles, 4> styles_by_priority(ObjMath math)
{
    return {styles_at(4, math), styles_at(8, math), styles_at(12, math), styles_at(16, math)};
}

/// By ObjMath and by priority.
constexpr std::array STYLES = {styles_by_priority(ObjMath::None),
                               styles_by_priority(ObjMath::UpperPalettes),
                               styles_by_priority(ObjMath::AllPalettes)};

struct ObjSize {
    int width, height;
};

/// Small and large, by `PPU.ObjSizeSelect`.
constexpr std::array<std::array<ObjSize, 2>, 8> OBJ_SIZES = {{
    {{{8, 8}, {16, 16}}},
    {{{8, 8}, {32, 32}}},
    {{{8, 8}, {64, 64}}},
    {{{16, 16}, {32, 32}}},
    {{{16, 16}, {64, 64}}},
    {{{32, 32}, {64, 64}}},
    {{{16, 32}, {32, 64}}},
    {{{16, 32}, {32, 32}}},
}};

/// An object's place on the screen.
struct ObjExtent {
    int x;
    int width;
    int height; ///< 0 for an object beside the screen, which counts for no line
    int tiles;  ///< the columns that count against a line's budget
};

struct ObjLineEntry {
    uint8_t object;
    uint8_t row; ///< after the vertical flip
};

struct ObjLineRecord {
    uint8_t RangeTimeOver;
    uint8_t Count;      ///< until the line is listed, every object that it meets
    int16_t TileBudget; ///< what the listed objects leave; negative when they ask too much
    bool Listed;        ///< whether `Entries` hold the objects
    std::array<ObjLineEntry, OBJECTS_PER_LINE> Entries;
};

std::array<ObjExtent, OBJECT_COUNT> extents;
std::array<ObjLineRecord, OVERSCAN_HEIGHT> ObjLines;
/// From each line on, how many lines in a row list every object that they meet, each in full.
std::array<uint8_t, OVERSCAN_HEIGHT + 1> fitting_lines;
bool lists_rotate; ///< each line's list begins one object later than the line above
bool every_line_listed;

ObjExtent extent_of(const PpuObject &object)
{
    const auto [width, height] =
        OBJ_SIZES[PPU.ObjSizeSelect % OBJ_SIZES.size()][object.IsLarge != 0];
    // The console takes an object at -256 for one just beyond the right edge, and fetches a tile.
    const int x = object.PosX == -SCREEN_WIDTH ? SCREEN_WIDTH : object.PosX;
    if (x <= -width || x > SCREEN_WIDTH)
        return {};
    const int counted =
        x < 0 ? x + width + TILE_SIDE - 1 : std::min(width, SCREEN_WIDTH + TILE_SIDE - x);
    return {x, width, height >> IPPU.InterlaceObj, counted / TILE_SIDE};
}

/// Lines of an object, from `first` up to `end`.
struct ObjRun {
    uint8_t object;
    uint8_t first, end;
};

/// The runs of lines that have lists, object by object in the order in which the lines list them
/// (where the lists all begin with the same object). An object near the bottom wraps to the top,
/// so it has two runs.
std::array<ObjRun, 2 * OBJECT_COUNT> runs;
size_t run_count;

std::span<const ObjRun> listed_runs()
{
    return std::span(runs).first(run_count);
}

void find_runs()
{
    constexpr int LIST_COUNT = OVERSCAN_HEIGHT;
    run_count = 0;
    for (unsigned i = 0; i < OBJECT_COUNT; i++) {
        const uint8_t number = (PPU.FirstSprite + i) % OBJECT_COUNT;
        const int top = PPU.Objects[number].PosY;
        const int bottom = top + extents[number].height;
        if (top < std::min(bottom, LIST_COUNT))
            runs[run_count++] = {number, uint8_t(top), uint8_t(std::min(bottom, LIST_COUNT))};
        if (bottom > VERTICAL_POSITIONS)
            runs[run_count++] = {number, 0, uint8_t(bottom - VERTICAL_POSITIONS)};
    }
}

/// Where an object's line `line` is in it, before any flip.
int row_on(const PpuObject &object, int line)
{
    return static_cast<uint8_t>(line - object.PosY);
}

/// The line lists every object that it meets, and each is drawn whole.
bool all_fit(const ObjLineRecord &line)
{
    return line.Count < OBJECTS_PER_LINE && line.TileBudget >= 0;
}

/// Counts the objects and tiles of every line, as if each line listed all it meets: where they
/// fit, that is what the lists would say, and no list needs its entries to be drawn.
void count_by_line()
{
    struct Change {
        int objects, tiles;
    };
    std::array<Change, OVERSCAN_HEIGHT + 1> changes{};
    for (const auto [number, first, end] : listed_runs()) {
        const int tiles = extents[number].tiles;
        changes[first].objects++;
        changes[first].tiles += tiles;
        changes[end].objects--;
        changes[end].tiles -= tiles;
    }
    Change met{};
    for (unsigned line = 0; line < ObjLines.size(); line++) {
        met.objects += changes[line].objects;
        met.tiles += changes[line].tiles;
        ObjLineRecord &record = ObjLines[line];
        record.RangeTimeOver = 0;
        record.Count = met.objects;
        record.TileBudget = TILES_PER_LINE - met.tiles;
        record.Listed = false;
    }
}

void start_list(ObjLineRecord &line)
{
    line.Count = 0;
    line.TileBudget = TILES_PER_LINE;
    line.Listed = true;
}

void list_object(ObjLineRecord &line, uint8_t number, int row)
{
    if (line.Count == OBJECTS_PER_LINE) {
        line.RangeTimeOver |= OBJ_RANGE_OVER;
        return;
    }
    const ObjExtent &extent = extents[number];
    line.TileBudget -= extent.tiles;
    if (line.TileBudget < 0)
        line.RangeTimeOver |= OBJ_TIME_OVER;
    // The flip goes by the width, so each half of an oblong object flips by itself.
    if (PPU.Objects[number].FlipV)
        row ^= extent.width - 1;
    line.Entries[line.Count++] = {number, static_cast<uint8_t>(row)};
}

/// Lists the objects of the lines not yet listed that `wanted` picks.
template <typename Wanted> void list_in_one_order(Wanted wanted)
{
    std::array<bool, OVERSCAN_HEIGHT> listing{};
    bool any = false;
    for (unsigned line = 0; line < ObjLines.size(); line++) {
        if (!ObjLines[line].Listed && wanted(ObjLines[line])) {
            start_list(ObjLines[line]);
            listing[line] = any = true;
        }
    }
    if (!any)
        return;
    for (const auto [number, first, end] : listed_runs()) {
        for (int line = first; line < end; line++) {
            if (listing[line])
                list_object(ObjLines[line], number, row_on(PPU.Objects[number], line));
        }
    }
}

/// Each line begins one object later than the line above.
void list_in_rotating_order()
{
    for (unsigned line = 0; line < ObjLines.size(); line++) {
        start_list(ObjLines[line]);
        ObjLines[line].RangeTimeOver = 0;
        for (unsigned i = 0; i < OBJECT_COUNT; i++) {
            const uint8_t number = (PPU.FirstSprite + line + i) % OBJECT_COUNT;
            const uint8_t row = line - PPU.Objects[number].PosY;
            if (row < extents[number].height)
                list_object(ObjLines[line], number, row);
        }
    }
}

/// The tile words of one row of an object, from left to right. Columns and rows wrap within the
/// sheet of 16 by 16 tiles.
void read_tiles(const PpuObject &object, int row, std::span<uint16_t> words)
{
    const uint8_t first = object.TileNumber + row / TILE_SIDE * TILES_PER_SHEET_ROW;
    const unsigned base =
        (first - first % TILES_PER_SHEET_ROW) | (object.TileNumber & SECOND_SHEET) |
        object.ObjPalette << TILE_PALETTE_SHIFT | (object.FlipH ? TILE_FLIP_H : 0);
    unsigned column = object.FlipH ? first + words.size() - 1 : first;
    for (uint16_t &word : words) {
        word = base | column % TILES_PER_SHEET_ROW;
        column += object.FlipH ? -1 : 1;
    }
}

struct SpriteDrawers {
    TileDrawer draw;
    int doubled; ///< 1 when a sprite's pixel is two on the screen
    const std::array<TileStyles, 4> *styles;
};

SpriteDrawers choose_drawers(ObjMath math)
{
    const auto &styles = STYLES[static_cast<size_t>(math)];
    if (draws_hires())
        return {scaled_tile_drawer(draws_both_fields() ? PixelSize::DoubleBoth
                                                       : PixelSize::DoubleWidth),
                1, &styles};
    return {DrawTiles, 0, &styles};
}

/// Draws the rows of an object that lines from `line` on show, the first of them its listed row
/// `row`, and up to `end` on the screen. They lie in one row of tiles.
void draw_rows(uint8_t number, int row, int line, int lines, int end, const SpriteDrawers &drawers)
{
    const PpuObject &object = PPU.Objects[number];
    const ObjExtent &extent = extents[number];
    std::array<uint16_t, MAX_OBJECT_TILES> words;
    const std::span tiles = std::span(words).first(extent.width / TILE_SIDE);
    read_tiles(object, row, tiles);
    // The rows below go up in the tile, so a vertical flip is left to the tile drawer.
    int tile_row = row % TILE_SIDE;
    if (object.FlipV) {
        for (uint16_t &word : tiles)
            word |= TILE_FLIP_V;
        tile_row ^= TILE_SIDE - 1;
    }

    const uint32_t sheet = object.TileNumber & SECOND_SHEET ? PPU.ObjNameSelect : 0;
    BG.FirstTile = (PPU.ObjNameBase + sheet) >> tile_shift(TILE_4BIT);
    BG.Styles = (*drawers.styles)[object.ObjPriority].data();
    BG.Colours = LineLooks[line].Colours + FIRST_OBJ_COLOUR;
    LinePalettes room;
    const uint16_t *const *palettes =
        lines > 1 ? line_palettes(line, lines, 0, FIRST_OBJ_COLOUR, room) : nullptr;
    for (const Band &band : GFX.ActiveClip->layers[LAYER_OBJ]) {
        const int left = std::max(band.left, extent.x);
        const int width = std::min(band.right, end) - left;
        if (width <= 0)
            continue;
        const unsigned inset = left - extent.x;
        const int first_pixel = inset % TILE_SIDE;
        drawers.draw({&words[inset / TILE_SIDE], first_pixel, width,
                      line * GFX.PixelsPerLine + ((left - first_pixel) << drawers.doubled),
                      tile_row, lines, lines > 1 ? GFX.PixelsPerLine : 0, palettes});
    }
}

/// Draws the line's objects in the order of its list.
void draw_line(int line, const SpriteDrawers &drawers)
{
    // The console fetches tiles from the end of the list, so the first objects go short: an
    // object shows no more than `budget` of its tiles.
    const ObjLineRecord &objects = ObjLines[line];
    int budget = objects.TileBudget;
    for (const ObjLineEntry entry : std::span(objects.Entries).first(objects.Count)) {
        const ObjExtent &extent = extents[entry.object];
        budget += extent.tiles;
        if (budget <= 0)
            continue;
        const int first_tile_x = extent.x < 0 ? extent.x % TILE_SIDE : extent.x;
        draw_rows(entry.object, entry.row, line, 1,
                  std::min(first_tile_x + budget * TILE_SIDE, extent.x + extent.width), drawers);
    }
}

/// Where the lists all begin with the same object, the objects can be drawn one after another,
/// each a row of tiles over several lines at a time: on every line they still come in its list's
/// order. This draws those of the lines whose objects all fit.
void draw_by_tile_rows(const SpriteDrawers &drawers)
{
    const int first_line = GFX.FirstLine, last_line = GFX.LastLine;
    for (const auto [number, first, end] : listed_runs()) {
        const ObjExtent &extent = extents[number];
        const PpuObject &object = PPU.Objects[number];
        const int last = std::min(end - 1, last_line);
        for (int line = std::max<int>(first, first_line), lines; line <= last; line += lines) {
            const int row = row_on(object, line);
            lines = std::min({last + 1 - line, TILE_SIDE - row % TILE_SIDE,
                              static_cast<int>(fitting_lines[line])});
            if (lines == 0) {
                lines = 1; // drawn with its list
                continue;
            }
            draw_rows(number, object.FlipV ? row ^ (extent.width - 1) : row, line, lines,
                      extent.x + extent.width, drawers);
        }
    }
}

/// Lists, where the drawing needs them, the objects of lines that fit.
void list_every_line()
{
    if (!every_line_listed)
        list_in_one_order([](const ObjLineRecord &) { return true; });
    every_line_listed = true;
}

} // namespace

void MvxSetupOBJ()
{
    std::ranges::transform(PPU.Objects, extents.begin(), extent_of);
    lists_rotate = PPU.OamPriorityRotation && PPU.OamByteFlip & PPU.OamAddress & 1;
    every_line_listed = lists_rotate;
    if (lists_rotate) {
        list_in_rotating_order();
    } else {
        find_runs();
        count_by_line();
        list_in_one_order(std::not_fn(all_fit));
    }

    uint8_t overflow = 0;
    for (ObjLineRecord &line : ObjLines)
        line.RangeTimeOver = overflow |= line.RangeTimeOver;
    fitting_lines.back() = 0;
    for (int line = ObjLines.size() - 1; line >= 0; line--)
        fitting_lines[line] = all_fit(ObjLines[line]) ? fitting_lines[line + 1] + 1 : 0;
    IPPU.ObjChanged = false;
}

uint8_t obj_overflow_down_to(int line)
{
    return ObjLines[line].RangeTimeOver;
}

void DrawOBJS(ObjMath math)
{
    select_tiles(TILE_4BIT, PPU.ObjNameBase, nullptr, STYLES[0][0]);
    const SpriteDrawers drawers = choose_drawers(math);
    const bool by_rows = !lists_rotate && !drawers.doubled;
    if (!by_rows)
        list_every_line();
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        if (!(by_rows && fitting_lines[line] != 0))
            draw_line(line, drawers);
    }
    if (by_rows)
        draw_by_tile_rows(drawers);
}

} // namespace snes
