// The picture unit as the registers leave it for the renderer. PPU is the decoded register file
// and is saved in a state; IPPU is derived from it or lasts a frame, and is not.
// The default values are those after a reset. Drawing is in ppu/.
#pragma once

#include <array>
#include <cstdint>

#include "cores/snes/ppu/renderer.h"
#include "cores/snes/system/settings.h"

namespace snes {

constexpr int BACKGROUND_COUNT = 4;
constexpr int OBJECT_COUNT = 128;
constexpr int COLOUR_COUNT = 256;
constexpr int OAM_LOW_TABLE_SIZE = 512;
constexpr int OAM_SIZE = OAM_LOW_TABLE_SIZE + 32;
constexpr int SCREEN_WIDTH = 256;
constexpr int STANDARD_HEIGHT = 224;
constexpr int OVERSCAN_HEIGHT = 239;
constexpr int FULL_BRIGHTNESS = 15;
constexpr int JOYPAD_COUNT = 5;

// Index of the per-layer window settings.
enum WindowLayer {
    LAYER_BG1,
    LAYER_BG2,
    LAYER_BG3,
    LAYER_BG4,
    LAYER_OBJ,
    LAYER_COLOUR
};
constexpr int WINDOW_LAYER_COUNT = 6;
template <typename T> using PerLayer = std::array<T, WINDOW_LAYER_COUNT>;

struct PpuBackground {
    uint16_t ScreenBase = 0; // word address of the tile map
    uint16_t VOffset = 0;
    uint16_t HOffset = 0;
    bool TileSize16 = false;
    uint16_t CharBase = 0;   // word address of the characters
    uint16_t ScreenSize = 0; // bit 0: two maps across; bit 1: two down
};

struct PpuObject {
    int16_t PosX = 0;        // -256 to 255
    uint16_t PosY = 0;       // 0 to 255
    uint16_t TileNumber = 0; // 0 to 511
    bool FlipV = false;
    bool FlipH = false;
    uint8_t ObjPriority = 0; // 0 to 3
    uint8_t ObjPalette = 0;  // 0 to 7
    uint8_t IsLarge = 0;     // the size bit where it lies in the high table: 0, 2, 8, 32 or 128
};

struct PpuRegisters {
    // Screen
    uint8_t BgMode = 0;
    bool Bg3Priority = false;
    uint8_t Brightness = 0;
    bool ForcedBlanking = true;
    uint16_t ScreenHeight = STANDARD_HEIGHT;
    uint8_t BgForced = 0; // layers never drawn, a bit for each WindowLayer

    // Backgrounds
    std::array<PpuBackground, BACKGROUND_COUNT> Backgrounds{};
    uint8_t ScrollLatch = 0;
    uint8_t MosaicSize = 0; // 1 to 16; 0 until $2106 is written
    std::array<bool, BACKGROUND_COUNT> BgMosaic{};

    // Mode 7
    int16_t M7A = 0, M7B = 0, M7C = 0, M7D = 0, M7X = 0, M7Y = 0;
    bool Mode7HFlip = false;
    bool Mode7VFlip = false;
    uint8_t Mode7Repeat = 0; // 0, 2 or 3
    bool MultiplyPending = false;

    // Video RAM port
    bool VramIncrementOnHigh = false;
    uint8_t VramIncrement = 1;
    uint16_t VramAddress = 0;
    uint16_t VramRemapMask = 0;
    uint16_t VramRemapCount = 0; // 0 for no remapping
    uint16_t VramRemapShift = 0;

    // Colours
    uint8_t CgramAddress = 0;
    bool CgramSecondByte = false;
    bool CgramReadFlip = false;
    uint8_t FixedRed = 0, FixedGreen = 0, FixedBlue = 0; // 0 to 31

    // Objects
    uint8_t FirstSprite = 0;
    uint8_t ObjSizeSelect = 0;
    uint16_t ObjNameBase = 0;   // byte offsets in video RAM
    uint16_t ObjNameSelect = 0; // added for tiles from 256 up
    uint8_t ObjRangeTimeOver = 0;
    bool OamPriorityRotation = false;
    uint8_t OamByteFlip = 0; // only bit 0 counts
    uint16_t OamAddress = 0;
    uint16_t OamAddressSaved = 0;
    uint16_t OamWriteLatch = 0;

