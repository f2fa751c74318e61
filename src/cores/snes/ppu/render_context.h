// What the renderer's files share: the buffers, the values recorded for each line, and the batch
// of lines being drawn. None of it is saved in a state.
//
// There are two screens of RGB565 pixels, main and sub, each with a depth byte for every pixel. A
// pixel is drawn only over a lower depth, so the layers can be drawn in any order. A position in
// the four buffers is given as an offset: line times PixelsPerLine, plus column.
#pragma once

#include "cores/snes/ppu/clip_windows.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/registers.h"

namespace snes {

constexpr int HIRES_WIDTH = 2 * SCREEN_WIDTH;

/// A tile that is cut by the edge of the picture begins or ends up to a tile outside it.
constexpr int BUFFER_MARGIN = 32;

/// From a position in a main-screen buffer to the same one in its sub-screen twin.
constexpr int SUB_SCREEN_DELTA = HIRES_WIDTH * 2 * OVERSCAN_HEIGHT + BUFFER_MARGIN;

template <typename T> using BufferPair = std::array<T, BUFFER_MARGIN + 2 * SUB_SCREEN_DELTA>;
alignas(uint32_t) inline BufferPair<uint16_t> screen_buffers;
alignas(uint32_t) inline BufferPair<uint8_t> depth_buffers;

inline constexpr uint16_t *Screen = screen_buffers.data() + BUFFER_MARGIN;
inline constexpr uint16_t *SubScreen = Screen + SUB_SCREEN_DELTA;
inline constexpr uint8_t *MainDepth = depth_buffers.data() + BUFFER_MARGIN;
inline constexpr uint8_t *SubDepth = MainDepth + SUB_SCREEN_DELTA;
// Offsets from either screen's start are aligned as they are in the buffers' storage.
static_assert(BUFFER_MARGIN % sizeof(uint32_t) == 0 && SUB_SCREEN_DELTA % sizeof(uint32_t) == 0);

/// The depths below those of the layers, and the rank of the lowest layer.
enum : uint8_t {
    DEPTH_EMPTY,        ///< on the sub screen: no colour math here
    DEPTH_FIXED_COLOUR, ///< on the sub screen: the fixed colour stands in for a layer
    DEPTH_FIRST_LAYER,  ///< a rank, not a depth: see `depth_of`
};

/// The depths of a layer's pixels without and with the priority bit.
struct LayerDepths {
    uint8_t low, high;
};

struct alignas(uint32_t) LayerScroll {
    uint16_t VOffset; ///< the register plus 1, because the first visible line is line 1
    uint16_t HOffset;
    bool operator==(const LayerScroll &) const = default;
};

using LineOffsets = std::array<LayerScroll, BACKGROUND_COUNT>;

struct LineMatrix {
    int16_t MatrixA, MatrixB, MatrixC, MatrixD, CentreX, CentreY;
};

/// The palette, brightness and colour 0, which only the backdrop reads, of a line.
struct LineLook {
    const uint16_t *Colours; ///< the palette after the line's brightness, or a copy of it
    const uint8_t *Levels;   ///< a component's level after the line's brightness
    uint16_t Colour0;        ///< as Cgram has it

    uint16_t backdrop() const { return colour_at(Colour0, Levels); }
};

// Scroll, matrix, brightness, palette and forced blank writes do not end a batch; their values are
// recorded line by line instead.
inline std::array<LineOffsets, OVERSCAN_HEIGHT> LineData;
inline std::array<LineMatrix, OVERSCAN_HEIGHT> LineMatrixData;
inline std::array<LineLook, OVERSCAN_HEIGHT> LineLooks;
/// Whether the screen was off on a line, the line then being black. It is written down when the
/// blanking changes, for the lines since `IPPU.BlankChangeLine`; those after have the present one.
inline std::array<bool, OVERSCAN_HEIGHT> LineBlanking;

/// Whether the screen was off while the sprites of a line were fetched, in the H-blank before it,
/// which leaves it without sprites. The marks last until the frame ends.
inline std::array<bool, OVERSCAN_HEIGHT> LineWithoutSprites;
/// The first such line, or the height of any picture when there is none.
inline int FirstLineWithoutSprites = OVERSCAN_HEIGHT;

inline bool is_blank(int line)
{
    return line < IPPU.BlankChangeLine ? LineBlanking[line] : PPU.ForcedBlanking;
}

/// The last line from `line` up to `last` whose look shares `part` with that of `line`, with every
/// one between.
template <typename Part> inline int last_with_look_of(int line, int last, Part LineLook::*part)
{
    const Part own = LineLooks[line].*part;
    while (line < last && LineLooks[line + 1].*part == own)
        line++;
    return line;
}

/// The last line from `line` up to `last` that has the palette of `line`, with every one between.
inline int last_with_palette_of(int line, int last)
{
    return last_with_look_of(line, last, &LineLook::Colours);
}

/// The same for the brightness, which lines of different palettes may share.
inline int last_at_brightness_of(int line, int last)
{
    return last_with_look_of(line, last, &LineLook::Levels);
}

struct RenderContext {
    int BufferWidth; ///< pixels in a line of the buffers

    // The batch
    int FirstLine, LastLine;
    int PixelsPerLine; ///< from one console line to the next: two buffer lines at double height
    uint8_t Reg212C, Reg212D, Reg2130, Reg2131; ///< TM, TS, CGWSEL, CGADSUB, or pseudo hi-res
    bool PseudoHiRes;
    bool OnePalette; ///< all lines of the batch have the same, at the same brightness
    uint16_t FixedColour;
    ClipBands MainClip, SubClip;

    // The screen being drawn
    uint16_t *DrawScreen;
    uint8_t *DrawDepth;
    const ClipBands *ActiveClip;

    const char *InfoString;
    uint32_t InfoStringTimeout;
};

inline RenderContext GFX;

constexpr uint8_t CGWSEL_DIRECT_COLOUR = 0x01;
constexpr uint8_t CGWSEL_SUB_SCREEN = 0x02; ///< colour math takes the sub screen's layers
constexpr uint8_t CGADSUB_BACKDROP = 0x20;
constexpr uint8_t CGADSUB_HALF = 0x40;
constexpr uint8_t CGADSUB_SUBTRACT = 0x80;

/// Sets of layers, in registers with a bit for each.
constexpr uint8_t ALL_BACKGROUNDS = 0x0F;
constexpr uint8_t ALL_LAYERS = 0x1F;

constexpr bool has_layer(uint8_t layers, int layer)
{
    return layers >> layer & 1;
}

/// Where the colour window lets the main screen show, or colour math happen.
enum class ColourWindowMode {
    Everywhere,
    Inside,
    Outside,
    Nowhere
};

constexpr ColourWindowMode main_window_mode(uint8_t cgwsel)
{
    return static_cast<ColourWindowMode>(cgwsel >> 6);
}

constexpr ColourWindowMode sub_window_mode(uint8_t cgwsel)
{
    return static_cast<ColourWindowMode>(cgwsel >> 4 & 3);
}

constexpr int MODE_7 = 7;

/// The batch is drawn 512 pixels wide, rather than widened afterwards.
inline bool draws_hires()
{
    return is_hires_mode() && !IPPU.HalfWidth;
}

/// The batch has two different buffer lines for each console line.
inline bool draws_both_fields()
{
    return draws_hires() && IPPU.Interlace;
}

} // namespace snes
