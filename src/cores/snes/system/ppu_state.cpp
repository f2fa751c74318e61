/*
 * Resets the picture unit's records and manages the palettes converted for each brightness. Every
 * brightness has its own table in IPPU; take_brightness() makes one current, and KeptBrightnesses
 * tells which of the others still match Cgram. A table without its bit becomes stale when taken
 * and is converted by MvxConvertPalette() later. PPU.Brightness must hold the new value before
 * MvxChangeBrightness() or MvxFixColourBrightness() is called, as both take it from there.
 */
#include "cores/snes/system/ppu_state.h"

#include <algorithm>
#include <bit>

#include "cores/snes/chips/superfx.h"
#include "cores/snes/ppu/tile_cache.h"
#include "cores/snes/system/controllers.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr int COMPONENT_LEVELS = 32;
constexpr uint32_t PAGE_SIZE = 0x100;

// Half the divisor is added to round to the nearest level: 31 at brightness 8 is (248 + 7) / 15 =
// 17, where plain division gives 16.
constexpr auto mul_brightness = [] {
    std::array<std::array<uint8_t, COMPONENT_LEVELS>, FULL_BRIGHTNESS + 1> table{};
    for (int brightness = 0; brightness <= FULL_BRIGHTNESS; ++brightness) {
        for (int level = 0; level < COMPONENT_LEVELS; ++level)
            table[brightness][level] = (level * brightness + FULL_BRIGHTNESS / 2) / FULL_BRIGHTNESS;
    }
    return table;
}();

void take_brightness()
{
    const uint8_t brightness = PPU.Brightness;
    IPPU.BrightnessRow = mul_brightness[brightness].data();
    IPPU.ScreenColours = IPPU.ColourTables[brightness].data();
    // The bit must be read before the next line clears it. It is cleared because the bits stand
    // for tables other than the current one.
    IPPU.ScreenColoursStale = !(IPPU.KeptBrightnesses & 1u << brightness);
    IPPU.KeptBrightnesses &= ~(1u << brightness);
    IPPU.UsedBrightnesses |= 1u << brightness;
}

// Resets both records, but not what they hold about the controllers.
void CommonPPUReset()
{
    // The old values on the right are read before the assignment, so they survive while every
    // field not named returns to its default.
    PPU = {
        .VramRemapMask = PPU.VramRemapMask,
        .HTimerPosition = static_cast<int16_t>(Settings.LineCycles + 1),
        .Pad1ReadPos = PPU.Pad1ReadPos,
        .Pad2ReadPos = PPU.Pad2ReadPos,
        .Pad3ReadPos = PPU.Pad3ReadPos,
    };
    for (int i = 0; i < COLOUR_COUNT; ++i)
        PPU.Cgram[i] = (i & 7) << 2 | ((i >> 3) & 7) << 7 | (i >> 7) << 14;

    IPPU = {
        .Joypads = IPPU.Joypads,
        .MouseWord = IPPU.MouseWord,
        .MouseLastX = IPPU.MouseLastX,
        .MouseLastY = IPPU.MouseLastY,
    };
    MvxInvalidateAllTiles();
    // Must follow the reset of IPPU, which leaves ScreenColours and BrightnessRow null.
    MvxFixColourBrightness();
    connect_controllers();
}

// Unused addresses start out as the open bus would show them: as their own high byte.
void reset_register_shadow(bool keep_superfx_window)
{
    for (uint32_t page = 0; page < REGISTER_SHADOW_SIZE; page += PAGE_SIZE) {
        if (keep_superfx_window && page >= FX_WINDOW && page < FX_WINDOW_END)
            continue;
        const bool cleared = page == B_BUS || page == CPU_BLOCKS_START || page == NMITIMEN ||
                             (page >= BLOCK_SIZE && page < PPU_BLOCKS_START);
        std::fill_n(&shadow(page), PAGE_SIZE, cleared ? 0 : page / PAGE_SIZE);
    }
    // Must follow the loop, which would overwrite both.
    shadow(WRIO) = shadow(RDIO) = 0xFF;
}

} // namespace

void MvxConvertPalette()
{
    std::ranges::transform(PPU.Cgram, IPPU.ScreenColours, screen_colour);
    IPPU.ScreenColoursStale = false;
}

void MvxUpdateKeptColours(uint8_t index)
{
    const uint16_t colour = PPU.Cgram[index];
    // Clearing the lowest set bit each time visits only the kept tables.
    for (uint32_t kept = IPPU.KeptBrightnesses; kept != 0; kept &= kept - 1) {
        const int brightness = std::countr_zero(kept);
        IPPU.ColourTables[brightness][index] = colour_at(colour, mul_brightness[brightness].data());
    }
}

void MvxChangeBrightness(uint8_t previous)
{
    // A stale table was never converted, so it must not be marked as kept. Going from 15 to 10 and
    // back keeps table 15 on the first change and finds it ready on the second.
    if (!IPPU.ScreenColoursStale)
        IPPU.KeptBrightnesses |= 1u << previous;
    take_brightness();
}

void MvxFixColourBrightness()
{
    IPPU.KeptBrightnesses = 0;
    take_brightness();
}

void MvxForgetOtherBrightnesses()
{
    IPPU.KeptBrightnesses &= IPPU.UsedBrightnesses;
    IPPU.UsedBrightnesses = 1u << PPU.Brightness;
}

void MvxResetPPU()
{
    CommonPPUReset();
    reset_controllers();
    reset_register_shadow(Settings.SuperFx);
}

void MvxSoftResetPPU()
{
    CommonPPUReset();
    reset_register_shadow(false);
}

} // namespace snes