    // Windows
    uint8_t Window1Left = 1, Window1Right = 0, Window2Left = 1, Window2Right = 0;
    PerLayer<uint8_t> ClipLogic{}; // OR, AND, XOR, XNOR
    PerLayer<bool> ClipW1Enable{};
    PerLayer<bool> ClipW2Enable{};
    PerLayer<bool> ClipW1Inside{true, true, true, true, true, true};
    PerLayer<bool> ClipW2Inside{true, true, true, true, true, true};
    bool RecomputeClipWindows = true;

    // Beam counters and timers
    bool VTimerEnabled = false;
    bool HTimerEnabled = false;
    uint16_t IrqVPosition = 0;
    uint16_t IrqHPosition = 0;
    int16_t HTimerPosition = 0; // in master cycles; past the line's end while off
    uint16_t VCounterLatched = 0;
    uint16_t HCounterLatched = 0;
    bool HCounterReadHigh = false;
    bool VCounterReadHigh = false;
    bool CountersLatched = false;

    // Other ports
    uint32_t WramAddress = 0;
    uint8_t PpuOpenBus1 = 0;
    uint8_t PpuOpenBus2 = 0;
    uint8_t Pad1ReadPos = 0, Pad2ReadPos = 0, Pad3ReadPos = 0;
    std::array<uint8_t, 2> MouseSpeed{};

    std::array<uint16_t, COLOUR_COUNT> Cgram{}; // 15-bit, blue on top
    std::array<uint8_t, OAM_SIZE> Oam{};
    std::array<PpuObject, OBJECT_COUNT> Objects{}; // Oam, decoded
};

enum Controller : int32_t {
    CONTROLLER_MULTITAP,
    CONTROLLER_JOYPADS,
    CONTROLLER_MOUSE_PORT1,
    CONTROLLER_MOUSE_PORT2,
    CONTROLLER_SUPER_SCOPE,
};

struct PpuInternalState {
    // Lines from PreviousLine up to CurrentLine have been emulated but not drawn.
    int32_t PreviousLine = 0;
    int32_t CurrentLine = 0;
    // Where a change of the brightness or of colour 0 last found lines pending and left them so.
    int32_t LookChangeLine = 0;
    // The lines before it that are pending have been given copies of their palettes.
    int32_t PaletteKeptLine = 0;
    // Where the forced blanking last changed; the lines before it have theirs written down.
    int32_t BlankChangeLine = 0;

    bool ObjChanged = true;       // every object must be placed anew in the lines' lists
    bool ObjListsStale = false;   // objects moved, or their order changed, since they were listed
    bool ObjRotateByLine = false; // each line lists the objects from one later than the line above
    bool RenderThisFrame = true;
    uint8_t MaxBrightness = 0;
    uint8_t HdmaChannels = 0; // those still running in this frame
    bool HdmaStarted = false;
    bool FirstVramRead = false;

    bool Interlace = false;
    bool InterlaceObj = false;
    bool DoubleHeight = false;
    bool DoubleWidth = false;
    bool HalfWidth = false;
    int32_t RenderedWidth = SCREEN_WIDTH;
    int32_t RenderedHeight = STANDARD_HEIGHT;

    uint32_t FrameCounter = 0;
    uint32_t RenderedFrames = 0;
    uint32_t DisplayedFrames = 0;

    Controller ControllerType = CONTROLLER_JOYPADS;
    std::array<uint32_t, JOYPAD_COUNT> Joypads{};
    std::array<uint32_t, 2> MouseWord{};
    std::array<int32_t, 2> MouseLastX{SCREEN_WIDTH / 2, SCREEN_WIDTH / 2};
    std::array<int32_t, 2> MouseLastY{STANDARD_HEIGHT / 2, STANDARD_HEIGHT / 2};

