// The console processor's bus: every data access of an instruction, of DMA and of a cheat goes
// through the block map here. Addresses are 24 bits; higher bits are ignored.
#pragma once

#include "cores/snes/chips/sa1.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/memory.h"

namespace snes {

// Accesses that charge their time, unless a DMA transfer is running. A word whose bytes lie in
// two blocks is two byte accesses, and a read then leaves its low byte in OpenBus.
uint8_t MvxGetByte(uint32_t address);
uint16_t MvxGetWord(uint32_t address);
void MvxSetByte(uint8_t byte, uint32_t address);
void MvxSetWord(uint16_t word, uint32_t address);

// ---- The same in pieces, for the interpreter

// The accesses to blocks that are not host memory.
uint8_t read_device(uint32_t address);
uint16_t read_device_word(uint32_t address);
void write_device(uint8_t byte, uint32_t address);
void write_device(BlockEntry code, uint8_t byte, uint32_t address); // the block's entry known
void write_device_word(uint16_t word, uint32_t address);

// No device answers $2000-$20FF, the addresses below the picture unit's in its block: what is
// written there is lost before any handler, as at an address that nothing decodes.
inline bool is_unanswered(BlockEntry code, uint32_t address)
{
    constexpr uint32_t PAGE_OF_NONE = 0x2000;
    return code == BLOCK_PPU && (address & 0xFF00) == PAGE_OF_NONE;
}

// What a program finds that jumps into such a block.
const uint8_t *device_code_base(uint32_t address);

inline int32_t access_time(uint32_t address)
{
    return Memory.BlockCycles[block_of(address)];
}

// Reading RAM may be a poll.
inline void note_read_of(uint32_t address)
{
    if (Memory.BlockIsRam[block_of(address)]) [[likely]]
        note_poll();
}

// A sleeping SA-1 may be waiting for a write to one of the `count` host bytes from `first` on.
inline void wake_sa1_for_write(const uint8_t *first, uintptr_t count = 1)
{
    const auto written = [first, count](const uint8_t *address) {
        return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(first) < count;
    };
    if (written(SA1.wake_address_1) || written(SA1.wake_address_2)) [[unlikely]] {
        SA1.idle_loop_count = 0;
        set_sa1_running(SA1.opcodes != nullptr);
    }
}

// The host byte that a read reaches.
inline const uint8_t *reach_for_read(BlockEntry entry, uint32_t address)
{
    note_read_of(address);
    return host_byte(entry, address);
}

// The host byte that a write reaches.
inline uint8_t *reach_for_write(BlockEntry entry, uint32_t address)
{
    uint8_t *target = host_byte(entry, address);
    wake_sa1_for_write(target);
    return target;
}

// ---- Bank 0's low RAM, for the processor in the main loop

// The first 8 KiB of bank 0, where the direct page and most of a game's variables lie, are work
// RAM at the slow speed in every map that the console has. While the main loop runs a frame, this
// is where their host bytes begin, if the map holds them so; else it is null, and the block map is
// asked as for any other address.
inline uint8_t *plain_low_ram = nullptr;

constexpr uint32_t LOW_RAM_END = PPU_BLOCKS_START;

// Sets plain_low_ram from the block map.
void find_plain_low_ram();

// The host bytes of the `bytes` bytes from `address` on, where they lie in plain low RAM.
inline uint8_t *in_plain_low_ram(uint32_t address, uint32_t bytes)
{
    return address <= LOW_RAM_END - bytes && plain_low_ram ? plain_low_ram + address : nullptr;
}

// These four charge nothing, and a word must lie within one block.
inline uint8_t bus_read(uint32_t address)
{
    const BlockEntry entry = Memory.BlockRead[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return read_device(address);
    return *reach_for_read(entry, address);
}

inline uint16_t bus_read_word(uint32_t address)
{
    const BlockEntry entry = Memory.BlockRead[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return read_device_word(address);
    const uint8_t *bytes = reach_for_read(entry, address);
    return bytes[0] | bytes[1] << 8;
}

inline void bus_write(uint8_t byte, uint32_t address)
{
    CPU.IdleLoopAddress = nullptr;
    const BlockEntry entry = Memory.BlockWrite[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return write_device(byte, address);
    *reach_for_write(entry, address) = byte;
}

inline void bus_write_word(uint16_t word, uint32_t address)
{
    CPU.IdleLoopAddress = nullptr;
    const BlockEntry entry = Memory.BlockWrite[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return write_device_word(word, address);
    uint8_t *bytes = reach_for_write(entry, address);
    bytes[0] = word & 0xFF;
    bytes[1] = word >> 8;
}

// Points the program counter at an address and takes the fetch speed from its block. The program
// bank register is the caller's business.
inline void MvxSetPCBase(uint32_t address)
{
    const BlockEntry entry = Memory.BlockRead[block_of(address)];
    CPU.FetchSpeed = access_time(address);
    CPU.PC = address & 0xFFFF;
    if (is_host_memory(entry)) [[likely]] {
        CPU.Flags &= ~CODE_IN_DEVICE_FLAG;
        CPU.PCBase = host_byte(entry, 0);
    } else {
        CPU.Flags |= CODE_IN_DEVICE_FLAG;
        CPU.PCBase = device_code_base(address);
    }
}

// ---- Copying past the bus, without side effects

// A run of bytes that begins in one block and goes on, wrapping within its bank, as if that
// block's memory filled the bank. Battery RAM keeps the layout and the mirrors that reads see.
struct BusRun {
    BlockEntry entry = BLOCK_NONE; // host memory, a battery RAM code, or none
    uint32_t bank_base = 0;
    uint16_t offset = 0;

    bool has_memory() const { return entry != BLOCK_NONE; }
};

// The battery RAM byte behind an address in a block with one of the battery RAM codes.
uint8_t &battery_byte(BlockEntry code, uint32_t address);

// The run's current byte. It must have memory.
inline const uint8_t *run_byte(const BusRun &run)
{
    return is_host_memory(run.entry) ? host_byte(run.entry, run.offset)
                                     : &battery_byte(run.entry, run.bank_base | run.offset);
}

// The run that a general DMA transfer reads from an address.
BusRun GetBasePointer(uint32_t address);

// The run that HDMA reads. It cannot reach the SPC7110's data ROM. Host memory is found inline,
// since HDMA looks a run up for each block of its table, and tables of one line are common;
// device_run() does the rest.
BusRun device_run(uint32_t address);
inline BusRun memory_run(uint32_t address)
{
    const BlockEntry entry = Memory.BlockRead[block_of(address)];
    if (!is_host_memory(entry)) [[unlikely]]
        return device_run(address);
    return {entry, address & 0xFF0000, static_cast<uint16_t>(address)};
}

// The host byte at an address, or null. 64 KiB may be read from there on, except in the SPC7110's
// output buffer.
const uint8_t *MvxGetMemPointer(uint32_t address);

} // namespace snes
