// Writes to the registers behind BLOCK_PPU. While a handler runs, the register shadow still holds
// the register's previous byte.
#include <algorithm>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/chips/srtc.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/ppu_ports.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

// ---- The screen

// The picture unit fetches the next line's sprites from dot 274 on. The dots before it last 4
// master cycles each, so it begins at this cycle of the line.
constexpr int32_t SPRITE_FETCH_CYCLE = 274 * 4;

// The pending lines have their brightness and blanking recorded, and keep its palette when it
// changes.
void write_inidisp(uint8_t byte)
{
    // Only these bits are recorded for each line. A change of any other bit draws the pending
    // lines first, and so does every change under smoothed Mode 7.
    constexpr uint8_t recorded = INIDISP_FORCED_BLANK | FULL_BRIGHTNESS;
    const uint8_t changed = byte ^ shadow(INIDISP);
    if (changed & ~recorded || (changed != 0 && !MvxLooksKeptByLine()))
        FLUSH_REDRAW();
    else if (changed != 0)
        MvxKeepLooksOfPendingLines();
    if (const uint8_t brightness = byte & FULL_BRIGHTNESS; brightness != PPU.Brightness) {
        // The pending lines will be drawn later with the palette of the old brightness, so that
        // table has to be converted now. MvxChangeBrightness() would not keep a stale one.
        if (IPPU.PreviousLine != IPPU.CurrentLine)
            MvxPrepareScreenColours();
        const uint8_t previous = PPU.Brightness;
        PPU.Brightness = brightness;
        IPPU.MaxBrightness = std::max(IPPU.MaxBrightness, brightness);
        MvxChangeBrightness(previous);
    }
    if ((byte ^ shadow(INIDISP)) & INIDISP_FORCED_BLANK) {
        // Called while PPU.ForcedBlanking still holds the state of the lines before this moment.
        MvxNoteBlankingChange();
        PPU.ForcedBlanking = byte & INIDISP_FORCED_BLANK;
        // From this dot on the picture unit fetches the next line's sprites, which the screen
        // turned off at any moment of it leaves out.
        if (CPU.Cycles >= SPRITE_FETCH_CYCLE)
            MvxNoteSpriteFetchBlanked(CPU.VCounter);
        // The object table's address, which the sprites' search walks while the screen is on,
        // starts from the one last written.
        if (!PPU.ForcedBlanking)
            reload_oam_address();
    }
}

// Pseudo hi-res, the extended background and the height take effect on all pending lines.
void write_setini(uint8_t byte)
{
    const uint8_t changed = byte ^ shadow(SETINI);
    if (changed == 0)
        return;
    MvxDrawBeforeLookChanges();
    PPU.ScreenHeight = byte & SETINI_OVERSCAN ? OVERSCAN_HEIGHT : STANDARD_HEIGHT;
    // The rendered height only grows here: overscan raises it to 239, or 478 when doubled, and
    // turning overscan off again leaves it as it is.
    if (byte & SETINI_OVERSCAN)
        IPPU.RenderedHeight = IPPU.DoubleHeight ? 2 * OVERSCAN_HEIGHT : OVERSCAN_HEIGHT;
    if (!(changed & (SETINI_INTERLACE | SETINI_OBJ_INTERLACE)))
        return;
    // The bits handled above need no full flush, but the interlace bits do, and it must come
    // before the fields below change.
    FLUSH_REDRAW();
    if (changed & SETINI_OBJ_INTERLACE)
        IPPU.ObjChanged = true;
    IPPU.InterlaceObj = false;
    if (is_hires_mode())
        IPPU.Interlace = byte & SETINI_INTERLACE;
}

// ---- Objects

void write_obsel(uint8_t byte)
{
    // For 0x6B the base is 3 << 14 = 0xC000, the offset for tiles from 256 up is 1 << 13 = 0x2000
    // and the size selection is 3. The lists of objects depend on the sizes, so they are marked to
    // be built anew.
    PPU.ObjNameBase = (byte & 3) << 14;
    PPU.ObjNameSelect = ((byte >> 3) & 3) << 13;
    PPU.ObjSizeSelect = byte >> 5;
    IPPU.ObjChanged = true;
}

