// One batch of lines: the backdrop, the sub and main screens, and the enlarging of lines that
// share their frame with hi-res or interlaced ones.

#include "cores/snes/ppu/colour_math.h"
#include "cores/snes/ppu/layers.h"
#include "cores/snes/ppu/renderer.h"
#include "cores/snes/ppu/sprites.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace snes {
namespace {

constexpr uint16_t BLACK = 0;
constexpr BandList WHOLE_LINE = {{{{0, SCREEN_WIDTH}}}, 1};

/// Calls `action(line, offset, width)` for each of the bands on each buffer line that the batch
/// draws, where `line` is the console's line.
template <typename Action> void for_each_run(const BandList &bands, Action action)
{
    const int doubled = draws_hires();
    const int fields = draws_both_fields();
    const int step = GFX.PixelsPerLine >> fields;
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        for (int field = 0, start = line * GFX.PixelsPerLine; field <= fields; field++) {
            for (const Band &band : bands)
                action(line, start + (band.left << doubled), (band.right - band.left) << doubled);
            start += step;
        }
    }
}

/// Two pixels at a time where the first is aligned.
[[gnu::always_inline]] inline void fill(uint16_t *pixel, int width, uint16_t colour)
{
    uint16_t *const end = pixel + width;
    if (reinterpret_cast<uintptr_t>(pixel) % sizeof(uint32_t) != 0 && pixel != end)
        *pixel++ = colour;
    const uint32_t pair = colour * 0x10001u;
    const int pairs = (end - pixel) / 2;
#pragma GCC unroll 8
    for (int i = 0; i < pairs; i++)
        std::memcpy(std::assume_aligned<sizeof(uint32_t)>(pixel + 2 * i), &pair, sizeof(pair));
    pixel += 2 * pairs;
    if (pixel != end)
        *pixel = colour;
}

void fill_screen(const BandList &bands, uint16_t colour)
{
    for_each_run(bands,
                 [colour](int, int offset, int width) { fill(Screen + offset, width, colour); });
}

void fill_backdrop(const BandList &bands)
{
    for_each_run(bands, [](int line, int offset, int width) {
        fill(Screen + offset, width, LineLooks[line].backdrop());
    });
}

void fill_depth(uint8_t *buffer, const BandList &bands, uint8_t depth)
{
    for_each_run(bands,
                 [=](int, int offset, int width) { std::memset(buffer + offset, depth, width); });
}

void widen_line(uint16_t *line)
{
#pragma GCC unroll 8
    for (int x = SCREEN_WIDTH - 1; x >= 0; x--)
        line[2 * x] = line[2 * x + 1] = line[x];
}

void copy_buffer_line(int from, int to)
{
    std::memmove(Screen + to * GFX.BufferWidth, Screen + from * GFX.BufferWidth,
                 GFX.BufferWidth * sizeof(*Screen));
}

/// When hi-res or interlace begins within a frame, enlarges the lines already drawn to match.
void enlarge_frame()
{
    if ((is_hires_mode() || IPPU.Interlace) && !IPPU.DoubleWidth) {
        IPPU.DoubleWidth = true;
        IPPU.RenderedWidth = HIRES_WIDTH;
        for (int line = 0; line < GFX.FirstLine; line++)
            widen_line(Screen + line * GFX.BufferWidth);
    }
    if (IPPU.Interlace && !IPPU.DoubleHeight) {
        IPPU.DoubleHeight = true;
        IPPU.RenderedHeight = 2 * PPU.ScreenHeight;
        for (int line = GFX.FirstLine - 1; line >= 0; line--) {
            copy_buffer_line(line, 2 * line + 1);
            copy_buffer_line(line, 2 * line);
        }
    }
}

/// Brings the batch's lines to the frame's size where the mode has drawn them smaller.
void enlarge_batch()
{
    if (!IPPU.DoubleWidth || draws_both_fields())
        return;
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        if (!draws_hires())
            widen_line(Screen + line * GFX.PixelsPerLine);
        if (IPPU.DoubleHeight)
            copy_buffer_line(2 * line, 2 * line + 1);
    }
}

