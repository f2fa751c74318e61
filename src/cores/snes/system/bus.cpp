/*
 * Each access looks up the entry of its address's block in the block map; an entry is either host
 * memory, reached inline through the header, or a code that the switches here send to a device's
 * handler. The Mvx accessors charge the block's time first, then call bus_read(), bus_write() or
 * their word forms, which fall back to read_device() and write_device(). Beside that path, the run
 * functions turn an address into memory that DMA can copy from, without charging time or calling a
 * register handler.
 */
#include "cores/snes/system/bus.h"

#include "cores/snes/chips/c4.h"
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/obc1.h"
#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/chips/seta.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/system/cpu_registers.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;

// One speed, that of the block of `address`, is taken for all the bytes, so they must lie in one
// block.
void charge(uint32_t address, int32_t bytes)
{
    if (!CPU.InDma)
        CPU.Cycles += bytes * access_time(address);
}

uint8_t &bwram_byte(uint32_t address)
{
    return Memory.BwRam[address % CHIP_WINDOW_SIZE];
}

void write_battery_ram(BlockEntry code, uint8_t byte, uint32_t address)
{
    // With a mask of 0, battery_byte() would still give the first byte of SaveRam, so the write
    // has to stop here, before it sets the flag.
    if (Memory.SaveRamMask == 0)
        return;
    battery_byte(code, address) = byte;
    CPU.SramModified = true;
}

// Offset 0 of a bank whose block shows the memory behind a device; null where there is none.
const uint8_t *device_memory(BlockEntry code)
{
    // Taking CHIP_WINDOW_START off makes that offset the first byte of the memory; the pointer is
    // good only for offsets inside the window.
    switch (code) {
    case BLOCK_PPU:
    case BLOCK_CPU:
        return Memory.RegisterShadow;
    case BLOCK_DSP:
        return Memory.RegisterShadow - CHIP_WINDOW_START;
    case BLOCK_C4:
        return Memory.C4WorkRam - CHIP_WINDOW_START;
    case BLOCK_BWRAM:
        return Memory.BwRam - CHIP_WINDOW_START;
    default:
        return nullptr;
    }
}

BlockEntry run_entry(uint32_t address)
{
    const BlockEntry entry = Memory.BlockRead[block_of(address)];
    const uint16_t offset = address & 0xFFFF;
    if (is_host_memory(entry))
        return entry;
    // This goes before the switch, since a block's code cannot single out one address. The mask
    // drops bit 23, so the port's mirror in the upper banks matches too.
    if (Settings.Spc7110 && (address & 0x7FFFFF) == SPC7110_DATA_PORT)
        return block_entry(s7r.output_buffer.data(), offset);

    switch (entry) {
    // These codes stay as they are, and run_byte() asks battery_byte() for each byte, which keeps
    // the mirrors that one host pointer would lose.
    case BLOCK_LOROM_SRAM:
    case BLOCK_HIROM_SRAM:
    case BLOCK_SA1_SRAM:
    case BLOCK_RO_SRAM:
        return entry;
    case BLOCK_SPC7110_PORT:
        return block_entry(s7r.output_buffer.data());
    case BLOCK_OBC1:
        return block_entry(GetBasePointerOBC1());
    case BLOCK_SETA_DSP:
        // Only the starting offset is masked; the bytes after it follow on in host memory.
        return block_entry(Memory.SaveRam + (offset & Memory.SaveRamMask), offset);
    default:
        const uint8_t *memory = device_memory(entry);
        return memory ? block_entry(memory) : BLOCK_NONE;
    }
}

} // namespace

void find_plain_low_ram()
{
    const BlockEntry entry = Memory.BlockRead[0];
    bool plain = is_host_memory(entry);
    for (uint32_t block = 0; block < block_of(LOW_RAM_END); ++block) {
        // An entry is a base to which the whole address is added, so equal entries in all these
        // blocks mean one unbroken stretch of host memory. A single block that differs leaves the
        // pointer null.
        plain = plain && Memory.BlockRead[block] == entry && Memory.BlockWrite[block] == entry &&
                Memory.BlockIsRam[block] && Memory.BlockCycles[block] == SLOW_CYCLE;
    }
    plain_low_ram = plain ? host_byte(entry, 0) : nullptr;
}

// Windowed codes count CHIP_WINDOW_SIZE bytes for each of sixteen banks; the others count half a
// bank for each bank, and both halves of a bank show the same bytes.
uint8_t &battery_byte(BlockEntry code, uint32_t address)
{
    const uint32_t bank = (address >> 16) & 0xFF;
    const uint32_t offset = address % HALF_BANK_SIZE;
    const uint32_t index = code == BLOCK_HIROM_SRAM || code == BLOCK_RO_SRAM
                               ? (bank & 0xF) * CHIP_WINDOW_SIZE + offset - CHIP_WINDOW_START
                               : bank * HALF_BANK_SIZE + offset;
    // The mask makes the mirrors: with 0x7FF, index 0x800 is byte 0 again.
    return Memory.SaveRam[index & Memory.SaveRamMask];
}

