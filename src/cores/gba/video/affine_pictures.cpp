#include "cores/gba/video/affine_pictures.h"

#include "cores/gba/video/tile_strip.h"

#include <algorithm>
#include <array>
#include <bit>

namespace gba {
namespace {

constexpr uint32_t AFFINE_BACKGROUNDS = BACKGROUND_COUNT - FIRST_AFFINE_BACKGROUND;
constexpr uint32_t LARGEST_SIDE_TILES = 1 << (SMALLEST_AFFINE_MAP_SHIFT + 3);
constexpr uint32_t LARGEST_SIDE = TILE_SIDE * LARGEST_SIDE_TILES;
constexpr uint32_t TILES = 256; // a map entry is a byte
constexpr uint32_t TILE_AREA = TILES * TILE_BYTES<8>;

// The bits of BGnCNT that place the map and the tiles and give the size.
constexpr uint32_t SOURCE_BITS = 0xDF0C;
constexpr uint32_t NO_SOURCE = ~0u;

// A picture is made, mended and kept only while it pays for itself. Each line that shows its
// background earns what the picture saves there; making the whole and mending cells after writes
// spend it. Costs are in units of about five instructions: making a cell, looking at a cell's map
// entry, and what a picture saves on a line. So a picture comes once its background has been
// shown on as many lines as making it costs (11 for the smallest map, 683 for the largest), a
// write that would cost more than it has earned drops it, and writes while it is not made count
// as they would if it were: a game that rewrites much of a large map on every frame keeps none.
constexpr int32_t CELL_COST = 12;
constexpr int32_t LOOK_COST = 1;
constexpr int32_t LINE_SAVING = SCREEN_WIDTH * 6 / 5;

template <uint32_t bits> struct bit_set {
    std::array<uint32_t, bits / 32> words{};

    void set_range(uint32_t first, uint32_t last)
    {
        for (uint32_t i = first; i <= last; ++i)
            words[i / 32] |= 1u << i % 32;
    }
    bool has(uint32_t i) const { return words[i / 32] >> i % 32 & 1; }
    bool empty() const
    {
        return std::ranges::all_of(words, [](uint32_t word) { return word == 0; });
    }
    uint32_t count() const
    {
        uint32_t total = 0;
        for (const uint32_t word : words)
            total += std::popcount(word);
        return total;
    }
};

struct picture_record {
    uint32_t source = NO_SOURCE; // of the background it shows or waits for
    bool made = false;
    int32_t credit = 0;                     // earned and not yet spent, up to what making it costs
    int32_t whole_cost = 0;                 // of making it
    bool stale = false;                     // whether one of the two below is not empty
    bit_set<LARGEST_SIDE_TILES> stale_rows; // rows of cells whose map entries were written
    bit_set<TILES> stale_tiles;

    background_control control() const { return {source}; }
    uint32_t side_shift() const { return SMALLEST_AFFINE_MAP_SHIFT + control().size(); }
    uint32_t side_tiles() const { return 1u << side_shift(); }
    uint32_t cells() const { return side_tiles() * side_tiles(); }

    void forget_writes()
    {
        stale = false;
        stale_rows = {};
        stale_tiles = {};
    }
    void forget()
    {
        made = false;
        credit = 0;
        forget_writes();
    }
};

std::array<picture_record, AFFINE_BACKGROUNDS> pictures;
alignas(8) uint8_t texels[AFFINE_BACKGROUNDS][LARGEST_SIDE * LARGEST_SIDE];

// The part of `[start, start + size)` in a page, as offsets from `start`, or false.
bool page_overlap(uint32_t page, uint32_t start, uint32_t size, uint32_t &first, uint32_t &last)
{
    const uint32_t page_start = page << VRAM_PAGE_SHIFT;
    const uint32_t page_end = page_start + (1u << VRAM_PAGE_SHIFT);
    if (page_end <= start || page_start >= start + size)
        return false;
    first = std::max(page_start, start) - start;
    last = std::min(page_end, start + size) - 1 - start;
    return true;
}

void note_write(picture_record &picture, uint32_t page)
{
    const background_control control = picture.control();
    uint32_t first, last;
    bool touched = false;
    if (page_overlap(page, control.map_offset(), picture.cells(), first, last)) {
        touched = true;
        picture.stale_rows.set_range(first >> picture.side_shift(), last >> picture.side_shift());
    }
    if (page_overlap(page, control.tiles_offset(), TILE_AREA, first, last)) {
        touched = true;
        picture.stale_tiles.set_range(first / TILE_BYTES<8>, last / TILE_BYTES<8>);
    }
    picture.stale |= touched;
}

// Hands the pages written since the last look to the pictures.
void take_vram_marks()
{
    if (vram_written.any == 0)
        return;
    vram_written.any = 0;
    for (uint32_t page = 0; page < VRAM_PAGES; ++page) {
        if (vram_written.pages[page] == 0)
            continue;
        vram_written.pages[page] = 0;
        for (picture_record &picture : pictures)
            if (picture.source != NO_SOURCE)
                note_write(picture, page);
    }
}

// Where a row of cells of the map finds its tiles and puts its texels.
struct cell_row {
    const uint8_t *map; // the row's entries
    const uint8_t *tiles;
    uint8_t *texels; // its first
    uint32_t pitch;  // from a row of texels to the next