/// Pseudo hi-res interleaves the pixels of the two screens, which a television shows as their
/// mean. It is drawn as that: the layers common to both screens, half added to all the layers.
void take_registers()
{
    GFX.Reg212C = shadow(TM);
    GFX.Reg212D = shadow(TS);
    GFX.Reg2130 = shadow(CGWSEL);
    GFX.Reg2131 = shadow(CGADSUB);
    GFX.PseudoHiRes = shadow(SETINI) & SETINI_PSEUDO_HIRES &&
                      (GFX.Reg212C ^ GFX.Reg212D) & ALL_BACKGROUNDS &&
                      !(GFX.Reg2131 & (ALL_LAYERS | CGADSUB_BACKDROP));
    if (GFX.PseudoHiRes) {
        GFX.Reg212C &= shadow(TS) | ~ALL_BACKGROUNDS;
        GFX.Reg212D |= shadow(TM) & ALL_BACKGROUNDS;
        GFX.Reg2130 |= CGWSEL_SUB_SCREEN;
        GFX.Reg2131 = CGADSUB_HALF | ALL_LAYERS;
    }
}

bool uses_colour_math()
{
    const ColourWindowMode mode = sub_window_mode(GFX.Reg2130);
    return GFX.Reg2131 & (ALL_LAYERS | CGADSUB_BACKDROP) && mode != ColourWindowMode::Nowhere &&
           (mode != ColourWindowMode::Inside || GFX.SubClip.colour_window_used);
}

void draw_without_colour_math()
{
    if (GFX.MainClip.colour_window_used)
        fill_screen(WHOLE_LINE, BLACK);
    fill_backdrop(GFX.MainClip.layers[LAYER_COLOUR]);
    fill_depth(MainDepth, WHOLE_LINE, DEPTH_EMPTY);
    RenderScreen(ScreenPass::Main);
}

void draw_sub_screen()
{
    GFX.FixedColour = colour_at(PPU.FixedRed | PPU.FixedGreen << 5 | PPU.FixedBlue << 10,
                                LineLooks[GFX.FirstLine].Levels);
    if (GFX.SubClip.colour_window_used)
        fill_depth(SubDepth, WHOLE_LINE, DEPTH_EMPTY);
    fill_depth(SubDepth, GFX.SubClip.layers[LAYER_COLOUR], DEPTH_FIXED_COLOUR);
    if (GFX.Reg2130 & CGWSEL_SUB_SCREEN)
        RenderScreen(ScreenPass::Sub);
}

/// Where the colour window turns the main screen black, the sub screen's layers show through.
void show_sub_screen(int, int offset, int width)
{
#pragma GCC unroll 4
    for (int at = offset; at < offset + width; at++)
        Screen[at] = SubDepth[at] >= DEPTH_FIRST_LAYER ? SubScreen[at] : BLACK;
}

/// Has the top bit of a byte set where the byte of `depths` is DEPTH_EMPTY, and none elsewhere
/// when no byte is.
constexpr uint32_t empty_bytes(uint32_t depths)
{
    return (depths - 0x01010101u) & ~depths & 0x80808080u;
}

/// The layers often leave little or nothing of the backdrop, so it is searched for, eight depths
/// at a time.
template <ColourMath math> void blend_backdrop(int console_line, int offset, int width)
{
    static_assert(DEPTH_EMPTY == 0);
    const uint16_t backdrop = LineLooks[console_line].backdrop();
    const PixelCursor line = {Screen + offset, MainDepth + offset};
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        if (!(empty_bytes(load_le32(line.depth + x)) | empty_bytes(load_le32(line.depth + x + 4))))
            continue;
#pragma GCC unroll 8
        for (int pixel = x; pixel < x + 8; pixel++) {
            if (line.depth[pixel] == DEPTH_EMPTY)
                line.paint<math>(pixel, backdrop);
        }
    }
    for (; x < width; x++) {
        if (line.depth[x] == DEPTH_EMPTY)
            line.paint<math>(x, backdrop);
    }
}