uint8_t read_device(uint32_t address)
{
    const uint16_t offset = address & 0xFFFF;
    switch (const BlockEntry code = Memory.BlockRead[block_of(address)]) {
    case BLOCK_PPU:
        return MvxGetPPU(offset);
    case BLOCK_CPU:
        return MvxGetCPU(offset);
    case BLOCK_LOROM_SRAM:
    case BLOCK_HIROM_SRAM:
    case BLOCK_SA1_SRAM:
    case BLOCK_RO_SRAM:
        return battery_byte(code, address);
    case BLOCK_BWRAM:
        return bwram_byte(address);
    case BLOCK_DSP:
        forget_poll();
        return MvxGetDSP(offset);
    case BLOCK_C4:
        return MvxGetC4(offset);
    case BLOCK_SPC7110_ROM:
        return MvxGetSPC7110Byte(address & ADDRESS_MASK);
    // The offset plays no part: a read anywhere in the block is a read of the data port, while a
    // write stores into the buffer at its own offset.
    case BLOCK_SPC7110_PORT:
        forget_poll();
        return MvxGetSPC7110(SPC7110_DATA_PORT);
    case BLOCK_OBC1:
        return GetOBC1(offset);
    case BLOCK_SETA_DSP:
        forget_poll();
        return MvxGetSetaDSP(address & ADDRESS_MASK);
    case BLOCK_ST018:
        forget_poll();
        return MvxGetST018(address & ADDRESS_MASK);
    default:
        return OpenBus;
    }
}

void write_device(uint8_t byte, uint32_t address)
{
    write_device(Memory.BlockWrite[block_of(address)], byte, address);
}

void write_device(BlockEntry code, uint8_t byte, uint32_t address)
{
    const uint16_t offset = address & 0xFFFF;
    switch (code) {
    case BLOCK_PPU:
        if (is_unanswered(code, address))
            return;
        return MvxSetPPU(byte, offset);
    case BLOCK_CPU:
        return MvxSetCPU(byte, offset);
    case BLOCK_LOROM_SRAM:
    case BLOCK_HIROM_SRAM:
        return write_battery_ram(code, byte, address);
    case BLOCK_BWRAM:
        console_write_bwram_window(byte, address);
        CPU.SramModified = true;
        return;
    case BLOCK_SA1_GUARDED:
        return console_write_guarded(byte, address);
    case BLOCK_SA1_SRAM:
    case BLOCK_SA1_SRAM_WO:
        Memory.SaveRam[offset] = byte;
        // This path does not go through wake_sa1_for_write(), so any write here sets the SA-1
        // running, unless it has no opcodes or its control holds it.
        set_sa1_running(SA1.opcodes && !SA1.halted_by_control);
        return;
    case BLOCK_DSP:
        return MvxSetDSP(byte, offset);
    case BLOCK_C4:
        return MvxSetC4(byte, offset);
    case BLOCK_SPC7110_PORT:
        s7r.output_buffer[offset] = byte;
        return;
    case BLOCK_OBC1:
        return SetOBC1(byte, offset);
    case BLOCK_SETA_DSP:
        return MvxSetSetaDSP(byte, address & ADDRESS_MASK);
    case BLOCK_ST018:
        return MvxSetST018(byte, address & ADDRESS_MASK);
    // BLOCK_RO_SRAM has no case above, so its writes are lost here, although reads of that code
    // give battery RAM.
    default:
        return;
    }
}

uint16_t read_device_word(uint32_t address)
{
    // The low byte has a statement of its own because C++ leaves the order of the operands of |
    // open, and a device may change its state at each read.
    const uint8_t low = read_device(address);
    return low | read_device(address + 1) << 8;
}

void write_device_word(uint16_t word, uint32_t address)
{
    write_device(word & 0xFF, address);
    write_device(word >> 8, address + 1);
}

const uint8_t *device_code_base(uint32_t address)
{
    const BlockEntry code = Memory.BlockRead[block_of(address)];
    if (code == BLOCK_SPC7110_ROM)
        return Get7110BasePtr(address & ADDRESS_MASK);
    if (const uint8_t *memory = device_memory(code))
        return memory;
    // Any code left over, even BLOCK_NONE, gets SaveRam as its base.
    return code == BLOCK_HIROM_SRAM ? Memory.SaveRam - CHIP_WINDOW_START : Memory.SaveRam;
}

uint8_t MvxGetByte(uint32_t address)
{
    // Charged before the access, so that a device's handler finds this access already counted in
    // CPU.Cycles.
    charge(address, 1);
    return bus_read(address);
}

uint16_t MvxGetWord(uint32_t address)
{
    if (ends_block(address)) {
        const uint8_t low = MvxGetByte(address);
        // If nothing answers at the second address, it reads as this byte: a low byte of 0x12 then
        // gives 0x1212.
        OpenBus = low;
        return low | MvxGetByte(address + 1) << 8;
    }
    charge(address, 2);
    return bus_read_word(address);
}

void MvxSetByte(uint8_t byte, uint32_t address)
{
    charge(address, 1);
    bus_write(byte, address);
}

void MvxSetWord(uint16_t word, uint32_t address)
{
    // bus_write_word() looks up only the first byte's block, so without the split the high byte
    // would follow that block's entry instead of its own.
    if (ends_block(address)) {
        MvxSetByte(word & 0xFF, address);
        MvxSetByte(word >> 8, address + 1);
        return;
    }
    charge(address, 2);
    bus_write_word(word, address);
}

BusRun device_run(uint32_t address)
{
    // $7E1234 gives a bank base of $7E0000 and an offset of $1234.
    return {run_entry(address), address & 0xFF0000, static_cast<uint16_t>(address)};
}

BusRun GetBasePointer(uint32_t address)
{
    BusRun run = memory_run(address);
    // memory_run() finds no memory for this code, so the data ROM's base is put in afterwards, for
    // general DMA only.
    if (Memory.BlockRead[block_of(address)] == BLOCK_SPC7110_ROM)
        run.entry = block_entry(Get7110BasePtr(address & ADDRESS_MASK));
    return run;
}

const uint8_t *MvxGetMemPointer(uint32_t address)
{
    const BusRun run = memory_run(address);
    // The test must come first: run_byte() would take BLOCK_NONE for a battery RAM code.
    return run.has_memory() ? run_byte(run) : nullptr;
}

} // namespace snes
