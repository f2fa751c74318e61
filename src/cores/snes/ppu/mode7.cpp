#include "cores/snes/ppu/mode7.h"

#include "cores/snes/ppu/mode7_plane.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint8_t EXTBG_PRIORITY = 0x80;
constexpr int LAST_POSITION = 255; // flips mirror about this, in both directions

struct PlaneLayer {
    Plane plane;
    LayerDepths depths;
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

/// The extended background takes its depth from the pixel's top bit.
template <ColourMath math, Sampling sampling, bool extended, bool keep_depths>
void draw_run(const PlaneLayer &source, const PlaneRun &course)
{
    // Copies that the stores below cannot be taken to change.
    const auto [plane, depths] = source;
    const PlaneRun run = course;
    const uint8_t outside = PPU.Mode7Repeat;
    const bool wraps = sampling == Sampling::Wrapping ||
                       (sampling == Sampling::Smoothed && outside == OUTSIDE_REPEATS);

    PixelCursor at = cursor_at(run.offset);
    PlanePoint point = run.start;
#pragma GCC unroll 4
    for (int x = 0; x < run.width; x++, at.advance(1), point = point + run.steps.across) {
        const bool on_plane = wraps || is_inside(point);
        if (!on_plane && outside != OUTSIDE_FILLED)
            continue;
        const uint8_t pixel =
            on_plane ? plane.pixel(point)
                     : plane.character_pixel(run.fill_character, run.fill_x + x * run.fill_step,
                                             run.fill_y);
        const uint8_t index = extended ? pixel & (EXTBG_PRIORITY - 1) : pixel;
        const uint8_t depth = extended && pixel & EXTBG_PRIORITY ? depths.high : depths.low;
        if (index == 0 || *at.depth >= depth)
            continue;
        if (keep_depths)
            *at.depth = depth;
        at.paint<math>(0, sampling == Sampling::Smoothed && on_plane
                              ? smoothed_colour(plane, point, run.steps)
                              : plane.colours[index]);
    }
}

using RunDrawer = void (*)(const PlaneLayer &, const PlaneRun &);

template <ColourMath math, bool extended, bool keep_depths>
constexpr std::array<RunDrawer, 3> SAMPLINGS = {
    &draw_run<math, Sampling::Wrapping, extended, keep_depths>,
    &draw_run<math, Sampling::Bounded, extended, keep_depths>,
    &draw_run<math, Sampling::Smoothed, extended, keep_depths>};

/// By colour math, by layer and by sampling. Colour math needs the depths.
constexpr auto RUN_DRAWERS = by_colour_math([]<ColourMath math>() {
    return std::array{SAMPLINGS<math, false, true>, SAMPLINGS<math, true, true>};
});

/// By layer and by sampling.
constexpr std::array DEPTHLESS_RUN_DRAWERS = {SAMPLINGS<ColourMath::None, false, false>,
                                              SAMPLINGS<ColourMath::None, true, false>};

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

void DrawBGMode7Background16(int layer, LayerDepths depths, ColourMath math, bool keep_depths)
{
    const bool extended = layer == LAYER_BG2;
    const auto &drawers = keep_depths || math != ColourMath::None
                              ? RUN_DRAWERS[static_cast<size_t>(math)][extended]
                              : DEPTHLESS_RUN_DRAWERS[extended];
    const bool direct = GFX.Reg2130 & CGWSEL_DIRECT_COLOUR;
    const uint8_t colour_mask = layer == LAYER_BG2 ? EXTBG_PRIORITY - 1 : UINT8_MAX;
    PlaneLayer source = {{Memory.VideoRam, DirectColourMap.data(), colour_mask}, depths};
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        if (!direct)
            source.plane.colours = LineLooks[line].Colours;
        const Sampling sampling = sampling_of(line);
        const RunDrawer draw = drawers[static_cast<size_t>(sampling)];
        for (const Band &band : GFX.ActiveClip->layers[layer])
            draw(source, run_of(line, band, sampling));
    }
}

} // namespace snes
