#include "cores/snes/ppu/mode7.h"

#include "cores/snes/ppu/four_bytes.h"
#include "cores/snes/ppu/mode7_plane.h"
#include "cores/snes/ppu/tile_cache.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/utils/bit_fields.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace snes {
namespace {

constexpr uint8_t EXTBG_PRIORITY = 0x80;
constexpr int LAST_POSITION = 255; // flips mirror about this, in both directions

struct PlaneLayer {
    Plane plane;
    LayerDepths depths;
    uint16_t backdrop; ///< the line's, for a painter that puts it under the plane
};

/// One band of one line.
struct PlaneRun {
    int offset, width;
    PlanePoint start;
    PlaneSteps steps;
    // The fill outside the plane follows the screen, not the matrix.
    unsigned fill_character, fill_x, fill_y;
    int fill_step;
};

enum class Sampling {
    Wrapping, ///< the plane repeats
    Bounded,
    Smoothed
};

constexpr int32_t sign_extend_13(int32_t value)
{
    return value << 19 >> 19;
}

/// The console keeps ten bits of a scroll distance, and its sign.
constexpr int32_t clip_10(int32_t value)
{
    return value & 0x2000 ? value | ~0x3FF : value & 0x3FF;
}

constexpr bool is_inside(PlanePoint at)
{
    return static_cast<uint32_t>(at.x | at.y) < PLANE_SIDE * PLANE_PIXEL;
}

/// Where the plane's coordinates repeat, each is kept at the top of a register: its carry out of
/// the top is the repeat, and every part of it is then a single shift away.
constexpr int WRAPPED_SHIFT = 32 - 10 - PLANE_FRACTION_BITS;
constexpr int MAP_COLUMN_SHIFT = 32 - 7;    ///< leaves the character's place in the map, 0 to 127
constexpr int PIXEL_COLUMN_SHIFT = 32 - 10; ///< leaves the pixel's place in the plane, 0 to 1023

/// The plane's map and its characters' pixels, which video memory interleaves, each by itself, so
/// that no address of theirs is doubled. Brought up to date, block by block, before it is drawn.
struct PlaneCopy {
    std::array<uint8_t, 128 * 128> map;
    std::array<uint8_t, 256 * 8 * 8> pixels;
};
PlaneCopy plane_copy;

constexpr uint32_t PLANE_BLOCK = 1 << PLANE_BLOCK_SHIFT;
constexpr size_t PLANE_BLOCKS = 2 * std::tuple_size_v<decltype(PlaneCopy::map)> / PLANE_BLOCK;

void copy_plane()
{
    for (size_t block = 0; block < PLANE_BLOCKS; block++) {
        if (!PlaneBlocksStale[block])
            continue;
        PlaneBlocksStale[block] = false;
        const uint8_t *from = Memory.VideoRam + block * PLANE_BLOCK;
        for (size_t at = block * PLANE_BLOCK / 2, end = at + PLANE_BLOCK / 2; at != end; at++) {
            plane_copy.map[at] = *from++;
            plane_copy.pixels[at] = *from++;
        }
    }
}

/// A walk along a line of a repeating plane.
struct WrappedWalk {
    uint32_t x, y;
    uint32_t step_x, step_y;

    static WrappedWalk along(PlanePoint start, PlanePoint step)
    {
        const auto raised = [](int32_t value) {
            return static_cast<uint32_t>(value) << WRAPPED_SHIFT;
        };
        return {raised(start.x), raised(start.y), raised(step.x), raised(step.y)};
    }