void write_oamaddl(uint8_t byte)
{
    // Only bit 0 of this field counts and it is clear in 2, so the port begins a word again.
    PPU.OamByteFlip = 2;
    set_oam_address(byte, shadow(OAMADDH));
}

void write_oamaddh(uint8_t byte)
{
    write_oam_address_high(shadow(OAMADDL), byte);
}

// ---- Backgrounds

void write_bgmode(uint8_t byte)
{
    constexpr uint8_t mode_1_with_bg3_in_front = 9;
    PPU.BgMode = byte & 7;
    // Bit 3 matters in mode 1 alone: 0x09 puts BG3 in front, while 0x0A is mode 2 without it.
    PPU.Bg3Priority = (byte & 15) == mode_1_with_bg3_in_front;
    for (int bg = 0; bg < BACKGROUND_COUNT; ++bg)
        PPU.Backgrounds[bg].TileSize16 = byte & (0x10 << bg);
    // write_setini() passes the interlace bit on only in modes 5 and 6. A bit written during
    // another mode waits in the shadow until one of these modes is chosen, and is picked up here.
    if (is_hires_mode())
        IPPU.Interlace = shadow(SETINI) & SETINI_INTERLACE;
}

// The high nibble is the size less one, the low nibble a flag for each background. 0x31 gives
// blocks of 4 for BG1 alone. 0x0F gives size 1, which changes nothing on screen, so the flags stay
// off and the renderer sees no mosaic.
void write_mosaic(uint8_t byte)
{
    PPU.MosaicSize = (byte >> 4) + 1;
    for (int bg = 0; bg < BACKGROUND_COUNT; ++bg)
        PPU.BgMosaic[bg] = PPU.MosaicSize > 1 && (byte & (1 << bg));
}

// 0x59 gives size 1, two maps across, and the word address 0x58 << 8 = 0x5800. Bit 7 is dropped,
// which keeps the address within the 32K words of video RAM.
template <int bg> void write_tile_map(uint8_t byte)
{
    PPU.Backgrounds[bg].ScreenSize = byte & 3;
    PPU.Backgrounds[bg].ScreenBase = (byte & 0x7C) << 8;
}

// One byte serves two neighbouring backgrounds, the lower one in the low nibble: 0x52 puts the
// first at word 0x2000 and the second at 0x5000.
template <int first_bg> void write_character_bases(uint8_t byte)
{
    PPU.Backgrounds[first_bg].CharBase = (byte & 7) << 12;
    PPU.Backgrounds[first_bg + 1].CharBase = ((byte >> 4) & 7) << 12;
}

// The renderer records scroll values and the matrix for each line, so they need no flush.
template <int bg, uint16_t PpuBackground::*offset> void write_scroll(uint8_t byte)
{
    // Each write makes the new byte the high one and the byte before it the low one. The latch is
    // shared by all scroll registers, so the low byte may come from a write to another of them.
    PPU.Backgrounds[bg].*offset = byte << 8 | PPU.ScrollLatch;
    PPU.ScrollLatch = byte;
}

void write_m7sel(uint8_t byte)
{
    PPU.Mode7HFlip = byte & 1;
    PPU.Mode7VFlip = byte & 2;
    // Bit 6 counts only with bit 7 set: 0x80 gives 2, 0xC0 gives 3 and 0x40 gives 0.
    PPU.Mode7Repeat = byte & 0x80 ? byte >> 6 : 0;
}

template <int16_t PpuRegisters::*value> void write_matrix(uint8_t byte)
{
    // The register acts as its own latch: its old high byte moves down as the new byte enters on
    // top. The cast keeps the sign of a negative value from spreading into the high byte.
    PPU.*value = byte << 8 | static_cast<uint16_t>(PPU.*value) >> 8;
    // Only these two are factors of the product that read_product() computes at the next read.
    if (value == &PpuRegisters::M7A || value == &PpuRegisters::M7B)
        PPU.MultiplyPending = true;
}

