#include "cores/snes/system/ppu_ports.h"

#include <algorithm>

#include "cores/snes/ppu/sprites.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/registers.h"

namespace snes {
namespace {

constexpr uint16_t OAM_HIGH_TABLE = 0x100; // as a word address; it is mirrored up to the mask
constexpr uint16_t OAM_ADDRESS_MASK = 0x1FF;
constexpr unsigned OBJECT_BYTES = 4;
constexpr unsigned OBJECTS_PER_HIGH_BYTE = 4;

[[gnu::always_inline]] inline void decode_position(unsigned number, PpuObject &object)
{
    const uint8_t *entry = &PPU.Oam[number * OBJECT_BYTES];
    const uint8_t high = PPU.Oam[OAM_LOW_TABLE_SIZE + number / OBJECTS_PER_HIGH_BYTE];
    const unsigned shift = 2 * (number % OBJECTS_PER_HIGH_BYTE);
    object.PosX = entry[0] - ((high >> shift) & 1) * SCREEN_WIDTH;
    object.PosY = entry[1];
    object.IsLarge = high & (2 << shift);
}

[[gnu::always_inline]] inline void decode_look(unsigned number, PpuObject &object)
{
    const uint8_t *entry = &PPU.Oam[number * OBJECT_BYTES];
    const uint8_t attributes = entry[3];
    object.TileNumber = entry[2] | (attributes & 1) << 8;
    object.ObjPalette = (attributes >> 1) & 7;
    object.ObjPriority = (attributes >> 4) & 3;
    object.FlipH = attributes & 0x40;
    object.FlipV = attributes & 0x80;
}

// The renderer takes the object as the table now describes it. Its tiles change with its look or
// with its size, which lies in the high table.
template <auto decode, bool high_table = false>
[[gnu::always_inline]] inline void redecode_here(unsigned number)
{
    PpuObject object = PPU.Objects[number];
    decode(number, object);
    const bool new_tiles =
        decode == decode_look || (high_table && object.IsLarge != PPU.Objects[number].IsLarge);
    MvxChangeObject(number, object, new_tiles);
}

template <auto decode, bool high_table = false> [[gnu::noinline]] void redecode(unsigned number)
{
    redecode_here<decode, high_table>(number);
}

uint8_t object_at(uint16_t oam_address)
{
    return (oam_address / 2) % OBJECT_COUNT;
}

// Half-way through an object's second word, rotation begins each line's list one object later.
bool rotates_by_line()
{
    return PPU.OamPriorityRotation && PPU.OamByteFlip & PPU.OamAddress & 1;
}

// The byte of the table that the port points at.
unsigned oam_index()
{
    const unsigned word = PPU.OamAddress & (PPU.OamAddress & OAM_HIGH_TABLE ? 0x10F : 0xFF);
    return 2 * word + (PPU.OamByteFlip & 1);
}

// With priority rotation on, the addressed object becomes the one in front; at an odd address in
// an object's second word, each line's list begins one object later than the line above.
[[gnu::always_inline]] inline void follow_address()
{
    const uint8_t first = PPU.OamPriorityRotation ? object_at(PPU.OamAddress) : 0;
    const bool by_line = rotates_by_line();
    if (first != PPU.FirstSprite || by_line != IPPU.ObjRotateByLine) [[unlikely]]
        MvxReorderOBJ(first, by_line);
}

// Moves to the next byte.
[[gnu::always_inline]] inline void step_oam()
{
    PPU.OamByteFlip ^= 1;
    if (!(PPU.OamByteFlip & 1))
        PPU.OamAddress = (PPU.OamAddress + 1) & OAM_ADDRESS_MASK;
    if (PPU.OamPriorityRotation) // without it the first sprite is the first object throughout
        follow_address();
}

void write_high_table(unsigned index, uint8_t byte)
{
    if (PPU.Oam[index] == byte)
        return;
    PPU.Oam[index] = byte;
    for (unsigned i = 0; i < OBJECTS_PER_HIGH_BYTE; ++i)
        redecode<decode_position, true>((index - OAM_LOW_TABLE_SIZE) * OBJECTS_PER_HIGH_BYTE + i);
}

// Stores word `word` of the low table; false where it holds those bytes already.
[[gnu::always_inline]] inline bool store_low_word(unsigned word, uint8_t first, uint8_t second)
{
    uint8_t *entry = &PPU.Oam[2 * word];
    if (entry[0] == first && entry[1] == second)
        return false;
    entry[0] = first;
    entry[1] = second;
    return true;
}

// The second byte of a word of the low table, which takes the word.
void write_low_word(unsigned index, uint8_t byte)
{
    const uint8_t first = PPU.OamWriteLatch & 0xFF;
    PPU.OamWriteLatch = byte << 8 | first;
    if (!store_low_word(index / 2, first, byte))
        return;
    if (index % OBJECT_BYTES == 1)
        redecode_here<decode_position>(index / OBJECT_BYTES);
    else
        redecode_here<decode_look>(index / OBJECT_BYTES);
}

// A byte that changes the table, and the step to the next, apart from the port's other bytes so
// that those call nothing.
template <auto write> [[gnu::noinline]] void write_and_step(unsigned index, uint8_t byte)
{
    write(index, byte);
    step_oam();
}

// One byte of the port, but for what REGISTER_2104 does around it. The low table takes whole
// words: the first byte waits in a latch for the second.
[[gnu::always_inline]] inline void put_oam_byte(uint8_t byte)
{
    const unsigned index = oam_index();
    if (index >= OAM_LOW_TABLE_SIZE)
        return write_and_step<write_high_table>(index, byte);
    if (index % 2 != 0)
        return write_and_step<write_low_word>(index, byte);
    PPU.OamWriteLatch = (PPU.OamWriteLatch & 0xFF00) | byte;
    step_oam();
}

// Whole words of the low table from its address on, the next byte being a word's first, with
// priority rotation off: each word is taken as its two bytes would take it. The renderer reads the
// port's address and phase only with rotation on, so they are stored once, at the end. Returns
// the byte after the last word taken.
const uint8_t *put_low_words(const uint8_t *byte, const uint8_t *end)
{
    unsigned word = PPU.OamAddress;
    const unsigned last = word + std::min<size_t>((end - byte) / 2, OAM_HIGH_TABLE - word);
    for (; word != last; ++word, byte += 2) {
        if (!store_low_word(word, byte[0], byte[1]))
            continue;
        if (word % 2 == 0)
            redecode<decode_position>(word / 2);
        else
            redecode<decode_look>(word / 2);
    }
    PPU.OamAddress = word;
    PPU.OamWriteLatch = byte[-1] << 8 | byte[-2];
    return byte;
}

void set_colour(uint8_t index, uint16_t colour)
{
    PPU.Cgram[index] = colour;
    MvxUpdateScreenColour(index);
}

// The pending lines are drawn with the colour as it was: they keep copies of their palettes, or
// are drawn first.
[[gnu::noinline]] void keep_palettes_and_change_colour(uint8_t index, uint16_t colour)
{
    if (IPPU.PreviousLine != IPPU.CurrentLine) {
        if (MvxLooksKeptByLine() && MvxKeepPalettesOfPendingLines())
            MvxKeepLooksOfPendingLines();
        else
            MvxUpdateScreen();
    }
    set_colour(index, colour);
}

// A palette entry takes a new colour. Colour 0, which games change on every line, calls nothing:
// the pending lines keep their own backdrop.
[[gnu::always_inline]] inline void change_colour(uint8_t index, uint16_t colour)
{
    if (colour == PPU.Cgram[index])
        return;
    if (index != 0 || !MvxLooksKeptByLine())
        return keep_palettes_and_change_colour(index, colour);
    MvxKeepLooksOfPendingLines();
    set_colour(0, colour);
}

uint8_t &next_wram_byte()
{
    uint8_t &byte = Memory.WorkRam[PPU.WramAddress];
    PPU.WramAddress = (PPU.WramAddress + 1) % WORK_RAM_SIZE;
    return byte;
}

} // namespace

bool copy_to_vram(std::span<const uint8_t> bytes)
{
    const uint32_t start = 2 * PPU.VramAddress % VIDEO_RAM_SIZE;
    const uint32_t end = start + bytes.size();
    if (!PPU.VramIncrementOnHigh || PPU.VramIncrement != 1 || PPU.VramRemapCount != 0 ||
        end > VIDEO_RAM_SIZE)
        return false;

    MvxDrawBeforeLookChanges();
    std::ranges::copy(bytes, Memory.VideoRam + start);
    constexpr uint32_t smallest_tile = 1 << tile_shift(TILE_2BIT);
    for (uint32_t address = start & ~(smallest_tile - 1); address < end; address += smallest_tile)
        MvxInvalidateTile(address);
    PPU.VramAddress += bytes.size() / 2;
    IPPU.FirstVramRead = true;
    return true;
}

// The chip answers from a prefetch buffer, which is imitated by reading one word behind.
uint8_t read_vram(VramHalf half)
{
    uint16_t word = PPU.VramAddress;
    if (!IPPU.FirstVramRead)
        word = (PPU.VramRemapCount ? remapped_vram_address(word - 1) : word) - 1;
    if (PPU.VramIncrementOnHigh == (half == VRAM_HIGH)) {
        IPPU.FirstVramRead = false;
        PPU.VramAddress += PPU.VramIncrement;
    }
    return Memory.VideoRam[(2 * word + half) % VIDEO_RAM_SIZE];
}

namespace {

[[gnu::always_inline]] inline void write_port(uint8_t byte)
{
    shadow(OAMDATA) = byte; // first, so that the port's own work ends the call; nothing reads it
    put_oam_byte(byte);
}

} // namespace

void REGISTER_2104(uint8_t byte)
{
    write_port(byte);
}

// The second byte may be the register shadow's, and is read once the first is written. Two that
// make the first word of an object, its place, move the address within the object: where the
// first sprite follows the address already, neither step changes the order, and the word is taken
// at once.
void write_oam_twice(const uint8_t *bytes)
{
    const unsigned word = PPU.OamAddress;
    const bool place = !(PPU.OamByteFlip & 1) && word < OAM_HIGH_TABLE && word % 2 == 0;
    const bool order_followed =
        !PPU.OamPriorityRotation || (object_at(word) == PPU.FirstSprite && !IPPU.ObjRotateByLine);
    if (!place || !order_followed) [[unlikely]] {
        write_port(bytes[0]);
        return write_port(bytes[1]);
    }
    const uint8_t first = shadow(OAMDATA) = bytes[0];
    const uint8_t second = shadow(OAMDATA) = bytes[1];
    PPU.OamWriteLatch = second << 8 | first;
    PPU.OamAddress = word + 1;
    if (store_low_word(word, first, second))
        redecode_here<decode_position>(word / 2);
}

// A run of bytes leaves what each byte would: the register shadow keeps only the last.
void write_oam(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return;
    const uint8_t *byte = bytes.data();
    const uint8_t *const end = byte + bytes.size();
    while (byte != end) {
        if (!PPU.OamPriorityRotation && !(PPU.OamByteFlip & 1) && PPU.OamAddress < OAM_HIGH_TABLE &&
            end - byte >= 2)
            byte = put_low_words(byte, end);
        else
            put_oam_byte(*byte++);
    }
    shadow(OAMDATA) = end[-1];
}

uint8_t read_oam()
{
    const uint8_t byte = PPU.Oam[oam_index()];
    step_oam();
    return byte;
}

namespace {

[[gnu::always_inline]] inline void point_port_at(uint8_t low, uint8_t high)
{
    PPU.OamAddress = PPU.OamAddressSaved = (high & 1) << 8 | low;
    follow_address();
}

[[gnu::always_inline]] inline void take_address_high(uint8_t low, uint8_t high)
{
    PPU.OamByteFlip = 0;
    PPU.OamPriorityRotation = high & 0x80;
    point_port_at(low, high);
}

} // namespace

void set_oam_address(uint8_t low, uint8_t high)
{
    point_port_at(low, high);
}

void write_oam_address_high(uint8_t low, uint8_t high)
{
    take_address_high(low, high);
}

void MvxSetOamAddress(const uint8_t *bytes)
{
    shadow(OAMADDL) = bytes[0];
    const uint8_t high = shadow(OAMADDH) = bytes[1];
    take_address_high(bytes[0], high);
}

void reload_oam_address()
{
    PPU.OamAddress = PPU.OamAddressSaved;
    PPU.OamByteFlip = 0;
    follow_address();
}

void decode_all_objects()
{
    for (unsigned number = 0; number < OBJECT_COUNT; ++number) {
        decode_position(number, PPU.Objects[number]);
        decode_look(number, PPU.Objects[number]);
    }
    IPPU.ObjRotateByLine = rotates_by_line();
    IPPU.ObjChanged = true;
}

void REGISTER_2122(uint8_t byte)
{
    const uint8_t index = PPU.CgramAddress;
    const uint16_t old = PPU.Cgram[index];
    const uint16_t colour =
        PPU.CgramSecondByte ? (byte & 0x7F) << 8 | (old & 0xFF) : (old & 0xFF00) | byte;
    PPU.CgramAddress += PPU.CgramSecondByte;
    PPU.CgramSecondByte = !PPU.CgramSecondByte;
    change_colour(index, colour);
}

void write_cgdata(uint8_t byte)
{
    shadow(CGDATA) = byte; // first, so that the port's own work ends the call; nothing reads it
    REGISTER_2122(byte);
}

void write_colour(const uint8_t *bytes)
{
    // Half-way through a colour, or reading the shadow byte that the first one replaces.
    if (PPU.CgramSecondByte || bytes + 1 == &shadow(CGDATA)) {
        write_cgdata(bytes[0]);
        return write_cgdata(bytes[1]);
    }
    const uint16_t colour = (bytes[1] & 0x7F) << 8 | bytes[0]; // the first may be the shadow byte
    shadow(CGDATA) = bytes[1];
    change_colour(PPU.CgramAddress++, colour);
}

// Two bytes that make a colour change it once: its first byte alone changes it only where the
// whole colour differs too, and the lines pending are drawn before the first change either way.
void write_cgram(std::span<const uint8_t> bytes)
{
    const uint8_t *byte = bytes.data();
    const uint8_t *const end = byte + bytes.size();
    while (byte != end) {
        if (!PPU.CgramSecondByte && end - byte >= 2) {
            change_colour(PPU.CgramAddress++, (byte[1] & 0x7F) << 8 | byte[0]);
            byte += 2;
        } else {
            REGISTER_2122(*byte++);
        }
    }
}

uint8_t read_cgram()
{
    const uint16_t colour = PPU.Cgram[PPU.CgramAddress];
    const bool second = PPU.CgramReadFlip;
    PPU.CgramAddress += second;
    PPU.CgramReadFlip = !second;
    return second ? colour >> 8 : colour & 0xFF;
}

void REGISTER_2180(uint8_t byte)
{
    next_wram_byte() = byte;
    shadow(WMDATA) = byte;
}

uint8_t read_wram_port()
{
    return next_wram_byte();
}

} // namespace snes
