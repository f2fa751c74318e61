/*
 * The window logic works on pieces of a line instead of single pixels. The line is cut once at the
 * windows' edges, each window becomes a bit mask over the pieces, and the masks are inverted,
 * combined and at last joined into bands. Both screens share that one cut, and their bands hold
 * until a register read here changes.
 */
#include "cores/snes/ppu/clip_windows.h"

#include "cores/snes/ppu/render_context.h"

#include <algorithm>
#include <optional>

namespace snes {
namespace {

constexpr int PIECE_COUNT = 5;

/// Part of a line, as one bit for each of the pieces between the windows' edges.
using Area = unsigned;
constexpr Area WHOLE_LINE = (1 << PIECE_COUNT) - 1;

enum WindowLogic {
    LOGIC_OR,
    LOGIC_AND,
    LOGIC_XOR,
    LOGIC_XNOR
};

struct LinePieces {
    std::array<int, PIECE_COUNT + 1> edges; ///< ascending; some pieces may be empty
    Area window1, window2;
};

// With window 1 from 10 to 20 and window 2 from 15 to 30, the edges are 0, 10, 15, 21, 31 and
// SCREEN_WIDTH, `window1` is 0b00110 and `window2` is 0b01100.
LinePieces cut_line()
{
    // A window includes its right edge, and is empty when that lies before its left edge.
    LinePieces line = {{0, PPU.Window1Left, PPU.Window1Right + 1, PPU.Window2Left,
                        PPU.Window2Right + 1, SCREEN_WIDTH},
                       0,
                       0};
    std::ranges::sort(line.edges);
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        // No window starts or ends inside a piece, so its first pixel answers for all of it.
        const int x = line.edges[piece];
        line.window1 |= (x >= PPU.Window1Left && x <= PPU.Window1Right) << piece;
        line.window2 |= (x >= PPU.Window2Left && x <= PPU.Window2Right) << piece;
    }
    return line;
}

// Inverted areas also have bits set above the five pieces; `bands_of` ignores those.
Area combine(Area first, Area second, uint8_t logic)
{
    switch (logic) {
    case LOGIC_OR:
        return first | second;
    case LOGIC_AND:
        return first & second;
    case LOGIC_XOR:
        return first ^ second;
    default:
        return ~(first ^ second);
    }
}

/// The area that a layer's windows cover; nothing when it uses neither.
std::optional<Area> window_area(const LinePieces &line, int layer)
{
    const Area first = PPU.ClipW1Inside[layer] ? line.window1 : ~line.window1;
    const Area second = PPU.ClipW2Inside[layer] ? line.window2 : ~line.window2;
    if (PPU.ClipW1Enable[layer] && PPU.ClipW2Enable[layer])
        return combine(first, second, PPU.ClipLogic[layer]);
    if (PPU.ClipW1Enable[layer])
        return first;
    if (PPU.ClipW2Enable[layer])
        return second;
    return std::nullopt;
}

/// What the colour window leaves of a screen; nothing when it is not used there.
std::optional<Area> colour_window_area(const LinePieces &line, ColourWindowMode mode)
{
    // An empty area, unlike no area, still counts as the colour window being used.
    if (mode == ColourWindowMode::Nowhere)
        return 0;
    const std::optional<Area> window = window_area(line, LAYER_COLOUR);
    if (mode == ColourWindowMode::Everywhere || !window)
        return std::nullopt;
    return mode == ColourWindowMode::Inside ? *window : ~*window;
}

BandList bands_of(const LinePieces &line, Area area)
{
    if ((area & WHOLE_LINE) == WHOLE_LINE)
        return {{{{0, SCREEN_WIDTH}}}, 1};
    BandList list{};
    for (int piece = 0; piece < PIECE_COUNT; piece++) {
        const Band band = {line.edges[piece], line.edges[piece + 1]};
        // Leaving out empty pieces keeps bands from being empty, and the pieces on either side of
        // one still touch, so they join.
        if (!(area >> piece & 1) || band.left == band.right)
            continue;
        if (list.count > 0 && list.bands[list.count - 1].right == band.left)
            list.bands[list.count - 1].right = band.right;
        else
            list.bands[list.count++] = band;
    }
    return list;
}

void clip_screen(ClipBands &clip, const LinePieces &line, ColourWindowMode mode,
                 uint8_t masked_layers)
{
    const std::optional<Area> colour_window = colour_window_area(line, mode);
    const Area shown = colour_window.value_or(WHOLE_LINE);
    clip.colour_window_used = colour_window.has_value();
    // Layers that the loop below passes over keep these bands, cut by the colour window alone.
    clip.layers.fill(bands_of(line, shown));
    for (int layer = LAYER_BG1; layer <= LAYER_OBJ; layer++) {
        if (has_layer(masked_layers, layer))
            clip.layers[layer] = bands_of(line, shown & ~window_area(line, layer).value_or(0));
    }
}

} // namespace

void ComputeClipWindows()
{
    const LinePieces line = cut_line();
    // A layer that is off on this screen is simply left unmasked, so its bands don't tell whether
    // it is shown.
    clip_screen(GFX.MainClip, line, main_window_mode(shadow(CGWSEL)), shadow(TM) & shadow(TMW));
    clip_screen(GFX.SubClip, line, sub_window_mode(shadow(CGWSEL)), shadow(TS) & shadow(TSW));
}

} // namespace snes
