/*
 * Records what each console line looked like as it passed and leaves the drawing until later, so
 * that many lines can go out as one batch. RenderLine notes scroll, matrix and look for a line.
 * The pending lines run from `IPPU.PreviousLine` up to, but not including, `IPPU.CurrentLine`.
 * Before a palette or the blanking changes in mid-frame, the functions here secure the old values
 * for those lines. MvxStartScreenRefresh resets the line marks, and MvxEndScreenRefresh flushes
 * what is still pending.
 */
#include "cores/snes/ppu/renderer.h"

#include "cores/snes/ppu/colour_math.h"
#include "cores/snes/ppu/sprites.h"
#include "cores/snes/ppu/tile_cache.h"
#include "cores/snes/system/cheats.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/settings.h"

#include <algorithm>

namespace snes {
namespace {

constexpr uint32_t INFO_FRAMES = 120;

// Each copy serves at least one line that was recorded after the last copy was made, and copies
// that no pending line uses are given up, so a frame needs no more copies than it has lines.
std::array<std::array<uint16_t, COLOUR_COUNT>, OVERSCAN_HEIGHT> kept_palettes;
size_t kept_palette_count;

// The titles of `Settings.FxTitleFix` set BG3 to the first scroll values and need the second.
constexpr LayerScroll FX_TITLE_SCROLL = {1, 0xE000};
// Both hold the vertical register plus 1, as scroll_of() makes it: the match is a register of 0,
// the replacement one of 224.
constexpr LayerScroll FX_TITLE_REPLACEMENT = {225, 0};

/// A frame can still grow later; see enlarge_frame() in composition.cpp.
void choose_frame_size()
{
    // Outside modes 5 and 6 the interlace flag keeps whatever value it had.
    if (is_hires_mode())
        IPPU.Interlace = shadow(SETINI) & SETINI_INTERLACE;
    const bool wide = is_hires_mode() || IPPU.Interlace;
    IPPU.DoubleWidth = Settings.HiResOutput && wide;
    IPPU.DoubleHeight = Settings.HiResOutput && IPPU.Interlace;
    // The flags serve as shift counts, 0 or 1: a height of 224 becomes 448 when doubled.
    IPPU.RenderedWidth = SCREEN_WIDTH << IPPU.DoubleWidth;
    if (Settings.HiResOutput || !wide)
        IPPU.RenderedHeight = PPU.ScreenHeight << IPPU.DoubleHeight;
}

void count_frame()
{
    if (++IPPU.FrameCounter % Memory.FramesPerSecond == 0) {
        IPPU.DisplayedFrames = IPPU.RenderedFrames;
        IPPU.FrameCounter = IPPU.RenderedFrames = 0;
    }
}

LayerScroll scroll_of(int layer)
{
    const PpuBackground &background = PPU.Backgrounds[layer];
    return {static_cast<uint16_t>(background.VOffset + 1), background.HOffset};
}

void record_line(int line)
{
    // The look holds pointers to the palette and levels, not their contents, so a palette must be
    // copied before it is altered while lines are pending.
    LineLooks[line] = {IPPU.ScreenColours, IPPU.BrightnessRow, PPU.Cgram[0]};
    LineOffsets &offsets = LineData[line];
    offsets[LAYER_BG1] = scroll_of(LAYER_BG1);
    offsets[LAYER_BG2] = scroll_of(LAYER_BG2);
    if (PPU.BgMode == MODE_7) {
        LineMatrixData[line] = {PPU.M7A, PPU.M7B, PPU.M7C, PPU.M7D, PPU.M7X, PPU.M7Y};
    } else if (Settings.FxTitleFix && scroll_of(LAYER_BG3) == FX_TITLE_SCROLL) {
        offsets[LAYER_BG3] = FX_TITLE_REPLACEMENT;
    } else {
        offsets[LAYER_BG3] = scroll_of(LAYER_BG3);
        offsets[LAYER_BG4] = scroll_of(LAYER_BG4);
    }
}

/// A frame that is not drawn still reports its sprite overflows to the game.
[[gnu::noinline]] void report_overflows(int line)
{
    if (obj_lists_stale())
        MvxSetupOBJ();
    PPU.ObjRangeTimeOver |= obj_overflow_down_to(line);
}

} // namespace

void MvxInitGFX()
{
    // This clears the whole context, so the widths have to be set after it.
    GFX = {};
    GFX.BufferWidth = GFX.PixelsPerLine = Settings.HiResOutput ? HIRES_WIDTH : SCREEN_WIDTH;
    screen_buffers.fill(0);
    depth_buffers.fill(DEPTH_EMPTY);
    LineData = {};
    LineMatrixData = {};
    LineWithoutSprites.fill(false);
    FirstLineWithoutSprites = OVERSCAN_HEIGHT;
    build_colour_tables();
    MvxInvalidateAllTiles();

    PPU.BgForced = 0;
    IPPU.ObjChanged = true;
    MvxFixColourBrightness();
    LineLooks.fill({IPPU.ScreenColours, IPPU.BrightnessRow, 0});
}

ScreenBuffer MvxScreenBuffer()
{
    return {Screen, GFX.BufferWidth * sizeof(*Screen)};
}

void MvxStartScreenRefresh()
{
    // Frames that are not drawn count down as well.
    if (GFX.InfoStringTimeout > 0 && --GFX.InfoStringTimeout == 0)
        GFX.InfoString = nullptr;

    if (IPPU.RenderThisFrame) {
        // On failure the frame goes on as a skipped one: RenderLine only reports overflows,
        // nothing is flushed at the end, and count_frame() is passed over.
        if (!MvxInitUpdate()) {
            IPPU.RenderThisFrame = false;
            return;
        }
        IPPU.PreviousLine = IPPU.CurrentLine = IPPU.LookChangeLine = IPPU.PaletteKeptLine = 0;
        IPPU.BlankChangeLine = 0;
        MvxObjLinesDrawn();
        IPPU.RenderedFrames++;
        IPPU.MaxBrightness = PPU.Brightness;
        choose_frame_size();
        PPU.RecomputeClipWindows = true;
    }
    MvxForgetOtherBrightnesses();
    count_frame();
}

void RenderLine(uint8_t line)
{
    if (IPPU.RenderThisFrame) {
        record_line(line);
        IPPU.CurrentLine = line + 1;
        return;
    }
    report_overflows(line);
}

// Pulls the end of the batch back for one update. With `CurrentLine` 100 and `LookChangeLine` 60,
// lines up to 59 are drawn and 60 to 99 stay pending.
void MvxDrawLinesBeforeLookChange()
{
    const int32_t pending_until = IPPU.CurrentLine;
    IPPU.CurrentLine = IPPU.LookChangeLine;
    MvxUpdateScreen();
    IPPU.CurrentLine = pending_until;
}

bool MvxKeepPalettesOfPendingLines()
{
    // Every line that used a copy has been drawn by now, so the storage can be filled again from
    // the start.
    if (IPPU.PaletteKeptLine <= IPPU.PreviousLine)
        kept_palette_count = 0;
    MvxPrepareScreenColours();
    // Lines recorded since the last copies use the palettes themselves, at one brightness or more.
    for (int line = std::max(IPPU.PreviousLine, IPPU.PaletteKeptLine); line < IPPU.CurrentLine;) {
        if (kept_palette_count == kept_palettes.size())
            return false;
        const uint16_t *const colours = LineLooks[line].Colours;
        uint16_t *const copy = kept_palettes[kept_palette_count++].data();
        std::copy_n(colours, COLOUR_COUNT, copy);
        for (; line < IPPU.CurrentLine && LineLooks[line].Colours == colours; line++)
            LineLooks[line].Colours = copy;
    }
    IPPU.PaletteKeptLine = IPPU.CurrentLine;
    return true;
}

void MvxNoteBlankingChange()
{
    for (int line = std::max(IPPU.BlankChangeLine, IPPU.PreviousLine); line < IPPU.CurrentLine;
         line++)
        LineBlanking[line] = PPU.ForcedBlanking;
    IPPU.BlankChangeLine = IPPU.CurrentLine;
}

void MvxNoteSpriteFetchBlanked(int line)
{
    if (line < PPU.ScreenHeight) {
        LineWithoutSprites[line] = true;
        FirstLineWithoutSprites = std::min(FirstLineWithoutSprites, line);
    }
}

void MvxEndScreenRefresh()
{
    IPPU.HdmaStarted = false;
    // Drawing comes before the sprite marks are cleared, as they belong to the lines being drawn.
    if (IPPU.RenderThisFrame)
        FLUSH_REDRAW();
    if (FirstLineWithoutSprites != OVERSCAN_HEIGHT) {
        LineWithoutSprites.fill(false);
        FirstLineWithoutSprites = OVERSCAN_HEIGHT;
    }
    MvxApplyCheats();
    if (CPU.SramModified) {
        MvxAutoSaveSRAM();
        CPU.SramModified = false;
    }
}

// Keeps the pointer, not a copy, so the text must stay valid until it is replaced or times out.
void MvxSetInfoString(const char *text)
{
    GFX.InfoString = text;
    GFX.InfoStringTimeout = INFO_FRAMES;
}

} // namespace snes
