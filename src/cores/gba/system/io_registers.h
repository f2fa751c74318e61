// The I/O register file at 0x04000000: where each register lies, and raw access to the stored
// values. What a write by the guest sets in motion is in io_writes.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace gba {

// Byte offsets from 0x04000000.
enum : uint32_t {
    REG_DISPCNT = 0x000,
    REG_DISPSTAT = 0x004,
    REG_VCOUNT = 0x006,
    REG_BG0CNT = 0x008,  // BG1CNT to BG3CNT follow, BG_CONTROL_STRIDE apart
    REG_BG0HOFS = 0x010, // those of BG1 to BG3 follow, BG_SCROLL_STRIDE apart
    REG_BG0VOFS = 0x012,
    REG_BG2PA = 0x020, // those of BG3 follow, BG_AFFINE_STRIDE apart
    REG_BG2PB = 0x022,
    REG_BG2PC = 0x024,
    REG_BG2PD = 0x026,
    REG_BG2X = 0x028,
    REG_BG2Y = 0x02C,
    REG_BG3PA = 0x030,
    REG_BG3PB = 0x032,
    REG_BG3PC = 0x034,
    REG_BG3PD = 0x036,
    REG_BG3X = 0x038,
    REG_BG3Y = 0x03C,
    REG_WIN0H = 0x040,
    REG_WIN1H = 0x042,
    REG_WIN0V = 0x044,
    REG_WIN1V = 0x046,
    REG_WININ = 0x048,
    REG_WINOUT = 0x04A,
    REG_MOSAIC = 0x04C,
    REG_BLDCNT = 0x050,
    REG_BLDALPHA = 0x052,
    REG_BLDY = 0x054,

    REG_SOUND1CNT_L = 0x060,
    REG_SOUND1CNT_H = 0x062,
    REG_SOUND1CNT_X = 0x064,
    REG_SOUND2CNT_L = 0x068,
    REG_SOUND2CNT_H = 0x06C,
    REG_SOUND3CNT_L = 0x070,
    REG_SOUND3CNT_H = 0x072,
    REG_SOUND3CNT_X = 0x074,
    REG_SOUND4CNT_L = 0x078,
    REG_SOUND4CNT_H = 0x07C,
    REG_SOUNDCNT_L = 0x080,
    REG_SOUNDCNT_H = 0x082,
    REG_SOUNDCNT_X = 0x084,
    REG_SOUNDBIAS = 0x088,
    REG_WAVE_RAM = 0x090,
    REG_FIFO_A = 0x0A0,
    REG_FIFO_B = 0x0A4,

    REG_DMA0SAD = 0x0B0, // those of channels 1 to 3 follow, DMA_STRIDE apart
    REG_DMA0DAD = 0x0B4,
    REG_DMA0CNT_L = 0x0B8,
    REG_DMA0CNT_H = 0x0BA,

    REG_TM0CNT_L = 0x100, // those of timers 1 to 3 follow, TIMER_STRIDE apart
    REG_TM0CNT_H = 0x102,

    REG_SIODATA32 = 0x120, // also SIOMULTI0 and SIOMULTI1
    REG_SIOMULTI2 = 0x124,
    REG_SIOMULTI3 = 0x126,
    REG_SIOCNT = 0x128,
    REG_SIODATA8 = 0x12A, // also SIOMLT_SEND
    REG_KEYINPUT = 0x130,
    REG_KEYCNT = 0x132,
    REG_RCNT = 0x134,
    REG_JOYCNT = 0x140,
    REG_JOY_RECV = 0x150,
    REG_JOY_TRANS = 0x154,
    REG_JOYSTAT = 0x158,

    REG_IE = 0x200,
    REG_IF = 0x202,
    REG_WAITCNT = 0x204,
    REG_IME = 0x208,
    REG_POSTFLG = 0x300,
    REG_HALTCNT = 0x301,
};

constexpr uint32_t BG_CONTROL_STRIDE = 2;
constexpr uint32_t BG_SCROLL_STRIDE = 4;
constexpr uint32_t BG_AFFINE_STRIDE = 16;
constexpr uint32_t DMA_STRIDE = 12;
constexpr uint32_t TIMER_STRIDE = 4;