constexpr auto BACKDROP_BLENDERS =
    by_colour_math([]<ColourMath math>() { return &blend_backdrop<math>; });

void draw_with_colour_math()
{
    draw_sub_screen();

    const BandList &shown = GFX.MainClip.layers[LAYER_COLOUR];
    const bool blends_backdrop = GFX.Reg2131 & CGADSUB_BACKDROP;
    if (GFX.MainClip.colour_window_used)
        for_each_run(WHOLE_LINE, show_sub_screen);
    if (!blends_backdrop)
        fill_backdrop(shown);
    fill_depth(MainDepth, WHOLE_LINE, DEPTH_EMPTY);
    RenderScreen(ScreenPass::MainWithColourMath);
    if (!blends_backdrop)
        return;

    // Under a colour window, adding to a black backdrop leaves it at the sub screen's layers.
    const ColourMath math = selected_colour_math();
    const bool may_be_shown = GFX.MainClip.colour_window_used && math == ColourMath::Add;
    const auto blend = BACKDROP_BLENDERS[static_cast<size_t>(math)];
    for_each_run(shown, [=](int line, int offset, int width) {
        if (!may_be_shown || LineLooks[line].backdrop() != BLACK)
            blend(line, offset, width);
    });
}

/// The fixed colour is after the brightness, so colour math draws the lines of each brightness by
/// themselves.
void draw_each_brightness_with_colour_math()
{
    if (GFX.OneBrightness)
        return draw_with_colour_math();
    const int first = GFX.FirstLine, last = GFX.LastLine;
    GFX.OneBrightness = true;
    for (int line = first; line <= last; line = GFX.LastLine + 1) {
        GFX.FirstLine = line;
        GFX.LastLine = last_at_brightness_of(line, last);
        draw_with_colour_math();
    }
    GFX.FirstLine = first;
    GFX.LastLine = last;
    GFX.OneBrightness = false;
}

bool has_one_brightness()
{
    return last_at_brightness_of(GFX.FirstLine, GFX.LastLine) == GFX.LastLine;
}

void draw_batch()
{
    GFX.OneBrightness = has_one_brightness();
    IPPU.HalfWidth = is_hires_mode() && !Settings.HiResOutput;
    if (Settings.HiResOutput)
        enlarge_frame();
    GFX.PixelsPerLine = GFX.BufferWidth << IPPU.DoubleHeight;

    if (Settings.DrawLayers) {
        take_registers();
        if (PPU.ForcedBlanking)
            fill_screen(WHOLE_LINE, BLACK);
        else if (uses_colour_math())
            draw_each_brightness_with_colour_math();
        else
            draw_without_colour_math();
    }
    enlarge_batch();
}

} // namespace

void MvxUpdateScreen()
{
    MvxPrepareScreenColours();
    IPPU.ScreenColours[0] = screen_colour(PPU.Cgram[0]); // for smoothed Mode 7
    if (IPPU.ObjChanged)
        MvxSetupOBJ();
    if (PPU.RecomputeClipWindows) {
        ComputeClipWindows();
        PPU.RecomputeClipWindows = false;
    }

    // The batch is empty when the picture has been made shorter than the lines already drawn.
    GFX.FirstLine = IPPU.PreviousLine;
    GFX.LastLine = std::min<int>(IPPU.CurrentLine, PPU.ScreenHeight) - 1;
    IPPU.PreviousLine = IPPU.CurrentLine;
    PPU.ObjRangeTimeOver |= obj_overflow_down_to(GFX.LastLine);
    if (GFX.FirstLine <= GFX.LastLine)
        draw_batch();
}

} // namespace snes