// ---- Port addresses

void write_vmain(uint8_t byte)
{
    constexpr uint8_t increments[] = {1, 32, 128, 128};
    PPU.VramIncrementOnHigh = byte & 0x80;
    PPU.VramIncrement = increments[byte & 3];
    // Cleared first, so that a remapping field of 0 switches remapping off. Fields 1 to 3 give
    // shifts of 5 to 7: for 0x89 the field is 2, the shift 6 and the rows 64 words long, with a
    // step of 32 words after each high byte.
    PPU.VramRemapCount = 0;
    if (const unsigned remapping = (byte >> 2) & 3)
        set_vram_remapping(4 + remapping);
}

template <unsigned shift> void write_vram_address(uint8_t byte)
{
    PPU.VramAddress = (PPU.VramAddress & ~(0xFF << shift)) | byte << shift;
    IPPU.FirstVramRead = true;
}

void write_cgadd(uint8_t byte)
{
    PPU.CgramAddress = byte;
    // The next write and the next read both start with a colour's low byte.
    PPU.CgramSecondByte = PPU.CgramReadFlip = false;
}

template <unsigned shift> void write_wram_address(uint8_t byte)
{
    // Replaces one byte of the address and wraps the result, so the port's address stays inside
    // work RAM whatever the high register receives.
    PPU.WramAddress = ((PPU.WramAddress & ~(0xFFu << shift)) | byte << shift) % WORK_RAM_SIZE;
}

// ---- Windows and colour math

void invalidate_windows(uint8_t)
{
    PPU.RecomputeClipWindows = true;
}

template <int first_layer> void write_window_select(uint8_t byte)
{
    // Each nibble describes one layer, the low nibble the first. Its bits are, from the lowest,
    // window 1 inverted, window 1 enabled, and the same for window 2. A nibble of 3 therefore
    // enables window 1 and selects what lies outside it.
    for (int layer = first_layer; layer < first_layer + 2; ++layer, byte >>= 4) {
        PPU.ClipW1Inside[layer] = !(byte & 1);
        PPU.ClipW1Enable[layer] = byte & 2;
        PPU.ClipW2Inside[layer] = !(byte & 4);
        PPU.ClipW2Enable[layer] = byte & 8;
    }
    PPU.RecomputeClipWindows = true;
}

// Guarded by the edge itself, since a reset leaves the left edges at 1 and their shadows at 0.
template <uint8_t PpuRegisters::*edge> void write_window_edge(uint8_t byte)
{
    if (PPU.*edge == byte)
        return;
    FLUSH_REDRAW();
    PPU.*edge = byte;
    PPU.RecomputeClipWindows = true;
}

template <int first_layer, int last_layer> void write_window_logic(uint8_t byte)
{
    // Two bits for each layer, from the lowest up; the shift brings the next pair down.
    for (int layer = first_layer; layer <= last_layer; ++layer, byte >>= 2)
        PPU.ClipLogic[layer] = byte & 3;
    PPU.RecomputeClipWindows = true;
}

// The top three bits choose which components take the level, and the others keep theirs. 0x3F sets
// red alone to 31, and 0xE0 clears all three.
void write_coldata(uint8_t byte)
{
    const uint8_t level = byte & 31;
    if (byte & 0x20)
        PPU.FixedRed = level;
    if (byte & 0x40)
        PPU.FixedGreen = level;
    if (byte & 0x80)
        PPU.FixedBlue = level;
}

// ---- The B bus

using Handler = void (*)(uint8_t);

// For a register that needs only its shadow byte: the wrapper around it does the flush and the
// store.
void shadow_only(uint8_t) {}

// The store comes last because write_inidisp() and write_setini() find what changed by comparing
// the new byte with the shadow.
template <Register address, Handler handler> void plain(uint8_t byte)
{
    handler(byte);
    shadow(address) = byte;
}

template <Register address, Handler handler> [[gnu::noinline]] void plain_apart(uint8_t byte)
{
    plain<address, handler>(byte);
}

