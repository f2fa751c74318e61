#include "cores/snes/ppu/tile_drawers.h"

#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>

namespace snes {
namespace {

// Pixels are handled in groups of four, one to each byte of a word.
constexpr int GROUP_SIZE = 4;

constexpr uint8_t byte_of(uint32_t group, int x)
{
    return static_cast<uint8_t>(group >> 8 * x);
}

/// Has the top bit of each byte set where the pixel is opaque.
template <bool marked> constexpr uint32_t opaque_pixels(uint32_t group)
{
    if constexpr (marked)
        return group;
    return nonzero_bytes(group);
}

constexpr bool covers(const TileStyle &style, uint8_t depth)
{
    return (style.test_depth - depth) & 0x80;
}

constexpr uint8_t pixel_of(TileRow row, int x)
{
    return byte_of(x < GROUP_SIZE ? row.left : row.right, x % GROUP_SIZE);
}

/// The colours of a tile's palette, looked up by a pixel as the cache keeps it. A marked pixel is
/// already an offset in bytes; the style's offset takes the mark off again.
template <bool marked> class Pens {
public:
    Pens() = default;
    Pens(const uint16_t *colours, const TileStyle &style)
        : origin(reinterpret_cast<uintptr_t>(colours) + style.colours)
    {
    }

    uint16_t operator[](uint32_t pixel) const
    {
        return *reinterpret_cast<const uint16_t *>(origin + (marked ? pixel : 2 * pixel));
    }

private:
    uintptr_t origin = 0; ///< what a pixel's offset in bytes is added to
};

/// The row that lies `bytes` further on in the cache.
inline const TileRow *bytes_on(const TileRow *row, int bytes)
{
    return reinterpret_cast<const TileRow *>(reinterpret_cast<const uint8_t *>(row) + bytes);
}

/// A tile word, looked up.
template <bool marked> struct Paint {
    TileStyle style;
    const TileRow *rows;
    Pens<marked> pens;
    uint16_t hole = 0; ///< what a layer that fills its holes puts where it is transparent

    /// The cached row that shows as row `row` of the tile.
    const TileRow *row_at(int row) const { return bytes_on(rows, style.flip) + row; }
};

/// False for a blank tile.
template <bool marked>
[[gnu::always_inline]] inline bool fetch_tile(const LayerSetup &layer, uint32_t word,
                                              Paint<marked> &paint)
{
    if (!find_rows(layer, word, paint.rows))
        return false;
    paint.style = layer.Styles[word >> TILE_PALETTE_SHIFT];
    paint.pens = Pens<marked>(layer.Colours, paint.style);
    return true;
}

/// Puts `hole` on the pixels of a group, or of a row where `inside` is 64 bits wide, that `inside`
/// marks. Where `pairs` is 0 or 1, the pixels from that one on lie in pairs that are words of the
/// buffer.
template <int pairs, typename Inside>
[[gnu::always_inline]] inline void fill_holes(uint16_t *pixels, Inside inside, uint16_t hole)
{
    constexpr int pixel_count = sizeof(Inside);
    if (pairs >= 0 && inside == static_cast<Inside>(~Inside{0} / 0xFF * 0x80)) {
        const uint32_t pair = hole * 0x10001u;
        if (pairs)
            pixels[0] = pixels[pixel_count - 1] = hole;
#pragma GCC unroll 4
        for (int x = pairs; x + 1 < pixel_count; x += 2)
            std::memcpy(std::assume_aligned<sizeof(pair)>(pixels + x), &pair, sizeof(pair));
        return;
    }
#pragma GCC unroll 8
    for (int x = 0; x < pixel_count; x++) {
        if (inside >> (8 * x + 7) & 1)
            pixels[x] = hole;
    }
}

/// Unless `tested`, nothing in the buffer covers the group. Where `aligned`, its depths are a word
/// of the buffer. Where it fills `holes`, nothing covers it either, and the pixels of `inside`
/// that it leaves transparent take `paint.hole`, their depths staying as the fills left them;
/// where `pairs` is 0 or 1, its pixels from that one on lie in pairs that are words of the buffer.
template <bool marked, bool tested = true, bool aligned = false, bool holes = false,
          int pairs = aligned ? 0 : -1>
[[gnu::always_inline]] inline void draw_group(uint32_t group, PixelCursor at, int left,
                                              const Paint<marked> &paint,
                                              uint32_t inside = TOP_BITS)
{
    uint8_t *const depths = at_word<aligned>(at.depth + left);
    // A transparent group shows nowhere, as a hidden one does: few groups are, and testing for
    // them first costs the others more than it saves.
    uint32_t shown = opaque_pixels<marked>(group) & TOP_BITS;
    if constexpr (tested)
        shown &= paint.style.test_depth - load_le32(depths);
    if (shown == TOP_BITS) {
        store_le32(depths, paint.style.write_depth);
#pragma GCC unroll 4
        for (int x = 0; x < GROUP_SIZE; x++)
            at.paint<ColourMath::None>(left + x, paint.pens[byte_of(group, x)]);
    } else if (holes || shown != 0) {
        // The hole's colour goes everywhere first, where a test of each pixel would cost more.
        if constexpr (holes) {
            fill_holes<pairs>(at.screen + left, inside, paint.hole);
        }
        // Each pixel's bit is tested as the sign of a shifted copy, which needs no mask.
#pragma GCC unroll 4
        for (int x = 0; x < GROUP_SIZE; x++) {
            if (static_cast<int32_t>(shown << (24 - 8 * x)) < 0) {
                at.depth[left + x] = static_cast<uint8_t>(paint.style.write_depth);
                at.paint<ColourMath::None>(left + x, paint.pens[byte_of(group, x)]);
            }
        }
    }
}

/// Keeps the pixels that are even in the cached tile, which a flip has moved to the odd places.
template <bool marked> void draw_half_row(TileRow row, PixelCursor at, const Paint<marked> &paint)
{
    const bool flipped = paint.style.flip & ROWS_MIRRORED;
    uint32_t group = 0;
    for (int x = 0; x < GROUP_SIZE; x++)
        group |= uint32_t{pixel_of(row, 2 * x + flipped)} << 8 * x;
    draw_group(group, at, 0, paint);
}

/// Only the depth at the top left of each enlarged pixel is tested.
template <int height, bool marked>
void draw_double_row(TileRow row, PixelCursor at, const Paint<marked> &paint)
{
    for (int x = 0; x < TILE_SIDE; x++, at.advance(2)) {
        const uint8_t pixel = pixel_of(row, x);
        if (pixel == 0 || !covers(paint.style, *at.depth))
            continue;
        for (int y = 0; y < height; y++) {
            const int below = y * GFX.BufferWidth;
            at.screen[below] = at.screen[below + 1] = paint.pens[pixel];
            at.depth[below] = at.depth[below + 1] = static_cast<uint8_t>(paint.style.write_depth);
        }
    }
}

/// `mask` has the row's pixels that the strip shows.
template <PixelSize size, bool marked, bool tested, bool aligned, bool holes, int pairs>
[[gnu::always_inline]] inline void draw_row(TileRow row, PixelCursor at, const Paint<marked> &paint,
                                            TileRow mask)
{
    if constexpr (size == PixelSize::Single) {
        draw_group<marked, tested, aligned, holes, pairs>(row.left, at, 0, paint,
                                                          mask.left & TOP_BITS);
        draw_group<marked, tested, aligned, holes, pairs>(row.right, at, GROUP_SIZE, paint,
                                                          mask.right & TOP_BITS);
    } else if constexpr (size == PixelSize::Half) {
        draw_half_row(row, at, paint);
    } else {
        draw_double_row<size == PixelSize::DoubleBoth ? 2 : 1>(row, at, paint);
    }
}

/// How a strip is drawn: whether its tiles' pixels are marked, whether it has one line, or a
/// palette for each of its lines. A strip of all the rows of its tiles may also be drawn with the
/// step from line to line known beforehand, and over nothing but the fills below every layer,
/// without testing the depths.
struct StripKind {
    bool marked, one_line, own_palettes = false;
    int line_step = 0;
    bool cut = false; ///< at the known step, the strip may have fewer lines than its tiles
    bool over_fills = false;
    bool aligned = false; ///< the depths of each group of its tiles are a word of the buffer
    bool holes = false;   ///< the fixed colour goes where its tiles are transparent or blank
    /// The first pixel from which its pixels lie in pairs that are words of the buffer, where it
    /// is known: 0 where they are aligned.
    int pairs = -1;

