/*
 * Serves the chip's registers and its windows into the data ROM, which begins one megabyte into
 * the image. Register bytes and the progress of each port live in `s7r`, and both processor-facing
 * entry points sort an address to the unit that owns it. Writing the last byte of an operand
 * starts the work, which is finished when the write returns, so the other bytes must come first.
 * Many reads change state too: they move a pointer, count down or flip a status bit.
 */
#include "cores/snes/chips/spc7110.h"

#include <algorithm>
#include <utility>

#include "cores/snes/chips/spc7110_clock.h"
#include "cores/snes/chips/spc7110_packs.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/memory_map.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint8_t WITHOUT_CLOCK = 0x48; // what its registers read as

// Returns a reference, so that callers can store through it and load words from consecutive
// registers.
uint8_t &reg(uint16_t address)
{
    return spc7110_register(address);
}

// An offset that has gone below 0 reaches back into the program's megabyte.
uint8_t data_byte(uint32_t offset)
{
    // The sum wraps at 32 bits: an offset of -16 lands 16 bytes before `data_start`. Positions
    // outside the image read as 0.
    const uint32_t position = s7r.data_start + offset;
    return position < Memory.LoadedSize ? Memory.Rom[position] : 0;
}

// ---- The decompression port

// A stream's entry in its directory begins with its mode, which gives the bytes in a row of a tile.
void choose_unit_size()
{
    constexpr uint32_t entry_size = 4;
    const uint8_t mode =
        data_byte(load_le24(&reg(SPC7110_TABLE)) + entry_size * reg(SPC7110_ENTRY));
    // Mode 2 gives 4 bytes; a mode above 3 counts as 1.
    if (reg(SPC7110_OFFSET_ENABLE) == 0)
        s7r.unit_size = 0;
    else
        s7r.unit_size = mode <= 3 ? 1 << mode : 1;
}

void request_stream()
{
    choose_unit_size();
    MovePackData();
    s7r.output_position = 0;
    reg(SPC7110_STREAM_STATUS) &= ~SPC7110_READY;
}

// ---- The data ROM port: a pointer, an offset and a step

// In SPC7110_ROM_MODE
constexpr uint8_t USE_STEP = 0x01;
constexpr uint8_t USE_OFFSET = 0x02;
constexpr uint8_t SIGNED_STEP = 0x04;
constexpr uint8_t SIGNED_OFFSET = 0x08;
constexpr uint8_t MOVE_OFFSET = 0x10; // instead of the pointer
// A field of two bits, not two flags: compare it whole, since ADD_WORD_ON_READ contains both of
// the write modes.
constexpr uint8_t WHEN_TO_ADD_OFFSET = 0x60;
constexpr uint8_t ADD_BYTE_ON_WRITE = 0x20;
constexpr uint8_t ADD_WORD_ON_WRITE = 0x40;
constexpr uint8_t ADD_WORD_ON_READ = 0x60;

// In `written_mask`, which has a bit for each register from SPC7110_ROM_POINTER on
constexpr uint8_t POINTER_WRITTEN = 0x07;
constexpr uint8_t OFFSET_WRITTEN = 0x18;

constexpr uint8_t BOTH_BYTES = 0x03; // in `offset_written`

bool has_written(uint8_t registers)
{
    return (s7r.written_mask & registers) == registers;
}

bool in_mode(uint8_t bit)
{
    return reg(SPC7110_ROM_MODE) & bit;
}

// A negative distance comes back as a large unsigned number, and adding it wraps to the right
// place: a signed $FFFF becomes $FFFFFFFF, one step back.
uint32_t distance(uint16_t address, uint8_t signed_bit)
{
    const uint16_t word = load_le16(&reg(address));
    return in_mode(signed_bit) ? static_cast<int16_t>(word) : word;
}

uint32_t rom_offset()
{
    return distance(SPC7110_ROM_OFFSET, SIGNED_OFFSET);
}

uint32_t pointer_plus(uint32_t amount)
{
    const uint32_t sum = load_le24(&reg(SPC7110_ROM_POINTER)) + amount;
    // An image without data ROM has size 0, which must not reach the modulo.
    return s7r.data_size != 0 ? sum % s7r.data_size : 0;
}

void move_pointer(uint32_t amount)
{
    store_le24(&reg(SPC7110_ROM_POINTER), pointer_plus(amount));
}

// Only the low 16 bits are kept, so an offset of $FFFF moved by 1 becomes 0.
void move_offset(uint32_t amount)
{
    store_le16(&reg(SPC7110_ROM_OFFSET), rom_offset() + amount);
}