// Games rewrite these registers with the byte that they hold, which costs no more than the test.
template <Register address, Handler handler> void when_changed(uint8_t byte)
{
    if (byte != shadow(address)) [[unlikely]]
        plain_apart<address, handler>(byte);
}

// Games rewrite these registers on every line; only a change may cost a redraw.
template <Register address, Handler handler> void guarded(uint8_t byte)
{
    if (byte == shadow(address))
        return;
    // Must come before the handler, so that the pending lines are drawn with the old values. An
    // equal byte has already returned, so it reaches neither the flush nor the handler.
    FLUSH_REDRAW();
    plain<address, handler>(byte);
}

constexpr auto HOFS = &PpuBackground::HOffset;
constexpr auto VOFS = &PpuBackground::VOffset;

// Indexed by the address less B_BUS, so the position of an entry decides which register it serves.
// The entries without a wrapper, REGISTER_2104 and write_cgdata, keep the shadow themselves.
constexpr Handler PICTURE_REGISTERS[] = {
    when_changed<INIDISP, write_inidisp>,
    guarded<OBSEL, write_obsel>,
    plain<OAMADDL, write_oamaddl>,
    plain<OAMADDH, write_oamaddh>,
    REGISTER_2104,
    guarded<BGMODE, write_bgmode>,
    guarded<MOSAIC, write_mosaic>,
    guarded<BG1SC, write_tile_map<0>>,
    guarded<BG2SC, write_tile_map<1>>,
    guarded<BG3SC, write_tile_map<2>>,
    guarded<BG4SC, write_tile_map<3>>,
    guarded<BG12NBA, write_character_bases<0>>,
    guarded<BG34NBA, write_character_bases<2>>,
    plain<BG1HOFS, write_scroll<0, HOFS>>,
    plain<BG1VOFS, write_scroll<0, VOFS>>,
    plain<BG2HOFS, write_scroll<1, HOFS>>,
    plain<BG2VOFS, write_scroll<1, VOFS>>,
    plain<BG3HOFS, write_scroll<2, HOFS>>,
    plain<BG3VOFS, write_scroll<2, VOFS>>,
    plain<BG4HOFS, write_scroll<3, HOFS>>,
    plain<BG4VOFS, write_scroll<3, VOFS>>,
    plain<VMAIN, write_vmain>,
    plain<VMADDL, write_vram_address<0>>,
    plain<VMADDH, write_vram_address<8>>,
    plain<VMDATAL, REGISTER_2118>,
    plain<VMDATAH, REGISTER_2119>,
    guarded<M7SEL, write_m7sel>,
    plain<M7MATRIXA, write_matrix<&PpuRegisters::M7A>>,
    plain<M7MATRIXB, write_matrix<&PpuRegisters::M7B>>,
    plain<M7MATRIXC, write_matrix<&PpuRegisters::M7C>>,
    plain<M7MATRIXD, write_matrix<&PpuRegisters::M7D>>,
    plain<M7CENTREX, write_matrix<&PpuRegisters::M7X>>,
    plain<M7CENTREY, write_matrix<&PpuRegisters::M7Y>>,
    plain<CGADD, write_cgadd>,
    write_cgdata,
    guarded<W12SEL, write_window_select<LAYER_BG1>>,
    guarded<W34SEL, write_window_select<LAYER_BG3>>,
    guarded<WOBJSEL, write_window_select<LAYER_OBJ>>,
    plain<WH0, write_window_edge<&PpuRegisters::Window1Left>>,
    plain<WH1, write_window_edge<&PpuRegisters::Window1Right>>,
    plain<WH2, write_window_edge<&PpuRegisters::Window2Left>>,
    plain<WH3, write_window_edge<&PpuRegisters::Window2Right>>,
    guarded<WBGLOG, write_window_logic<LAYER_BG1, LAYER_BG4>>,
    guarded<WOBJLOG, write_window_logic<LAYER_OBJ, LAYER_COLOUR>>,
    guarded<TM, invalidate_windows>,
    guarded<TS, invalidate_windows>,
    guarded<TMW, invalidate_windows>,
    guarded<TSW, invalidate_windows>,
    guarded<CGWSEL, invalidate_windows>,
    guarded<CGADSUB, shadow_only>,
    guarded<COLDATA, write_coldata>,
    plain<SETINI, write_setini>,
};
// Catches a missing or surplus entry, but not two that have changed places.
static_assert(std::size(PICTURE_REGISTERS) == MPYL - B_BUS);