    constexpr int first_pair() const { return aligned ? 0 : pairs; }

    constexpr LineWalk walk() const { return {one_line, line_step, cut}; }
};

/// Draws the row of a tile that shows on line `line` of the strip, and moves on to the next.
template <PixelSize size, StripKind kind>
[[gnu::always_inline]] inline void draw_line(const TileStrip &strip, int line, TileRow mask,
                                             PixelCursor at, const TileRow *&row,
                                             Paint<kind.marked> &paint)
{
    if constexpr (kind.own_palettes)
        paint.pens = Pens<kind.marked>(strip.palettes[line], paint.style);
    draw_row<size, kind.marked, !kind.over_fills, kind.aligned, kind.holes, kind.first_pair()>(
        {row->left & mask.left, row->right & mask.right}, at, paint, mask);
    row++;
}

/// Puts `hole` on the pixels of `mask` on each line of a strip's blank tile.
template <StripKind kind>
[[gnu::always_inline]] inline void fill_blank_tile(const TileStrip &strip, TileRow mask,
                                                   PixelCursor at, uint16_t hole)
{
    const uint64_t inside =
        (uint64_t{mask.right} << 32 | mask.left) & (uint64_t{TOP_BITS} * 0x100000001u);
    walk_lines<kind.walk()>(
        strip, at, [&](int, PixelCursor line_at) __attribute__((always_inline)) {
            fill_holes<kind.first_pair()>(line_at.screen, inside, hole);
        });
}

/// Pixels outside `mask` count as transparent.
template <PixelSize size, StripKind kind>
[[gnu::always_inline]] inline void draw_tile(const LayerSetup &layer, const TileStrip &strip,
                                             uint32_t word, TileRow mask, PixelCursor at,
                                             uint16_t hole)
{
    Paint<kind.marked> paint;
    if (!fetch_tile(layer, word, paint)) {
        if constexpr (kind.holes)
            fill_blank_tile<kind>(strip, mask, at, hole);
        return;
    }
    paint.hole = hole;
    // The rows that show follow each other in the cache, flipped or not. Strips at a known step
    // that are not cut begin at the top.
    const TileRow *row = paint.row_at(kind.line_step != 0 && !kind.cut ? 0 : strip.row);
    walk_lines<kind.walk()>(
        strip, at, [&](int line, PixelCursor line_at) __attribute__((always_inline)) {
            draw_line<size, kind>(strip, line, mask, line_at, row, paint);
        });
}

template <PixelSize size, StripKind kind> [[gnu::noinline]] void draw_tiles(const TileStrip &tiles)
{
    // Copies, which the compiler knows that the stores to the screen cannot change.
    const LayerSetup layer = BG;
    const TileStrip strip = tiles;
    const uint16_t hole = kind.holes ? GFX.FixedColour : 0;
    walk_tiles<size>(
        strip, [&](uint32_t word, TileRow mask, PixelCursor at) __attribute__((always_inline)) {
            draw_tile<size, kind>(layer, strip, word, mask, at, hole);
        });
}

/// Sprites, and backgrounds whose registers change on every line, come one line at a time; they
/// get a loop of their own.
template <PixelSize size, bool marked, bool holes = false> void draw_strip(const TileStrip &strip)
{
    if (strip.lines == 1)
        draw_tiles<size, StripKind{.marked = marked, .one_line = true, .holes = holes}>(strip);
    else if (strip.palettes)
        draw_tiles<size,
                   StripKind{
                       .marked = marked, .one_line = false, .own_palettes = true, .holes = holes}>(
            strip);
    else
        draw_tiles<size, StripKind{.marked = marked, .one_line = false, .holes = holes}>(strip);
}

template <StripKind kind>
constexpr StripKind ALIGNED = [] {
    StripKind copy = kind;
    copy.aligned = true;
    return copy;
}();

template <StripKind kind, int pixel>
constexpr StripKind IN_PAIRS_FROM = [] {
    StripKind copy = kind;
    copy.pairs = pixel;
    return copy;
}();

/// The pixels of a layer that fills its holes are put in pairs where it can.
template <PixelSize size, StripKind kind> void draw_at_alignment(const TileStrip &strip)
{
    if (takes_word_code<kind.line_step>(strip))
        draw_tiles<size, ALIGNED<kind>>(strip);
    else if (!kind.holes || kind.line_step != HIRES_WIDTH)
        draw_tiles<size, kind>(strip);
    else if (strip.offset % 2 == 0)
        draw_tiles<size, IN_PAIRS_FROM<kind, 0>>(strip);
    else
        draw_tiles<size, IN_PAIRS_FROM<kind, 1>>(strip);
}

/// Where a strip has all the rows of its tiles and its lines lie a whole buffer line apart, as they
/// do without interlace, the number of lines and the step between them are taken as known. In a
/// batch of many lines, all strips but the first and the last are such. Those two, which the
/// batch's edges cut, are drawn at the known step of the frontend's buffer too, each line's place
/// known and only their end counted.
template <PixelSize size, int line_step, bool over_fills = false, bool holes = false>
bool draw_at_known_step(const TileStrip &strip)
{
    if (strip.line_step != line_step)
        return false;
    const bool is_cut = strip.lines != TILE_SIDE;
    if (is_cut && !cut_at_known_step<line_step>(strip))
        return false;
    constexpr auto kind = [](bool own_palettes, bool cut) {
        return StripKind{.marked = true,
                         .one_line = false,
                         .own_palettes = own_palettes,
                         .line_step = line_step,
                         .cut = cut,
                         .over_fills = over_fills,
                         .holes = holes};
    };
    if (is_cut && strip.palettes)
        draw_at_alignment<size, kind(true, true)>(strip);
    else if (is_cut)
        draw_at_alignment<size, kind(false, true)>(strip);
    else if (strip.palettes)
        draw_at_alignment<size, kind(true, false)>(strip);
    else
        draw_at_alignment<size, kind(false, false)>(strip);
    return true;
}

template <PixelSize size, bool over_fills = false, bool holes = false>
void DrawTile16(const TileStrip &strip)
{
    if (!marks_opaque(BG.Depth))
        return draw_strip<size, false, holes>(strip);
    // The usual case, for which the code is not repeated for every pixel size.
    if constexpr (size == PixelSize::Single) {
        if (draw_at_known_step<size, HIRES_WIDTH, over_fills, holes>(strip) ||
            draw_at_known_step<size, SCREEN_WIDTH, over_fills, holes>(strip))
            return;
    }
    draw_strip<size, true, holes>(strip);
}

[[gnu::always_inline]] inline void fill_block_line(PixelCursor at, int width, TileStyle style,
                                                   uint16_t colour)
{
    for (const uint8_t *end = at.depth + width; at.depth != end; at.advance(1)) {
        if (covers(style, *at.depth)) {
            *at.depth = static_cast<uint8_t>(style.write_depth);
            at.paint<ColourMath::None>(0, colour);
        }
    }
}

template <bool marked> void draw_large_pixels(const LargePixels &pixels)
{
    const LargePixels blocks = pixels;
    const int line_step = GFX.PixelsPerLine;
    const PixelCursor start = cursor_at(blocks.offset);
    const auto source_of = [&](int x) {
        return unsigned(blocks.first_pixel + (x << blocks.halved));
    };

    for (int left = 0, right = blocks.first_block; left < blocks.width;) {
        const unsigned tile = source_of(left) / TILE_SIDE;
        Paint<marked> paint{};
        const TileRow row =
            fetch_tile(BG, blocks.words[tile], paint) ? *paint.row_at(blocks.row) : TileRow{};
        for (; left < blocks.width && source_of(left) / TILE_SIDE == tile;
             left = right, right += blocks.block) {
            const uint8_t pixel = pixel_of(row, source_of(left) % TILE_SIDE);
            if (pixel == 0)
                continue;
            const uint16_t colour = paint.pens[pixel];
            const int width = std::min(right, blocks.width) - left;
            PixelCursor at = start;
            at.advance(left);
            for (int lines = blocks.lines; lines > 0; lines--, at.advance(line_step))
                fill_block_line(at, width, paint.style, colour);
        }
    }
}

constexpr std::array SCALED_TILE_DRAWERS = {&DrawTile16<PixelSize::Half>, &DrawTiles,
                                            &DrawTile16<PixelSize::DoubleWidth>,
                                            &DrawTile16<PixelSize::DoubleBoth>};

} // namespace

const uint16_t *const *line_palettes(int line, int lines, int fields, int first_colour,
                                     LinePalettes &room)
{
    if (GFX.OnePalette)
        return nullptr;
    const int last = (line + lines - 1) >> fields;
    if (last_with_palette_of(line >> fields, last) == last)
        return nullptr;
    for (int i = 0; i < lines; i++)
        room[i] = LineLooks[(line + i) >> fields].Colours + first_colour;
    return room.data();
}

void DrawTiles(const TileStrip &strip)
{
    DrawTile16<PixelSize::Single>(strip);
}

void DrawTilesOverFills(const TileStrip &strip)
{
    DrawTile16<PixelSize::Single, true>(strip);
}

void DrawTilesFillingHoles(const TileStrip &strip)
{
    DrawTile16<PixelSize::Single, true, true>(strip);
}

void DrawLargePixels(const LargePixels &pixels)
{
    if (marks_opaque(BG.Depth))
        draw_large_pixels<true>(pixels);
    else
        draw_large_pixels<false>(pixels);
}

TileDrawer scaled_tile_drawer(PixelSize size)
{
    return SCALED_TILE_DRAWERS[static_cast<size_t>(size)];
}

} // namespace snes