    /// The pixel here, as `Plane::pixel` has it, and a step on.
    [[gnu::always_inline]] uint8_t next()
    {
        // Left to itself, the compiler keeps a point for each pixel of a group, and runs out of
        // registers.
        asm("" : "+r"(x), "+r"(y));
        // The map's row above its column; then the character above its row and column, which
        // overwrites the column of the map that `x >> PIXEL_COLUMN_SHIFT` still holds.
        const uint32_t entry = insert_field<7, 7>(x >> MAP_COLUMN_SHIFT, y >> MAP_COLUMN_SHIFT);
        const uint32_t character = plane_copy.map[entry];
        const uint32_t within =
            insert_field<3, 3>(x >> PIXEL_COLUMN_SHIFT, y >> PIXEL_COLUMN_SHIFT);
        const uint8_t pixel = plane_copy.pixels[insert_field<6, 8>(within, character)];
        x += step_x;
        y += step_y;
        return pixel;
    }
};

/// True when none of four depths reaches `depth`, which is at most 0x80.
constexpr bool all_below(uint32_t four, uint8_t depth)
{
    // A byte under 0x80 reaches `depth` exactly when adding 0x80 - depth sets its top bit; one of
    // 0x80 or more has the bit already. A carry into the next byte only adds to it, so it can make
    // the answer no, never yes.
    const uint32_t lift = (0x80u - depth) * 0x01010101u;
    return ((four | (four + lift)) & TOP_BITS) == 0;
}

/// What is known of the depths where a painter paints.
enum class Reach {
    Tested, ///< nothing
    Passes, ///< they are below the plane's
    Empty,  ///< nothing has been drawn there
};

/// How the plane leaves its depths, and what it leaves where it is transparent.
enum class Trace {
    None,     ///< neither depths nor anything where it is transparent: nothing comes after it
    Depths,   ///< its depths, for colour math
    Backdrop, ///< no depths, and the backdrop where it is transparent and nothing lies behind it
    BackdropFirst, ///< the same, where the line's colour 0 is the backdrop's
};

constexpr bool leaves_backdrop(Trace trace)
{
    return trace == Trace::Backdrop || trace == Trace::BackdropFirst;
}

/// The extended background takes its depth from the pixel's top bit.
template <bool extended, Trace trace> struct PlanePainter {
    const uint16_t *colours;
    LayerDepths depths;
    uint16_t backdrop;

    /// `colour_of(index)` is asked only for a pixel that is drawn.
    template <Reach reach, typename Colour>
    [[gnu::always_inline]] void paint(PixelCursor at, int x, uint8_t pixel, Colour colour_of) const
    {
        const uint8_t index = extended ? pixel & (EXTBG_PRIORITY - 1) : pixel;
        const uint8_t depth = extended && pixel & EXTBG_PRIORITY ? depths.high : depths.low;
        if (trace == Trace::BackdropFirst && reach == Reach::Empty) {
            at.screen[x] = colour_of(index);
            return;
        }
        if (index == 0) {
            if (leaves_backdrop(trace) && (reach == Reach::Empty || at.depth[x] == DEPTH_EMPTY))
                at.screen[x] = backdrop;
            return;
        }
        if (reach == Reach::Tested && at.depth[x] >= depth)
            return;
        if (trace == Trace::Depths)
            at.depth[x] = depth;
        at.screen[x] = colour_of(index);
    }

    template <Reach reach>
    [[gnu::always_inline]] void paint(PixelCursor at, int x, uint8_t pixel) const
    {
        paint<reach>(at, x, pixel, [this](uint8_t index) { return colours[index]; });
    }
};

/// Paints `count` pixels from `at`, each taken from `next()`. Where the depth buffer is aligned the
/// depths are read four at a time: sprites cover little of the plane, and a group that they miss
/// needs no test of each pixel's depth.
template <typename Painter, typename Next>
[[gnu::always_inline]] inline void paint_pixels(const Painter &painter, PixelCursor at, int count,
                                                Next next)
{
    constexpr int GROUP = 4;
    const uint8_t lowest = std::min(painter.depths.low, painter.depths.high);
    for (; count > 0 && reinterpret_cast<uintptr_t>(at.depth) % GROUP; count--, at.advance(1))
        painter.template paint<Reach::Tested>(at, 0, next());
    for (; count >= GROUP; count -= GROUP, at.advance(GROUP)) {
        uint32_t four;
        std::memcpy(&four, std::assume_aligned<GROUP>(at.depth), GROUP);
        static_assert(DEPTH_EMPTY == 0);
        if (four == 0) {
#pragma GCC unroll 4
            for (int x = 0; x < GROUP; x++)
                painter.template paint<Reach::Empty>(at, x, next());
        } else if (all_below(four, lowest)) {
#pragma GCC unroll 4
            for (int x = 0; x < GROUP; x++)
                painter.template paint<Reach::Passes>(at, x, next());
        } else {
#pragma GCC unroll 4
            for (int x = 0; x < GROUP; x++)
                painter.template paint<Reach::Tested>(at, x, next());
        }
    }
    for (; count > 0; count--, at.advance(1))
        painter.template paint<Reach::Tested>(at, 0, next());
}

struct Span {
    int first, end;
};

/// The pixels of a run of `count` whose coordinate `start + i * step` lies on the plane. Starts
/// stay within 2^28 and steps within 2^15, so nothing here leaves 32 bits.
Span span_on_plane(int32_t start, int32_t step, int count)
{
    constexpr int32_t LAST = PLANE_SIDE * PLANE_PIXEL - 1;
    if (step < 0) { // the same span as that of the mirrored coordinate
        start = LAST - start;
        step = -step;
    }
    if (step == 0)
        return start >= 0 && start <= LAST ? Span{0, count} : Span{0, 0};
    const int first = start >= 0 ? 0 : (step - 1 - start) / step;
    const int end = start > LAST ? 0 : (LAST - start) / step + 1;
    return {std::min(first, count), std::min(end, count)};
}

/// Draws one band of one line. Only smoothing samples the plane apart from the line's points.
template <Sampling sampling, bool extended, Trace trace>
void draw_run(const PlaneLayer &source, const PlaneRun &course)
{
    // Copies that the stores below cannot be taken to change.
    const Plane plane = source.plane;
    const LayerDepths depths = source.depths;
    const PlaneRun run = course;
    const uint8_t outside = PPU.Mode7Repeat;
    const PlanePainter<extended, trace> painter = {plane.colours, depths, source.backdrop};
    const PixelCursor at = cursor_at(run.offset);

    if constexpr (sampling == Sampling::Smoothed) {
        const bool wraps = outside == OUTSIDE_REPEATS;
        PlanePoint point = run.start;
        for (int x = 0; x < run.width; x++, point = point + run.steps.across) {
            if (wraps || is_inside(point))
                painter.template paint<Reach::Tested>(at, x, plane.pixel(point), [&](uint8_t) {
                    return smoothed_colour(plane, point, run.steps);
                });
            else if (outside == OUTSIDE_FILLED)
                painter.template paint<Reach::Tested>(
                    at, x,
                    plane.character_pixel(run.fill_character, run.fill_x + x * run.fill_step,
                                          run.fill_y));
        }
        return;
    }

    // A bounded plane is drawn as a repeating one where the line crosses it, and the rest of the
    // line is filled or left.
    Span on_plane = {0, run.width};
    if (sampling == Sampling::Bounded) {
        const Span across = span_on_plane(run.start.x, run.steps.across.x, run.width);
        const Span down = span_on_plane(run.start.y, run.steps.across.y, run.width);
        on_plane.first = std::max(across.first, down.first);
        on_plane.end = std::max(on_plane.first, std::min(across.end, down.end));
    }
    WrappedWalk walk =
        WrappedWalk::along(run.start + run.steps.across * on_plane.first, run.steps.across);
    paint_pixels(painter, cursor_at(run.offset + on_plane.first), on_plane.end - on_plane.first,
                 [walk]() mutable { return walk.next(); });

    if (sampling == Sampling::Bounded && outside == OUTSIDE_FILLED) {
        for (const Span fill : {Span{0, on_plane.first}, Span{on_plane.end, run.width}}) {
            unsigned column = run.fill_x + fill.first * run.fill_step;
            paint_pixels(painter, cursor_at(run.offset + fill.first), fill.end - fill.first, [&] {
                const uint8_t pixel = plane.character_pixel(run.fill_character, column, run.fill_y);
                column += run.fill_step;
                return pixel;
            });
        }
    } else if (sampling == Sampling::Bounded && leaves_backdrop(trace)) {
        for (const Span off : {Span{0, on_plane.first}, Span{on_plane.end, run.width}})
            paint_pixels(painter, cursor_at(run.offset + off.first), off.end - off.first,
                         [] { return uint8_t{0}; });
    }
}

using RunDrawer = void (*)(const PlaneLayer &, const PlaneRun &);

template <bool extended, Trace trace>
constexpr std::array<RunDrawer, 3> SAMPLINGS = {&draw_run<Sampling::Wrapping, extended, trace>,
                                                &draw_run<Sampling::Bounded, extended, trace>,
                                                &draw_run<Sampling::Smoothed, extended, trace>};

/// By what the plane leaves, by layer and by sampling.
constexpr std::array RUN_DRAWERS = {
    std::array{SAMPLINGS<false, Trace::None>, SAMPLINGS<true, Trace::None>},
    std::array{SAMPLINGS<false, Trace::Depths>, SAMPLINGS<true, Trace::Depths>},
    std::array{SAMPLINGS<false, Trace::Backdrop>, SAMPLINGS<true, Trace::Backdrop>},
    std::array{SAMPLINGS<false, Trace::BackdropFirst>, SAMPLINGS<true, Trace::BackdropFirst>},
};

bool is_untransformed(int line)
{
    const LineMatrix &matrix = LineMatrixData[line];
    return matrix.MatrixA == PLANE_PIXEL && matrix.MatrixB == 0 && matrix.MatrixC == 0 &&
           matrix.MatrixD == PLANE_PIXEL;
}

/// Smoothing spares the untransformed lines of a batch that begins and ends untransformed.
Sampling sampling_of(int line)
{
    if (Settings.Mode7Smoothing && !(is_untransformed(line) && is_untransformed(GFX.FirstLine) &&
                                     is_untransformed(GFX.LastLine)))
        return Sampling::Smoothed;
    return PPU.Mode7Repeat == OUTSIDE_REPEATS ? Sampling::Wrapping : Sampling::Bounded;
}

PlaneRun run_of(int line, Band band, Sampling sampling)
{
    const LineMatrix &matrix = LineMatrixData[line];
    const PlanePoint centre = {sign_extend_13(matrix.CentreX), sign_extend_13(matrix.CentreY)};
    const PlanePoint scroll = {sign_extend_13(LineData[line][LAYER_BG1].HOffset),
                               sign_extend_13(LineData[line][LAYER_BG1].VOffset)};
    const int column = PPU.Mode7HFlip ? LAST_POSITION - band.left : band.left;
    const int direction = PPU.Mode7HFlip ? -1 : 1;
    const int32_t x = clip_10(scroll.x - centre.x) + column;
    const int32_t y = clip_10(scroll.y - centre.y) + (PPU.Mode7VFlip ? LAST_POSITION - line : line);
    const PlanePoint across = {matrix.MatrixA, matrix.MatrixC};
    const PlanePoint down = {matrix.MatrixB, matrix.MatrixD};

    PlaneRun run = {
        .offset = line * GFX.PixelsPerLine + band.left,
        .width = band.right - band.left,
        .start = centre * PLANE_PIXEL + across * x + down * y,
        .steps = {across * direction, down},
        .fill_character = 0,
        .fill_x = static_cast<unsigned>(column + scroll.x),
        .fill_y = static_cast<unsigned>(centre.y + y),
        .fill_step = direction,
    };
    if (sampling == Sampling::Smoothed)
        run.start = run.start - smoothing_setback(run.steps);
    else if (Settings.Mode7Smoothing) // the lines it spares are filled with the map's first entry
        run.fill_character = Memory.VideoRam[0];
    return run;
}

} // namespace

