/*
 * Saves and loads the picture unit's registers through a single walk over the fields. transfer()
 * runs the same four functions with either a writer or a reader, so both directions share one
 * layout. The order of the calls, their widths and the paddings are the format: a field that is
 * moved, added or dropped shifts those after it, at least up to the next pad_to(). After a load,
 * the values are first forced into range, and only then are the objects and the palette rebuilt
 * from them.
 */
#include "cores/snes/system/ppu_record.h"

#include <algorithm>

#include "cores/snes/system/ppu_ports.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

// ---- The layout. Padding stands for alignment and for fields that nothing uses.

template <typename Io> void transfer_backgrounds(Io &io)
{
    io.u8(PPU.BgMode);
    io.boolean(PPU.Bg3Priority);
    io.u8(PPU.Brightness);
    io.padding(1);
    io.boolean(PPU.VramIncrementOnHigh);
    io.u8(PPU.VramIncrement);
    io.u16(PPU.VramAddress);
    io.u16(PPU.VramRemapMask);
    io.u16(PPU.VramRemapCount);
    io.u16(PPU.VramRemapShift);
    // Each background takes 12 bytes, padding included. The four run from offset 14 to 62, and the
    // flag after them leaves one byte to fill before the palette at 64.
    for (PpuBackground &background : PPU.Backgrounds) {
        io.u16(background.ScreenBase);
        io.u16(background.VOffset);
        io.u16(background.HOffset);
        io.boolean(background.TileSize16);
        io.padding(1);
        io.u16(background.CharBase);
        io.u16(background.ScreenSize);
    }
    io.boolean(PPU.CgramSecondByte);
    io.pad_to(64);
    io.u16_array(PPU.Cgram);
}

template <typename Io> void transfer_objects(Io &io)
{
    // The format has a byte here that no field backs. Saving writes 127; loading reads into this
    // local, which is then dropped. It cannot be const, since the reader stores into it.
    uint8_t last_sprite = OBJECT_COUNT - 1;
    io.u8(PPU.FirstSprite);
    io.u8(last_sprite);
    // 128 objects of 12 bytes fill offsets 578 to 2114. They are stored although a load rebuilds
    // them from Oam, so the bytes read here do not last.
    for (PpuObject &object : PPU.Objects) {
        io.s16(object.PosX);
        io.u16(object.PosY);
        io.u16(object.TileNumber);
        io.boolean(object.FlipV);
        io.boolean(object.FlipH);
        io.u8(object.ObjPriority);
        io.u8(object.ObjPalette);
        io.u8(object.IsLarge);
        io.padding(1);
    }
    io.boolean(PPU.OamPriorityRotation);
    io.pad_to(2116);
    io.u16(PPU.OamAddress);
    io.u8(PPU.ObjRangeTimeOver);
    io.u8(PPU.OamByteFlip);
    io.pad_to(2122);
}

template <typename Io> void transfer_counters_and_ports(Io &io)
{
    io.u16(PPU.IrqVPosition);
    io.u16(PPU.IrqHPosition);
    io.u16(PPU.VCounterLatched);
    io.u16(PPU.HCounterLatched);
    io.boolean(PPU.HCounterReadHigh);
    io.boolean(PPU.VCounterReadHigh);
    io.boolean(PPU.CountersLatched);
    io.pad_to(2134);
    for (int16_t *value : {&PPU.M7A, &PPU.M7B, &PPU.M7C, &PPU.M7D, &PPU.M7X, &PPU.M7Y})
        io.s16(*value);
    for (uint8_t *byte : {&PPU.Pad1ReadPos, &PPU.Pad2ReadPos, &PPU.CgramAddress, &PPU.FixedRed,
                          &PPU.FixedGreen, &PPU.FixedBlue})
        io.u8(*byte);
    io.u16(PPU.OamAddressSaved);
    io.u16(PPU.ScreenHeight);
    io.u32(PPU.WramAddress);
    io.u8(PPU.BgForced);
    io.boolean(PPU.ForcedBlanking);
    io.pad_to(2164);
    io.u8(PPU.ObjSizeSelect);
    io.pad_to(2166);
    io.u16(PPU.ObjNameBase);
    io.pad_to(2170);
    io.bytes(PPU.Oam);
    io.boolean(PPU.VTimerEnabled);
    io.boolean(PPU.HTimerEnabled);
    io.s16(PPU.HTimerPosition);
}