constexpr Handler WRAM_REGISTERS[] = {
    REGISTER_2180,
    plain<WMADDL, write_wram_address<0>>,
    plain<WMADDM, write_wram_address<8>>,
    plain<WMADDH, write_wram_address<16>>,
};

// ---- The chips' windows

void write_superfx(uint8_t byte, uint16_t address)
{
    // Taken before the store, since the start and stop of the chip are told from the edge of its
    // GO bit.
    const uint8_t changed = byte ^ shadow(address);
    shadow(address) = byte;
    switch (address) {
    // Writing the high byte of R15 starts the chip, so the low byte has to be written first.
    case FX_R15_HIGH:
        shadow(FX_SFR_LOW) |= FX_SFR_LOW_GO;
        return MvxSuperFXExec();
    case FX_SFR_LOW:
        // A rising GO bit runs the chip and a falling one flushes its cache. A rewrite of the same
        // state does neither.
        if (changed & byte & FX_SFR_LOW_GO)
            MvxSuperFXExec();
        else if (changed & FX_SFR_LOW_GO)
            FxFlushCache();
        return;
    case FX_PBR:
    case FX_ROMBR:
        shadow(address) &= FX_BANK_MASK;
        return;
    case FX_SCBR:
        return fx_dirtySCBR();
    case FX_RAMBR:
        return fx_updateRamBank(byte);
    default:
        if (address >= FX_CACHE)
            FxCacheWriteAccess(address);
    }
}

[[gnu::noinline]] void write_outside_picture_unit(uint8_t byte, uint16_t address)
{
    if (address >= MPYL && address < APUIO0)
        return; // read-only
    if (address >= WMDATA && address <= WMADDH)
        return WRAM_REGISTERS[address - WMDATA](byte);

    if (address >= APUIO0 && address < WMDATA) {
        // The byte also goes on to the shadow below, where imitate_sound_processor() finds it for
        // its echo.
        MvxAPUWritePort(byte, address);
    } else if (Settings.Sa1) {
        if (address >= SA1_CONTROL && address <= SA1_LAST_WRITABLE)
            return MvxSetSA1(byte, address);
    } else if (address >= FX_WINDOW && address < FX_WINDOW_END) {
        if (Settings.SuperFx)
            write_superfx(byte, address);
        // Skips the general store at the end, which would put back the bank bits that
        // write_superfx() masked off. Without the chip, writes to its window are dropped.
        return;
    } else if (address == SRTC_WRITE_PORT && Settings.Srtc) {
        MvxSetSRTC(byte, address);
    }
    if (address < REGISTER_SHADOW_SIZE) // a satellite cartridge has these blocks all over a bank
        shadow(address) = byte;
}

} // namespace

void MvxSetPPU(uint8_t byte, uint16_t address)
{
    // The index is unsigned, so an address below B_BUS wraps to a huge number and one comparison
    // checks both ends of the table.
    if (const unsigned index = address - B_BUS; index < std::size(PICTURE_REGISTERS))
        PICTURE_REGISTERS[index](byte);
    else
        write_outside_picture_unit(byte, address);
}

void MvxSetPPUTwice(const uint8_t *bytes, uint16_t address)
{
    if (address == CGDATA)
        return write_colour(bytes);
    if (address == OAMDATA)
        return write_oam_twice(bytes);
    // The registers that shift bytes in need both writes: 0x34 and then 0x01 to a scroll register
    // leave 0x0134.
    MvxSetPPU(bytes[0], address);
    MvxSetPPU(bytes[1], address);
}

} // namespace snes