constexpr uint32_t DISPCNT_MODE = 0x0007;
constexpr uint32_t DISPCNT_FORCED_BLANK = 0x0080;

constexpr uint16_t DMA_CONTROL_ENABLE = 0x8000;
constexpr uint16_t TIMER_CONTROL_ENABLE = 0x0080;

constexpr uint32_t DISPSTAT_VBLANK = 0x0001;
constexpr uint32_t DISPSTAT_HBLANK = 0x0002;
constexpr uint32_t DISPSTAT_VCOUNT_MATCH = 0x0004;
constexpr uint32_t DISPSTAT_VBLANK_IRQ = 0x0008;
constexpr uint32_t DISPSTAT_HBLANK_IRQ = 0x0010;
constexpr uint32_t DISPSTAT_VCOUNT_IRQ = 0x0020;

// The bits of IE and IF.
constexpr uint32_t IRQ_VBLANK = 0x0001;
constexpr uint32_t IRQ_HBLANK = 0x0002;
constexpr uint32_t IRQ_VCOUNT = 0x0004;
constexpr uint32_t IRQ_TIMER0 = 0x0008;
constexpr uint32_t IRQ_SERIAL = 0x0080;
constexpr uint32_t IRQ_DMA0 = 0x0100;
constexpr uint32_t IRQ_KEYPAD = 0x1000;

// The registers take the first KiB. The rest pads the array to one page of the read table.
constexpr uint32_t IO_REGISTER_FILE_SIZE = 0x400;
constexpr uint32_t IO_PAGE_SIZE = 0x8000;

extern "C" {
alignas(4) extern uint16_t io_registers[IO_PAGE_SIZE / 2];
}

// The stored halfword at a byte offset. Assigning to it has no side effect.
inline uint16_t &io16(uint32_t offset)
{
    return io_registers[offset / 2];
}

inline uint8_t &io8(uint32_t offset)
{
    return reinterpret_cast<uint8_t *>(io_registers)[offset];
}

inline uint32_t io32(uint32_t offset)
{
    return io16(offset) | uint32_t{io16(offset + 2)} << 16;
}

// What a read finds in a word of the register file. The counters of the timers are brought up to
// the cycle of the read first; a word that holds no readable register does not answer, and the bus
// keeps what it had.
enum io_word_kind : uint8_t {
    IO_WORD_REGISTERS,
    IO_WORD_TIMER,
    IO_WORD_NONE,
    IO_WORD_LIVE,    // what show_live_register() brings up to the cycle of the read
    IO_WORD_DISPLAY, // the same, outside display_plain_reads (timing.h)
};

extern "C" {
// For each halfword, the bits that a read shows: the others are unused or write-only, and read as
// 0. The register file keeps what was written, for the picture and the sound.
alignas(4) extern const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_read_masks;
extern const std::array<uint8_t, IO_REGISTER_FILE_SIZE / 4> io_word_kinds;

// Brings a register whose value moves with time, other than a timer's, up to the running cycle.
// `address` lies in a word of IO_WORD_LIVE.
void show_live_register(uint32_t address);

// The same, and the timers' counters, for a read by the processor, which first takes the refills
// of the FIFOs that it has run past (take_refills_passed).
void show_live_register_after_refills(uint32_t address);
void show_counters_after_refills();
}

// Brings the word of the register file that `address` (below the file's end) reads up to the cycle
// of the read; false where the word holds no readable register, and so does not answer.
bool show_register_word(uint32_t address);

inline io_word_kind io_word_kind_at(uint32_t offset)
{
    return static_cast<io_word_kind>(io_word_kinds[offset / 4]);
}

// A read of a register, of 1, 2 or 4 bytes at an offset aligned to them, in a word that answers.
template <typename Unit> inline Unit read_io_register(uint32_t offset)
{
    Unit value, mask;
    std::memcpy(&value, reinterpret_cast<const uint8_t *>(io_registers) + offset, sizeof value);
    std::memcpy(&mask, reinterpret_cast<const uint8_t *>(io_read_masks.data()) + offset,
                sizeof mask);
    return value & mask;
}

} // namespace gba