int plane_layer(uint8_t enabled)
{
    if (shadow(SETINI) & SETINI_EXTBG && has_layer(enabled, LAYER_BG2))
        return LAYER_BG2;
    return has_layer(enabled, LAYER_BG1) ? LAYER_BG1 : -1;
}

bool Mode7PaintsBackdrop()
{
    if (PPU.BgMode != MODE_7 || Settings.Mode7Smoothing || GFX.MainClip.colour_window_used ||
        draws_hires() || draws_both_fields())
        return false;
    const int layer = plane_layer(GFX.Reg212C & ~PPU.BgForced);
    if (layer < 0)
        return false;
    const BandList &bands = GFX.MainClip.layers[layer];
    return bands.count == 1 && bands.bands[0].left == 0 && bands.bands[0].right == SCREEN_WIDTH;
}

void DrawBGMode7Background16(int layer, LayerDepths depths, bool keep_depths)
{
    copy_plane();
    const bool extended = layer == LAYER_BG2;
    const Trace trace = keep_depths             ? Trace::Depths
                        : Mode7PaintsBackdrop() ? Trace::Backdrop
                                                : Trace::None;
    const bool direct = GFX.Reg2130 & CGWSEL_DIRECT_COLOUR;
    const uint8_t colour_mask = layer == LAYER_BG2 ? EXTBG_PRIORITY - 1 : UINT8_MAX;
    PlaneLayer source = {{Memory.VideoRam, DirectColourMap.data(), colour_mask}, depths, 0};
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        if (!direct)
            source.plane.colours = LineLooks[line].Colours;
        source.backdrop = LineLooks[line].backdrop();
        // Then a pixel where nothing is drawn takes its colour, transparent or not, from the table.
        const bool backdrop_first =
            trace == Trace::Backdrop && source.plane.colours[0] == source.backdrop;
        const Sampling sampling = sampling_of(line);
        const RunDrawer draw =
            RUN_DRAWERS[static_cast<size_t>(backdrop_first ? Trace::BackdropFirst : trace)]
                       [extended][static_cast<size_t>(sampling)];
        for (const Band &band : GFX.ActiveClip->layers[layer])
            draw(source, run_of(line, band, sampling));
    }
}

} // namespace snes