    // The 8x8 texels of a cell, from its tile.
    [[gnu::always_inline]] void make(uint32_t column) const
    {
        const uint8_t *from = tiles + map[column] * TILE_BYTES<8>;
        uint8_t *to = texels + column * TILE_SIDE;
#pragma GCC unroll 8
        for (uint32_t y = 0; y < TILE_SIDE; ++y, from += TILE_SIDE, to += pitch) {
            store<uint32_t>(to, 0, load<uint32_t>(from, 0));
            store<uint32_t>(to, 4, load<uint32_t>(from, 4));
        }
    }
};

cell_row row_of_cells(const picture_record &picture, uint8_t *picture_texels, uint32_t row)
{
    const background_control control = picture.control();
    const uint32_t pitch = TILE_SIDE << picture.side_shift();
    return {vram + control.map_offset() + (row << picture.side_shift()),
            vram + control.tiles_offset(), picture_texels + row * TILE_SIDE * pitch, pitch};
}

void make_whole(const picture_record &picture, uint8_t *picture_texels)
{
    for (uint32_t row = 0; row < picture.side_tiles(); ++row) {
        const cell_row cells = row_of_cells(picture, picture_texels, row);
        for (uint32_t column = 0; column < picture.side_tiles(); ++column)
            cells.make(column);
    }
}

// What mending the stale cells costs.
int32_t mending_cost(const picture_record &picture)
{
    const int32_t rows = picture.stale_rows.count();
    const int32_t looked_at = picture.stale_tiles.empty() ? 0 : picture.cells();
    return rows * picture.side_tiles() * CELL_COST + looked_at * LOOK_COST;
}

void mend(picture_record &picture, uint8_t *picture_texels)
{
    const bool tiles_changed = !picture.stale_tiles.empty();
    for (uint32_t row = 0; row < picture.side_tiles(); ++row) {
        const bool whole_row = picture.stale_rows.has(row);
        if (!whole_row && !tiles_changed)
            continue;
        const cell_row cells = row_of_cells(picture, picture_texels, row);
        for (uint32_t column = 0; column < picture.side_tiles(); ++column)
            if (whole_row || picture.stale_tiles.has(cells.map[column]))
                cells.make(column);
    }
}

void prepare(uint32_t background)
{
    const uint32_t i = background - FIRST_AFFINE_BACKGROUND;
    picture_record &picture = pictures[i];
    const uint32_t source = control_of(background).bits & SOURCE_BITS;
    if (source != picture.source) [[unlikely]] {
        picture.source = source;
        picture.whole_cost = picture.cells() * CELL_COST;
        picture.forget();
    }
    picture.credit = std::min(picture.credit + LINE_SAVING, picture.whole_cost);
    if (picture.stale) [[unlikely]] {
        const int32_t cost = mending_cost(picture);
        if (cost > picture.credit) {
            picture.forget();
        } else {
            picture.credit -= cost;
            if (picture.made)
                mend(picture, texels[i]);
            picture.forget_writes();
        }
    }
    if (!picture.made && picture.credit == picture.whole_cost) [[unlikely]] {
        make_whole(picture, texels[i]);
        picture.made = true;
        picture.credit = 0;
    }
    affine_picture_of_line[i] = picture.made ? texels[i] : nullptr;
}

} // namespace

void prepare_affine_pictures(uint32_t shown)
{
    take_vram_marks();
    for (uint32_t background = FIRST_AFFINE_BACKGROUND; background < BACKGROUND_COUNT; ++background)
        if (bit(shown, background))
            prepare(background);
}

} // namespace gba