    // Cgram after brightness, as RGB565, kept for each brightness that lines of this frame or the
    // one before were drawn at, so that changing it back and forth converts nothing twice.
    // ScreenColours is the table of the current brightness; a stale one is converted before lines
    // are drawn with it. Colour 0 of the other tables may lag behind: the lines that are drawn with
    // them take it from their own record.
    std::array<std::array<uint16_t, COLOUR_COUNT>, FULL_BRIGHTNESS + 1> ColourTables{};
    uint16_t KeptBrightnesses = 0; // a bit for each other table that is up to date
    uint16_t UsedBrightnesses = 0; // a bit for each brightness of this frame
    bool ScreenColoursStale = true;
    uint16_t *ScreenColours = nullptr;
    const uint8_t *BrightnessRow = nullptr; // a 5-bit component after brightness
};

inline PpuRegisters PPU;
inline PpuInternalState IPPU;

// The chip revisions that the status registers report.
struct ChipVersions {
    uint8_t Ppu1;
    uint8_t Ppu2;
    uint8_t Cpu;
};
inline constexpr ChipVersions M1SNES{1, 3, 2};
inline constexpr const ChipVersions *Model = &M1SNES;

// Modes 5 and 6 have backgrounds of 512 pixels a line.
inline bool is_hires_mode()
{
    return PPU.BgMode == 5 || PPU.BgMode == 6;
}

// A 15-bit colour after brightness, given as its row of component levels, as RGB565 with green's
// lowest bit clear.
inline uint16_t colour_at(uint16_t colour, const uint8_t *level)
{
    return level[colour & 31] << 11 | level[(colour >> 5) & 31] << 6 | level[(colour >> 10) & 31];
}

// The same at the current brightness.
inline uint16_t screen_colour(uint16_t colour)
{
    return colour_at(colour, IPPU.BrightnessRow);
}

// Converts the palette at the current brightness when it is stale. The renderer calls it before it
// draws.
void MvxConvertPalette();
inline void MvxPrepareScreenColours()
{
    if (IPPU.ScreenColoursStale) [[unlikely]]
        MvxConvertPalette();
}

// Brings the converted palettes up to date with a new Cgram entry.
void MvxUpdateKeptColours(uint8_t index);
inline void MvxUpdateScreenColour(uint8_t index)
{
    IPPU.ScreenColours[index] = screen_colour(PPU.Cgram[index]);
    if (IPPU.KeptBrightnesses != 0 && index != 0) [[unlikely]]
        MvxUpdateKeptColours(index);
}

// Draws the pending lines. Called before any change that would alter their look.
inline void FLUSH_REDRAW()
{
    if (IPPU.PreviousLine != IPPU.CurrentLine)
        MvxUpdateScreen();
}

// Whether the pending lines can be left undrawn when the brightness or a colour changes: they
// keep their own, recorded by RenderLine(). Smoothed Mode 7 is the exception, since it reads
// colour 0 and the edges of its batches.
inline bool MvxLooksKeptByLine()
{
    constexpr uint8_t mode_7 = 7;
    return !(PPU.BgMode == mode_7 && Settings.Mode7Smoothing);
}

// Notes that the brightness or a colour changes while lines are pending, and is left to them.
inline void MvxKeepLooksOfPendingLines()
{
    if (IPPU.PreviousLine != IPPU.CurrentLine)
        IPPU.LookChangeLine = IPPU.CurrentLine;
}

// Draws the pending lines before the last change of the brightness or a colour. Writes that the
// renderer takes for all pending lines alike call it first, so that those lines look as they would
// had that change ended the batch.
inline void MvxDrawBeforeLookChanges()
{
    if (IPPU.LookChangeLine > IPPU.PreviousLine) [[unlikely]]
        MvxDrawLinesBeforeLookChange();
}

// Takes the palette at a new brightness, keeping the one at `previous`.
void MvxChangeBrightness(uint8_t previous);

// Forgets every converted palette, after Cgram or the brightness was replaced from outside.
void MvxFixColourBrightness();

// At the start of a frame, keeps only the palettes of the brightnesses of the frame before, so
// that a colour change costs a conversion for each brightness in use and not of every one used
// before, and a gradient of brightness that repeats from frame to frame converts nothing.
void MvxForgetOtherBrightnesses();

// Resets both records and the register shadow. The soft form keeps the controllers' state.
void MvxResetPPU();
void MvxSoftResetPPU();

} // namespace snes
