#include "cores/snes/ppu/sprites.h"

#include "cores/snes/ppu/tile_drawers.h"

#include <algorithm>
#include <bit>
#include <span>

namespace snes {
namespace {

constexpr size_t OBJECTS_PER_LINE = 32;
constexpr int TILES_PER_LINE = 34;
constexpr int MAX_OBJECT_TILES = 8;
constexpr int OBJECT_MASK = OBJECT_COUNT - 1;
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

/// An object as the lists and the drawing take it.
struct ObjExtent {
    int x;
    uint8_t width;
    uint8_t height;   ///< 0 for one beside the screen or below every line, which no line lists
    uint8_t tiles;    ///< the columns that count against a line's budget
    uint8_t row_flip; ///< a row's number, exclusive-or this, is the row that shows
    uint8_t priority;
    uint16_t first_tile; ///< where tile 0 of its sheet lies in the cache
};

/// The tile words of each row of tiles of an object, from left to right.
using ObjTiles = std::array<std::array<uint16_t, MAX_OBJECT_TILES>, MAX_OBJECT_TILES>;

struct ObjLineEntry {
    uint8_t object;
    uint8_t row; ///< before the vertical flip, which the drawing applies
};

/// A line's list. Where the lists all begin with the same object, only lines that overflow are
/// listed; of the others only the overflows count, which are none.
struct ObjLineRecord {
    uint8_t RangeTimeOver;
    uint8_t Count;
    int16_t TileBudget; ///< what the listed objects leave; negative when they ask too much
    std::array<ObjLineEntry, OBJECTS_PER_LINE> Entries;
};

/// Lines of an object, from `first` up to `end`.
struct alignas(uint32_t) ObjRun { // copied as a word
    uint8_t object;
    uint8_t first, end;
    uint8_t first_row; ///< the object's row on the first line, before any flip
    bool operator==(const ObjRun &) const = default;
};

/// The lines that an object meets: none, or one run, or two for one near the bottom that wraps
/// to the top; and the columns that it costs each of them.
struct ObjPlace {
    uint8_t count;
    uint8_t tiles;
    std::array<ObjRun, 2> runs;