// Reads 0 and moves nothing until all three pointer bytes have been written. With mode $01 and a
// step of 4, a pointer of $1000 yields the byte there and becomes $1004. With mode $02 the byte
// comes from pointer plus offset, and the offset grows by 1 while the pointer stays.
uint8_t read_rom_port()
{
    if (!has_written(POINTER_WRITTEN))
        return 0;
    const bool with_offset = in_mode(USE_OFFSET);
    // The offset is added after the pointer has been reduced to the ROM's size, so a negative one
    // can still go below 0.
    const uint8_t byte = data_byte(pointer_plus(0) + (with_offset ? rom_offset() : 0));
    const uint32_t step =
        in_mode(USE_STEP) && !with_offset ? distance(SPC7110_ROM_STEP, SIGNED_STEP) : 1;
    const bool moves_offset = with_offset || in_mode(MOVE_OFFSET);
    move_offset(moves_offset ? step : 0);
    move_pointer(moves_offset ? 0 : step);
    return byte;
}

uint8_t read_rom_port_at_offset()
{
    if (!has_written(POINTER_WRITTEN | OFFSET_WRITTEN))
        return 0;
    const uint32_t offset = rom_offset();
    const uint8_t byte = data_byte(pointer_plus(offset));
    if ((reg(SPC7110_ROM_MODE) & WHEN_TO_ADD_OFFSET) != ADD_WORD_ON_READ)
        return byte;
    // With MOVE_OFFSET the offset is added to itself: 3 becomes 6.
    if (in_mode(MOVE_OFFSET))
        move_offset(offset);
    else
        move_pointer(offset);
    return byte;
}

// In two modes, writing the offset adds it to the pointer, once both its bytes have been written.
void apply_written_offset(unsigned which_byte)
{
    const uint8_t when = reg(SPC7110_ROM_MODE) & WHEN_TO_ADD_OFFSET;
    if (!in_mode(USE_OFFSET) || (when != ADD_BYTE_ON_WRITE && when != ADD_WORD_ON_WRITE))
        return;
    // These bits stay set until the mode is written again, so once both are there, each further
    // write of either byte adds the offset anew.
    s7r.offset_written |= 1 << which_byte;
    if (s7r.offset_written != BOTH_BYTES || in_mode(MOVE_OFFSET))
        return;
    const uint8_t low = reg(SPC7110_ROM_OFFSET);
    if (when == ADD_WORD_ON_WRITE)
        move_pointer(rom_offset());
    else
        move_pointer(in_mode(SIGNED_OFFSET) ? static_cast<int8_t>(low) : low);
}

void write_rom_port_register(uint8_t byte, uint16_t address)
{
    if (address == SPC7110_ROM_MODE) {
        // The mode is ignored until both offset bytes have been written.
        if (!has_written(OFFSET_WRITTEN))
            return;
        s7r.offset_written = 0;
    }
    // Stored first, because apply_written_offset() reads the offset back from the registers.
    reg(address) = byte;
    if (address >= SPC7110_ROM_STEP)
        return;
    s7r.written_mask |= 1 << (address - SPC7110_ROM_POINTER);
    if (address >= SPC7110_ROM_OFFSET)
        apply_written_offset(address - SPC7110_ROM_OFFSET);
}

// ---- The arithmetic unit

constexpr uint8_t SIGNED_OPERANDS = 0x01;

// 64 bits hold either reading of a 32-bit operand, so neither the product nor the quotient can
// overflow.
template <typename Unsigned> int64_t operand(Unsigned bits)
{
    if (reg(SPC7110_ALU_MODE) & SIGNED_OPERANDS)
        return static_cast<std::make_signed_t<Unsigned>>(bits);
    return bits;
}

void multiply()
{
    store_le32(&reg(SPC7110_RESULT), operand(load_le16(&reg(SPC7110_DIVIDEND))) *
                                         operand(load_le16(&reg(SPC7110_MULTIPLIER))));
    reg(SPC7110_ALU_STATUS) = SPC7110_READY;
}

// Division by 0 gives quotient 0 and leaves the low 16 bits of the dividend as remainder. Signed,
// -7 by 2 gives -3 and a remainder of -1, stored as $FFFF.
void divide()
{
    const int64_t dividend = operand(load_le32(&reg(SPC7110_DIVIDEND)));
    const int64_t divisor = operand(load_le16(&reg(SPC7110_DIVISOR)));
    const int64_t quotient = divisor != 0 ? dividend / divisor : 0;
    store_le32(&reg(SPC7110_RESULT), quotient);
    store_le16(&reg(SPC7110_REMAINDER), dividend - quotient * divisor);
    reg(SPC7110_ALU_STATUS) = SPC7110_READY;
}

// ---- The other registers