template <typename Io> void transfer_windows_and_latches(Io &io)
{
    io.u8(PPU.MosaicSize);
    io.u8_array(PPU.BgMosaic);
    io.boolean(PPU.Mode7HFlip);
    io.boolean(PPU.Mode7VFlip);
    for (uint8_t *byte : {&PPU.Mode7Repeat, &PPU.Window1Left, &PPU.Window1Right, &PPU.Window2Left,
                          &PPU.Window2Right})
        io.u8(*byte);
    io.pad_to(2736);
    io.u8_array(PPU.ClipLogic);
    io.u8_array(PPU.ClipW1Enable);
    io.u8_array(PPU.ClipW2Enable);
    io.u8_array(PPU.ClipW1Inside);
    io.u8_array(PPU.ClipW2Inside);
    io.boolean(PPU.RecomputeClipWindows);
    io.boolean(PPU.CgramReadFlip);
    io.u16(PPU.ObjNameSelect);
    io.boolean(PPU.MultiplyPending);
    io.u8(PPU.Pad3ReadPos);
    io.u8_array(PPU.MouseSpeed);
    io.u16(PPU.OamWriteLatch);
    io.u8(PPU.ScrollLatch);
    io.u8(PPU.PpuOpenBus1);
    io.u8(PPU.PpuOpenBus2);
    io.pad_to(PPU_STATE_SIZE);
}

// Not inlined: there gcc 12 imagines a null buffer and warns of writes to it.
template <typename Io> [[gnu::noinline]] void transfer(Io io)
{
    transfer_backgrounds(io);
    transfer_objects(io);
    transfer_counters_and_ports(io);
    transfer_windows_and_latches(io);
}

// ---- The ranges

void constrain_picture()
{
    PPU.BgMode &= 7;
    PPU.Brightness &= FULL_BRIGHTNESS;
    if (PPU.ScreenHeight != OVERSCAN_HEIGHT)
        PPU.ScreenHeight = STANDARD_HEIGHT;
    for (PpuBackground &background : PPU.Backgrounds) {
        // The masks here and below are the widest values that the write handlers can produce:
        // write_tile_map() gives at most 0x7C << 8 = 0x7C00, and write_character_bases() at most 7
        // << 12 = 0x7000.
        background.ScreenBase &= 0x7C00;
        background.CharBase &= 0x7000;
        background.ScreenSize &= 3;
    }
    PPU.MosaicSize = std::min<uint8_t>(PPU.MosaicSize, 16);
    // write_mosaic() sets a background's flag only for sizes above 1, so a size of 0 or 1 must not
    // come with flags.
    if (PPU.MosaicSize < 2)
        PPU.BgMosaic = {};
    // Leaves 0, 2 or 3, as write_m7sel() does: a stored 1 becomes 0, and a stored 6 becomes 2.
    PPU.Mode7Repeat = PPU.Mode7Repeat & 2 ? PPU.Mode7Repeat & 3 : 0;
    for (uint16_t &colour : PPU.Cgram)
        colour &= 0x7FFF;
    for (uint8_t *level : {&PPU.FixedRed, &PPU.FixedGreen, &PPU.FixedBlue})
        *level &= 31;
    for (uint8_t &logic : PPU.ClipLogic)
        logic &= 3;
    PPU.FirstSprite %= OBJECT_COUNT;
    PPU.ObjSizeSelect &= 7;
    PPU.ObjNameBase &= 0xC000;
    PPU.ObjNameSelect &= 0x6000;
}

void constrain_ports()
{
    // Count and mask are derived anew from the shift, so that the three agree. A stored shift of 9
    // becomes 7, which gives a count of 128 and a mask of 1023. With a count of 0 the other two do
    // not matter to write_vram(), which tests the count first.
    if (PPU.VramRemapCount != 0)
        set_vram_remapping(std::clamp<unsigned>(PPU.VramRemapShift, 5, 7));
    for (uint16_t *nine_bits :
         {&PPU.OamAddress, &PPU.OamAddressSaved, &PPU.IrqHPosition, &PPU.IrqVPosition})
        *nine_bits &= 0x1FF;
    PPU.WramAddress %= WORK_RAM_SIZE;
    for (uint8_t &speed : PPU.MouseSpeed)
        speed %= 3;
}

} // namespace

void MvxSavePPUState(std::span<uint8_t, PPU_STATE_SIZE> state)
{
    transfer(record_writer(state));
}

void MvxLoadPPUState(std::span<const uint8_t, PPU_STATE_SIZE> state)
{
    transfer(record_reader(state));
    constrain_picture();
    constrain_ports();
    decode_all_objects();
    // Needs the brightness already masked, since it picks one of 16 tables with it. It also marks
    // the current table stale, so the loaded palette is converted before lines are drawn.
    MvxFixColourBrightness();
}

} // namespace snes