    std::span<const ObjRun> lines() const { return std::span(runs).first(count); }
    bool operator==(const ObjPlace &) const = default;
};

// Each object's extent, tiles and place, as the lists were last brought up to date. The objects
// changed since then are listed in `changed`, and are taken again when the lists are next used.
std::array<ObjExtent, OBJECT_COUNT> extents;
std::array<ObjTiles, OBJECT_COUNT> tile_words; ///< of the objects that some line lists
std::array<ObjPlace, OBJECT_COUNT> places;
std::array<uint8_t, OBJECT_COUNT> changed;
size_t changed_count;
std::array<bool, OBJECT_COUNT> is_changed;
/// Of the changed objects, the extent and place that the lists take next, worked out as they
/// change.
std::array<ObjExtent, OBJECT_COUNT> new_extents;
std::array<ObjPlace, OBJECT_COUNT> new_places;
/// Of the objects whose tile words may no longer be those of their look, where some line lists
/// them; an object that no line listed has them read again whenever a line does.
std::array<bool, OBJECT_COUNT> tiles_changed;
/// Beyond this many changed objects, counting every line anew by the runs costs less than
/// counting each object on the lines that it leaves and meets.
constexpr size_t FEW_CHANGED = 32;
bool recount; ///< the lines are to be counted anew by the runs once these are in order

/// What a line meets: its objects above the tiles that they cost, added and compared at once.
using LineCount = uint32_t;
constexpr int OBJECTS_SHIFT = 16;

/// Also of what a line gains or loses, whose parts may be negative.
constexpr LineCount line_count(int objects, int tiles)
{
    return static_cast<LineCount>(objects * (1 << OBJECTS_SHIFT) + tiles);
}

constexpr int objects_of(LineCount count)
{
    return count >> OBJECTS_SHIFT;
}

/// What each line meets, by the places.
std::array<LineCount, OVERSCAN_HEIGHT> line_counts;

/// The runs of lines that have lists, object by object in the order of their numbers. The lines
/// list them from the runs of `PPU.FirstSprite` on, where they all begin with the same object, and
/// then from the first run up to those.
std::array<ObjRun, 2 * OBJECT_COUNT> runs;
size_t run_count;
/// Where the runs of each object begin, and of those that follow it: run_count for the last.
std::array<uint16_t, OBJECT_COUNT> run_starts;
bool runs_stale; ///< an object's number of runs changed since they were put in order
bool relist;     ///< the order changed where the lists depend on it

// The lists, made from the counts and the runs.
std::array<ObjLineRecord, OVERSCAN_HEIGHT> ObjLines;
/// From each line on, how many lines in a row fit, where the lists all begin with the same object.
std::array<uint8_t, OVERSCAN_HEIGHT> fitting_lines;
bool lists_rotate;        ///< each line's list begins one object later than the line above
bool some_line_overflows; ///< or may, where the lists rotate

std::span<const ObjRun> listed_runs()
{
    return std::span(runs).first(run_count);
}

/// Pending lines before a change of their looks keep the order in which they would have been
/// drawn had a new first sprite drawn them: from `kept_orders_from` on, the lines up to each
/// entry's `end` list their objects from its `first`. The lines below the last take
/// `PPU.FirstSprite`. Every batch draws them all, since they lie before the change of looks.
struct KeptOrder {
    int end;
    uint8_t first;
};
std::array<KeptOrder, OVERSCAN_HEIGHT> kept_orders;
size_t kept_order_count;
int kept_orders_from;

std::span<const KeptOrder> listed_kept_orders()
{
    return std::span(kept_orders).first(kept_order_count);
}

/// The end of the pending lines that keep an order of their own, or where they begin.
int kept_orders_end()
{
    return kept_order_count == 0 ? IPPU.PreviousLine : kept_orders[kept_order_count - 1].end;
}

/// Nothing for an object that no line lists.
[[gnu::always_inline]] inline ObjExtent extent_of(const PpuObject &object)
{
    const auto [width, full_height] =
        OBJ_SIZES[PPU.ObjSizeSelect % OBJ_SIZES.size()][object.IsLarge != 0];
    const int height = full_height >> IPPU.InterlaceObj;
    const bool below_every_line =
        object.PosY >= OVERSCAN_HEIGHT && object.PosY + height <= VERTICAL_POSITIONS;
    // The console takes an object at -256 for one just beyond the right edge, and fetches a tile.
    const int x = object.PosX == -SCREEN_WIDTH ? SCREEN_WIDTH : object.PosX;
    if (x <= -width || x > SCREEN_WIDTH || below_every_line)
        return {};
    const int counted =
        x < 0 ? x + width + TILE_SIDE - 1 : std::min(width, SCREEN_WIDTH + TILE_SIDE - x);
    const uint32_t sheet = object.TileNumber & SECOND_SHEET ? PPU.ObjNameSelect : 0;
    return {
        .x = x,
        .width = static_cast<uint8_t>(width),
        .height = static_cast<uint8_t>(height),
        .tiles = static_cast<uint8_t>(counted / TILE_SIDE),
        // The flip goes by the width, so each half of an oblong object flips by itself.
        .row_flip = static_cast<uint8_t>(object.FlipV ? width - 1 : 0),
        .priority = object.ObjPriority,
        .first_tile = static_cast<uint16_t>((PPU.ObjNameBase + sheet) >> tile_shift(TILE_4BIT)),
    };
}

[[gnu::always_inline]] inline ObjPlace place_of(uint8_t number, const PpuObject &object,
                                                const ObjExtent &extent)
{
    constexpr int LIST_COUNT = OVERSCAN_HEIGHT;
    ObjPlace place{.count = 0, .tiles = extent.tiles, .runs = {}};
    if (extent.height == 0)
        return place;
    const int top = object.PosY, bottom = top + extent.height;
    if (top < LIST_COUNT)
        place.runs[place.count++] = {number, uint8_t(top), uint8_t(std::min(bottom, LIST_COUNT)),
                                     0};
    if (bottom > VERTICAL_POSITIONS)
        place.runs[place.count++] = {number, 0, uint8_t(bottom - VERTICAL_POSITIONS),
                                     uint8_t(VERTICAL_POSITIONS - top)};
    return place;
}

/// Columns and rows of tiles wrap within the sheet of 16 by 16. The tile drawer, told by the
/// words, flips each tile.
[[gnu::always_inline]] inline void read_tiles(const PpuObject &object, const ObjExtent &extent,
                                              ObjTiles &words)
{
    const unsigned attributes = (object.TileNumber & SECOND_SHEET) |
                                object.ObjPalette << TILE_PALETTE_SHIFT |
                                (object.FlipH ? TILE_FLIP_H : 0) | (object.FlipV ? TILE_FLIP_V : 0);
    const int columns = extent.width / TILE_SIDE;
    // A flipped row of an object that interlace shortens may lie below its height.
    const int rows = std::max(extent.height, extent.width) / TILE_SIDE;
    for (int row = 0; row < rows; row++) {
        const uint8_t first = object.TileNumber + row * TILES_PER_SHEET_ROW;
        const unsigned base = (first - first % TILES_PER_SHEET_ROW) | attributes;
        for (int i = 0; i < columns; i++) {
            const unsigned column = object.FlipH ? first + columns - 1 - i : first + i;
            words[row][i] = base | column % TILES_PER_SHEET_ROW;
        }
    }
}

/// What the counts gain from one line to the line above it. Counted from the bottom up, a run is
/// met first at its last line and left above its first.
std::array<LineCount, OVERSCAN_HEIGHT + 1> line_changes;
bool counted_by_changes; ///< the lines are counted from `line_changes` as they are next listed

/// Counts every line anew by the runs, as the lines are next listed.
void count_all_lines()
{
    line_changes.fill(0);
    for (const auto [number, first, end, _] : listed_runs()) {
        const LineCount met = line_count(1, places[number].tiles);
        line_changes[end] += met;
        line_changes[first] -= met;
    }
    counted_by_changes = true;
}

void count_place(const ObjPlace &place, int sign)
{
    const LineCount met = line_count(sign, sign * place.tiles);
    for (const auto [_, first, end, __] : place.lines()) {
        for (int line = first; line < end; line++)
            line_counts[line] += met;
    }
}

void forget_changes()
{
    for (const uint8_t number : std::span(changed).first(changed_count))
        is_changed[number] = false;
    changed_count = 0;
}

/// Of a place that has some. Two stores, where a loop would copy through a call.
void append_runs_at(size_t index, const ObjPlace &place)
{
    runs[index] = place.runs[0];
    if (place.count == 2)
        runs[index + 1] = place.runs[1];
}

void append_runs(uint8_t number, const ObjPlace &place)
{
    run_starts[number] = run_count;
    if (place.count != 0)
        append_runs_at(run_count, place);
    run_count += place.count;
}

/// Works out every object's extent, place and, if some line lists it, tiles, and puts the runs in
/// order.
void place_all_objects()
{
    run_count = 0;
    for (unsigned number = 0; number < OBJECT_COUNT; number++) {
        const PpuObject &object = PPU.Objects[number];
        const ObjExtent &extent = extents[number] = extent_of(object);
        const ObjPlace &place = places[number] = place_of(number, object, extent);
        append_runs(number, place);
        if (place.count != 0)
            read_tiles(object, extent, tile_words[number]);
    }
    runs_stale = false;
    count_all_lines();
    forget_changes();
}

/// Takes the objects changed since the lists were made: the tile words of one that some line lists
/// are rewritten in place, and a new place is counted on the lines that it leaves and those that
/// it meets, or where many changed, every line is counted anew by the runs. The result says
/// whether any object moved.
bool take_changed_objects()
{
    bool moved = false;
    const bool each_line = changed_count <= FEW_CHANGED;
    for (const uint8_t number : std::span(changed).first(changed_count)) {
        const ObjExtent &extent = new_extents[number];
        const ObjPlace &place = new_places[number];
        ObjPlace &before = places[number];
        if (place.count != 0 && (before.count == 0 || tiles_changed[number])) {
            read_tiles(PPU.Objects[number], extent, tile_words[number]);
            tiles_changed[number] = false;
        }
        if (place != before) {
            // The runs of an object that keeps their number are rewritten where they lie.
            if (place.count != before.count)
                runs_stale = true;
            else if (!runs_stale && place.count != 0)
                append_runs_at(run_starts[number], place);
            if (each_line) {
                count_place(before, -1);
                count_place(place, 1);
            }
            before = place;
            moved = true;
        }
        extents[number] = extent;
    }
    recount = !each_line && moved;
    forget_changes();
    return moved;
}

void order_runs()
{
    run_count = 0;
    for (unsigned number = 0; number < OBJECT_COUNT; number++)
        append_runs(number, places[number]);
    runs_stale = false;
}

/// Where the runs in the order from `first` begin in the order from `PPU.FirstSprite`: from 0 up to
/// run_count, both of which leave the order as it is.
size_t runs_before(uint8_t first)
{
    const int turn = run_starts[first] - run_starts[PPU.FirstSprite];
    return turn < 0 ? turn + run_count : turn;
}

/// Calls `visit(first, end, turn)` for the lines from `first` up to `end` in spans that list their
/// objects in one order, that from the run at `turn` in the order from `PPU.FirstSprite`.
template <typename Visit> void for_each_order(int first, int end, Visit visit)
{
    int line = first;
    const auto up_to = [&](int order_end, uint8_t first_sprite) {
        const int span_end = std::min(order_end, end);
        if (line < span_end) {
            visit(line, span_end, runs_before(first_sprite));
            line = span_end;
        }
    };
    if (kept_order_count != 0) {
        up_to(kept_orders_from, PPU.FirstSprite);
        for (const auto [order_end, order_first] : listed_kept_orders())
            up_to(order_end, order_first);
    }
    up_to(end, PPU.FirstSprite);
}

// Most lines meet fewer objects and tiles than the console shows on a line. The list of such a
// line holds all of them, whatever their order, and each is drawn whole: it is enough to count
// what each line meets, and the drawing takes their rows from the runs. Only the lines that
// overflow are listed object by object, in the console's order.

/// A line that meets these lists them all, and each is drawn whole. Both parts are tested by one
/// mask: of the objects from the first that is too many on, and of the tiles moved to where
/// the first that is too many sets the half's top bit.
constexpr bool fit(LineCount count)
{
    static_assert(std::has_single_bit(OBJECTS_PER_LINE));
    constexpr LineCount top_bit = 1 << (OBJECTS_SHIFT - 1);
    constexpr LineCount too_many = ~LineCount{OBJECTS_PER_LINE - 1} << OBJECTS_SHIFT | top_bit;
    return ((count + (top_bit - TILES_PER_LINE - 1)) & too_many) == 0;
}
static_assert(fit(line_count(OBJECTS_PER_LINE - 1, TILES_PER_LINE)));
static_assert(!fit(line_count(OBJECTS_PER_LINE, 0)) && !fit(line_count(0, TILES_PER_LINE + 1)));
static_assert(!fit(line_count(OBJECT_COUNT, OBJECT_COUNT *MAX_OBJECT_TILES)));

void start_list(ObjLineRecord &line)
{
    line.Count = 0;
    line.TileBudget = TILES_PER_LINE;
}

/// Finds how many lines in a row fit from each line, and starts the lists of the lines that their
/// objects do not fit. The result says whether there are any.
template <bool counting> bool find_fitting_lines()
{
    if (some_line_overflows) { // the lines have overflows of the last lists
        for (ObjLineRecord &line : ObjLines)
            line.RangeTimeOver = 0;
    }
    uint8_t fitting = 0;
    bool overflows = false;
    LineCount count = 0;
    for (int line = ObjLines.size() - 1; line >= 0; line--) {
        if (counting)
            line_counts[line] = count += line_changes[line + 1];
        if (fit(line_counts[line])) {
            fitting++;
        } else {
            fitting = 0;
            start_list(ObjLines[line]);
            ObjLines[line].RangeTimeOver = 0;
            overflows = true;
        }
        fitting_lines[line] = fitting;
    }
    return overflows;
}

void list_object(ObjLineRecord &line, uint8_t number, int row)
{
    if (line.Count == OBJECTS_PER_LINE) {
        line.RangeTimeOver |= OBJ_RANGE_OVER;
        return;
    }
    line.TileBudget -= extents[number].tiles;
    if (line.TileBudget < 0)
        line.RangeTimeOver |= OBJ_TIME_OVER;
    line.Entries[line.Count++] = {number, static_cast<uint8_t>(row)};
}

/// Calls `visit(run)` for the runs in the order from the one at `turn` in the order from
/// `PPU.FirstSprite`.
template <typename Visit> void visit_runs_from(size_t turn, Visit visit)
{
    size_t from = run_starts[PPU.FirstSprite] + turn;
    if (from >= run_count)
        from -= run_count;
    for (const ObjRun &run : listed_runs().subspan(from))
        visit(run);
    for (const ObjRun &run : listed_runs().first(from))
        visit(run);
}

/// Lists in the order from the run at `turn` the objects of the lines from `first_line` up to
/// `end_line` that they do not fit.
void list_overflowing_lines(int first_line, int end_line, size_t turn)
{
    visit_runs_from(turn, [&](const ObjRun &run) {
        for (int line = std::max<int>(run.first, first_line);
             line < std::min<int>(run.end, end_line); line++) {
            if (fitting_lines[line] == 0)
                list_object(ObjLines[line], run.object, run.first_row + line - run.first);
        }
    });
}

/// Lists in order the objects of the lines that they do not fit, each line in its own order.
void list_overflowing_lines()
{
    for_each_order(0, OVERSCAN_HEIGHT, [](int first, int end, size_t turn) {
        list_overflowing_lines(first, end, turn);
    });
}

/// Each line begins one object later than the line above. A line visits only the objects that it
/// meets, which it keeps one bit each by number.
void list_in_rotating_order()
{
    constexpr int WORD_BITS = 32;
    std::array<std::array<uint32_t, OBJECT_COUNT / WORD_BITS>, OVERSCAN_HEIGHT> met{};
    for (const auto [number, first, end, _] : listed_runs()) {
        for (int line = first; line < end; line++)
            met[line][number / WORD_BITS] |= 1u << number % WORD_BITS;
    }
    for (unsigned line = 0; line < ObjLines.size(); line++) {
        ObjLineRecord &list = ObjLines[line];
        start_list(list);
        list.RangeTimeOver = 0;
        // From the first object's word to the last, and back to the first for those below it.
        const unsigned start = (PPU.FirstSprite + line) % OBJECT_COUNT;
        const uint32_t from_start = UINT32_MAX << start % WORD_BITS;
        for (unsigned i = 0; i <= met[line].size(); i++) {
            const unsigned word = (start / WORD_BITS + i) % met[line].size();
            uint32_t objects = met[line][word];
            if (i == 0)
                objects &= from_start;
            else if (i == met[line].size())
                objects &= ~from_start;
            for (; objects != 0; objects &= objects - 1) {
                const uint8_t number = word * WORD_BITS + std::countr_zero(objects);
                list_object(list, number, static_cast<uint8_t>(line - PPU.Objects[number].PosY));
            }
        }
    }
}

/// Whether lines from `first` up to `end` meet any of these runs.
[[gnu::always_inline]] inline bool lines_meet(const ObjPlace &place, int first, int end)
{
    const auto meets = [&](const ObjRun &run) { return run.first < end && run.end > first; };
    return place.count != 0 && (meets(place.runs[0]) || (place.count == 2 && meets(place.runs[1])));
}

/// Where the lines now show an object, which the lists may not have taken yet.
const ObjPlace &shown_place(uint8_t number)
{
    return is_changed[number] ? new_places[number] : places[number];
}

/// Whether lines from `first_line` up to `end` show any of `count` objects from `number` on.
[[gnu::always_inline]] inline bool lines_show_objects(unsigned number, unsigned count,
                                                      int first_line, int end)
{
    for (; count != 0; count--, number = (number + 1) % OBJECT_COUNT) {
        if (lines_meet(shown_place(number), first_line, end))
            return true;
    }
    return false;
}

/// Whether the pending lines before a change of their looks that take `PPU.FirstSprite` list
/// their objects in the same order from `first`. A new first sprite sends the objects from the old
/// one up to it to the end of the order: the order of a line stays where it shows none of those or
/// none of the others. The shorter of the two is searched first.
bool order_kept_before_look_change(uint8_t first)
{
    const int from = kept_orders_end();
    if (IPPU.LookChangeLine <= from)
        return true; // no such line
    if (IPPU.ObjChanged)
        return false; // the places wait to be made
    const unsigned sent_back = (first - PPU.FirstSprite) & OBJECT_MASK;
    const unsigned staying = OBJECT_COUNT - sent_back;
    const auto shown = [from](unsigned number, unsigned count) {
        return lines_show_objects(number, count, from, IPPU.LookChangeLine);
    };
    if (sent_back <= staying)
        return !shown(PPU.FirstSprite, sent_back) || !shown(first, staying);
    return !shown(first, staying) || !shown(PPU.FirstSprite, sent_back);
}

/// The pending lines before the change of their looks that take `PPU.FirstSprite` keep it.
void keep_order_before_look_change()
{
    if (kept_order_count == 0)
        kept_orders_from = IPPU.PreviousLine;
    kept_orders[kept_order_count++] = {IPPU.LookChangeLine, PPU.FirstSprite};
}

struct SpriteDrawers {
    TileDrawer draw;
    int doubled; ///< 1 when a sprite's pixel is two on the screen
    const std::array<TileStyles, 4> *styles;
    bool palettes; ///< the lines of the batch differ in their palettes
};

SpriteDrawers choose_drawers(ObjMath math)
{
    const auto &styles = STYLES[static_cast<size_t>(math)];
    if (draws_hires())
        return {scaled_tile_drawer(draws_both_fields() ? PixelSize::DoubleBoth
                                                       : PixelSize::DoubleWidth),
                1, &styles, !GFX.OnePalette};
    return {DrawTiles, 0, &styles, !GFX.OnePalette};
}

/// Draws the rows of an object that lines from `line` on show, the first of them its listed row
/// `row`, and up to `end` on the screen. They lie in one row of tiles.
[[gnu::always_inline]] inline void draw_rows(uint8_t number, unsigned row, int line, int lines,
                                             int end, const SpriteDrawers &drawers)
{
    const ObjExtent &extent = extents[number];
    const uint16_t *words = tile_words[number][row / TILE_SIDE].data();
    // A flipped object's listed row counts from the bottom of its tile; the drawer wants the row
    // that shows, and finds it in the tile's upside-down copy.
    const int tile_row = (row ^ extent.row_flip) % TILE_SIDE;
    BG.FirstTile = extent.first_tile;
    BG.Styles = (*drawers.styles)[extent.priority].data();
    BG.Colours = LineLooks[line].Colours + FIRST_OBJ_COLOUR;
    LinePalettes room;
    const uint16_t *const *palettes = lines > 1 && drawers.palettes
                                          ? line_palettes(line, lines, 0, FIRST_OBJ_COLOUR, room)
                                          : nullptr;
    for (const Band &band : GFX.ActiveClip->layers[LAYER_OBJ]) {
        const int left = std::max(band.left, extent.x);
        const int width = std::min(band.right, end) - left;
        if (width <= 0)
            continue;
        const unsigned inset = left - extent.x;
        const int first_pixel = inset % TILE_SIDE;
        drawers.draw({words + inset / TILE_SIDE, first_pixel, width,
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
        draw_rows(entry.object, entry.row ^ extent.row_flip, line, 1,
                  std::min(first_tile_x + budget * TILE_SIDE, extent.x + extent.width), drawers);
    }
}

/// Where the lists all begin with the same object, the objects can be drawn one after another,
/// each a row of tiles over several lines at a time: on every line they still come in its list's
/// order. This draws those of the lines whose objects all fit.
void draw_by_tile_rows(int first_line, int last_line, size_t turn, const SpriteDrawers &drawers)
{
    visit_runs_from(
        turn, [&](const ObjRun &run) __attribute__((always_inline)) {
            const auto [number, first, end, first_row] = run;
            const ObjExtent &extent = extents[number];
            const int last = std::min(end - 1, last_line);
            for (int line = std::max<int>(first, first_line), lines; line <= last; line += lines) {
                const unsigned row = first_row + line - first;
                lines = std::min({last + 1 - line, static_cast<int>(TILE_SIDE - row % TILE_SIDE),
                                  static_cast<int>(fitting_lines[line])});
                if (lines == 0) {
                    lines = 1; // drawn with its list
                    continue;
                }
                draw_rows(number, row ^ extent.row_flip, line, lines, extent.x + extent.width,
                          drawers);
            }
        });
}

/// Draws the sprites of lines `first` to `last`, which list their objects from the run at `turn`.
void draw_lines(int first, int last, size_t turn, const SpriteDrawers &drawers)
{
    if (some_line_overflows) {
        for (int line = first; line <= last; line++) {
            if (lists_rotate || fitting_lines[line] == 0)
                draw_line(line, drawers);
        }
    }
    if (!lists_rotate)
        draw_by_tile_rows(first, last, turn, drawers);
}

/// Draws the sprites of lines `first` to `last`, each in its own order.
void draw_lines(int first, int last, const SpriteDrawers &drawers)
{
    for_each_order(first, last + 1, [&drawers](int span_first, int end, size_t turn) {
        draw_lines(span_first, end - 1, turn, drawers);
    });
}

/// A line for which the picture unit fetched no sprites, because the screen was off while it
/// did, or found none.
bool without_sprites(int line)
{
    return LineWithoutSprites[line] || objects_of(line_counts[line]) == 0;
}

/// Notes the change of an object, whose extent and place the lists take when they are next used.
[[gnu::always_inline]] inline void take_change(uint8_t number, const PpuObject &object,
                                               bool new_tiles, const ObjExtent &extent,
                                               const ObjPlace &place, bool listed)
{
    new_extents[number] = extent;
    new_places[number] = place;
    PPU.Objects[number] = object;
    tiles_changed[number] |= new_tiles;
    if (!listed)
        return;
    if (!is_changed[number]) {
        is_changed[number] = true;
        changed[changed_count++] = number;
    }
    IPPU.ObjListsStale = true;
    // So many are placed anew, and the changes that follow need not be noted.
    if (changed_count > FEW_CHANGED && IPPU.PreviousLine == IPPU.CurrentLine)
        IPPU.ObjChanged = true;
}

/// A change that the pending lines, or those that keep an order of their own, are drawn before.
[[gnu::noinline]] void draw_and_change(uint8_t number, const PpuObject &object, bool new_tiles,
                                       bool all_lines)
{
    if (all_lines)
        FLUSH_REDRAW();
    else
        MvxDrawBeforeLookChanges();
    // After the lines drawn, which take the object's earlier changes.
    const ObjExtent extent = extent_of(object);
    take_change(number, object, new_tiles, extent, place_of(number, object, extent), true);
}

/// Where lines are pending, the change is taken as one of few, which may draw them; otherwise the
/// objects are placed anew before the next lines are drawn.
[[gnu::noinline]] void change_while_all_wait(uint8_t number, const PpuObject &object,
                                             bool new_tiles)
{
    if (IPPU.PreviousLine == IPPU.CurrentLine) {
        PPU.Objects[number] = object;
        return;
    }
    MvxSetupOBJ();
    MvxChangeObject(number, object, new_tiles);
}

/// A new first sprite where the lists rotate by line, before or after it: the lines before a
/// change of their looks are drawn in the old order, and the lists are made anew.
[[gnu::noinline]] void reorder_by_line(uint8_t first, bool by_line)
{
    MvxDrawBeforeLookChanges();
    relist = IPPU.ObjListsStale = true;
    PPU.FirstSprite = first;
    IPPU.ObjRotateByLine = by_line;
}

} // namespace

void MvxSetupOBJ()
{
    if (IPPU.ObjChanged)
        place_all_objects();
    else if (!take_changed_objects() && !relist && !runs_stale)
        return void(IPPU.ObjListsStale = false); // no object moved, and the order is as listed
    if (runs_stale)
        order_runs();
    if (recount) {
        count_all_lines();
        recount = false;
    }
    some_line_overflows =
        counted_by_changes ? find_fitting_lines<true>() : find_fitting_lines<false>();
    counted_by_changes = false;
    lists_rotate = IPPU.ObjRotateByLine;
    if (lists_rotate) {
        list_in_rotating_order();
        some_line_overflows = true;
    } else if (some_line_overflows) {
        list_overflowing_lines();
    }

    if (some_line_overflows) {
        uint8_t overflow = 0;
        for (ObjLineRecord &line : ObjLines)
            line.RangeTimeOver = overflow |= line.RangeTimeOver;
    }
    IPPU.ObjChanged = IPPU.ObjListsStale = relist = false;
}

void MvxChangeObject(uint8_t number, const PpuObject &object, bool new_tiles)
{
    if (IPPU.ObjChanged) [[unlikely]]
        return change_while_all_wait(number, object, new_tiles);
    const ObjExtent extent = extent_of(object);
    const ObjPlace after = place_of(number, object, extent);
    bool listed = true;
    if (IPPU.PreviousLine != IPPU.CurrentLine) {
        const ObjPlace &before = shown_place(number);
        // The lines that keep an order of their own are drawn before it where they show it, and
        // all pending lines where the others do. One that no line meets, before and after, is
        // left out of the changes, unless it is one of them already.
        const int kept_end = kept_orders_end();
        const auto meet = [&](int first, int end) {
            return lines_meet(before, first, end) || lines_meet(after, first, end);
        };
        if (before.count == 0 && after.count == 0)
            listed = is_changed[number];
        else if (meet(kept_end, IPPU.CurrentLine))
            return draw_and_change(number, object, new_tiles, true);
        else if (kept_end > IPPU.PreviousLine && meet(IPPU.PreviousLine, kept_end))
            return draw_and_change(number, object, new_tiles, false);
    }
    take_change(number, object, new_tiles, extent, after, listed);
}

void MvxReorderOBJ(uint8_t first, bool by_line)
{
    if (by_line || IPPU.ObjRotateByLine) [[unlikely]]
        return reorder_by_line(first, by_line);
    // The order is the same where no run lies between the old first object and the new, as the
    // runs show where no object changed since they were made.
    const bool in_order = !IPPU.ObjChanged && !runs_stale && changed_count == 0;
    const size_t turn = in_order ? runs_before(first) : 0;
    if (!in_order || (turn != 0 && turn != run_count)) {
        // Lines that keep their order look the same in the new one; otherwise, as while objects
        // move line after line, the pending lines before a change of their looks keep the old
        // order. The runs are visited from the new first object on: only the lists that they
        // overflow take the order.
        if (!order_kept_before_look_change(first))
            keep_order_before_look_change();
        if (some_line_overflows)
            relist = IPPU.ObjListsStale = true;
    }
    PPU.FirstSprite = first;
    IPPU.ObjRotateByLine = false;
}

void MvxObjLinesDrawn()
{
    if (kept_order_count == 0)
        return;
    kept_order_count = 0;
    // Their lists were made in their orders.
    if (some_line_overflows)
        relist = IPPU.ObjListsStale = true;
}

uint8_t obj_overflow_down_to(int line)
{
    return ObjLines[line].RangeTimeOver;
}

void DrawOBJS(ObjMath math)
{
    select_tiles(TILE_4BIT, PPU.ObjNameBase, nullptr, STYLES[0][0]);
    const SpriteDrawers drawers = choose_drawers(math);
    if (GFX.LastLine < FirstLineWithoutSprites)
        return draw_lines(GFX.FirstLine, GFX.LastLine, drawers);
    // In runs of lines with sprites, drawn together; the lines between are skipped.
    for (int line = GFX.FirstLine, last; line <= GFX.LastLine; line = last + 1) {
        for (; line <= GFX.LastLine && without_sprites(line); line++) {
        }
        for (last = line; last < GFX.LastLine && !LineWithoutSprites[last + 1];)
            last++;
        if (line <= GFX.LastLine)
            draw_lines(line, last, drawers);
    }
}

} // namespace snes