bool takes_writes(uint16_t address)
{
    constexpr Spc7110RegisterRange writable[] = {
        {SPC7110_TABLE, SPC7110_OFFSET_ENABLE},
        {SPC7110_DIVIDEND, SPC7110_DIVISOR + 1},
        {SPC7110_ALU_MODE, SPC7110_ALU_MODE},
        {SPC7110_RAM_CONTROL, SPC7110_LAST_BANK_REGISTER},
    };
    return std::ranges::any_of(writable, [address](Spc7110RegisterRange range) {
        return address >= range.first && address <= range.last;
    });
}

void write_register(uint8_t byte, uint16_t address)
{
    reg(address) = byte;
    switch (address) {
    case SPC7110_OFFSET + 1:
        return request_stream();
    case SPC7110_OFFSET_ENABLE:
        return choose_unit_size();
    case SPC7110_MULTIPLIER + 1:
        return multiply();
    case SPC7110_DIVISOR + 1:
        return divide();
    case SPC7110_ALU_MODE:
        // The end is exclusive, so the mode just written survives.
        return std::fill(&reg(SPC7110_DIVIDEND), &reg(SPC7110_ALU_MODE), 0);
    case SPC7110_RAM_CONTROL:
        return SPC7110Sram(byte);
    }
}

// Where in the data ROM an address in banks $D0-$FF lies.
uint32_t banked_offset(uint32_t address)
{
    // With 5 in the second bank register, $E12345 is in window 1 and becomes offset $512345.
    constexpr uint32_t first_window = 0xD00000;
    const uint32_t window = (address - first_window) / MEGABYTE;
    const uint32_t megabyte = window < 3 ? reg(SPC7110_BANKS + window) : 0;
    return megabyte * MEGABYTE + address % MEGABYTE;
}

} // namespace

// Returns the old value and flips the ready bit: after a request has cleared it, the first read
// says not ready and the second says ready.
uint8_t read_spc7110_status(uint16_t address)
{
    return std::exchange(reg(address), reg(address) ^ SPC7110_READY);
}

// The caller gets the place before the advance. The counter is not checked, and going below 0 it
// wraps to $FFFF.
uint16_t take_spc7110_output(uint16_t count)
{
    const uint16_t start = spc7110_start_offset() + s7r.output_position;
    s7r.output_position += count;
    store_le16(&reg(SPC7110_COUNTER), load_le16(&reg(SPC7110_COUNTER)) - count);
    return start;
}

uint8_t MvxGetSPC7110(uint16_t address)
{
    if (address >= SPC7110_REGISTERS_END)
        return 0;
    if (address >= SPC7110_CLOCK_SELECT)
        return Settings.Spc7110Rtc ? read_spc7110_clock(address) : WITHOUT_CLOCK;
    switch (address) {
    case SPC7110_DATA_PORT:
        return reg(address) = s7r.output_buffer[take_spc7110_output(1)];
    case SPC7110_STREAM_STATUS:
        return read_spc7110_status(address);
    case SPC7110_ROM_PORT:
        return read_rom_port();
    case SPC7110_ROM_PORT_AT_OFFSET:
        return read_rom_port_at_offset();
    case SPC7110_ALU_STATUS:
        // Reading the status clears it until the next calculation.
        return std::exchange(reg(address), 0);
    default:
        return reg(address); // 0 in the gaps between registers
    }
}

void MvxSetSPC7110(uint8_t byte, uint16_t address)
{
    if (address >= SPC7110_ROM_POINTER && address <= SPC7110_ROM_MODE)
        write_rom_port_register(byte, address);
    else if (takes_writes(address))
        write_register(byte, address);
    else if (Settings.Spc7110Rtc)
        write_spc7110_clock(byte, address);
}

uint8_t MvxGetSPC7110Byte(uint32_t address)
{
    return data_byte(banked_offset(address));
}

// Points to the beginning of the bank, whatever the address's offset in it. A bank that starts
// past the image is a shared one of zeros.
const uint8_t *Get7110BasePtr(uint32_t address)
{
    static std::array<uint8_t, BANK_SIZE> zeros;
    const uint32_t start = s7r.data_start + banked_offset(address) / BANK_SIZE * BANK_SIZE;
    return start < Memory.LoadedSize ? Memory.Rom + start : zeros.data();
}

void MvxSpc7110Init()
{
    s7r.data_start = MEGABYTE;
    // An image of a megabyte or less gets size 0 instead of wrapping.
    s7r.data_size = std::max(Memory.LoadedSize, MEGABYTE) - MEGABYTE;
    MvxSpc7110Reset();
    SPC7110Load(osd_GetPackDir());
}

void MvxSpc7110Reset()
{
    s7r.registers.fill(0);
    // After the clearing, so that the three windows show the first three megabytes in order.
    reg(SPC7110_BANKS + 1) = 1;
    reg(SPC7110_BANKS + 2) = 2;
    s7r.unit_size = 1;
    s7r.written_mask = s7r.offset_written = 0;
    s7r.output_position = 0;
    s7r.output_buffer.fill(0);
}

} // namespace snes
