// The SA-1 record in a save state. The slots that once held host addresses hold numbers that
// mean the same in every run.
#include <algorithm>

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

constexpr size_t ARITHMETIC_OFFSET = 32832;
constexpr uint32_t ROM_BLOCK_MARK = 0x80000000; // plus the block's offset in the image

void transfer_rom_block(record_writer &io, uint32_t block)
{
    uint32_t stored = 0;
    if (Memory.BlockIsRom[block])
        stored = ROM_BLOCK_MARK + (host_byte(SA1.read_map[block], block * BLOCK_SIZE) - Memory.Rom);
    io.u32(stored);
}

void transfer_rom_block(record_reader &io, uint32_t block)
{
    uint32_t stored = 0;
    io.u32(stored);
    const uint32_t offset = stored - ROM_BLOCK_MARK;
    if (!Memory.BlockIsRom[block] || offset >= MAX_ROM_SIZE || offset % BLOCK_SIZE != 0)
        return;
    SA1.read_map[block] = Memory.BlockRead[block] =
        block_entry(Memory.Rom + offset, block * BLOCK_SIZE % BANK_SIZE);
}

template <typename Io> void transfer_run_state(Io &io, bool &started)
{
    io.u32(started);
    io.u8(SA1.carry);
    io.u8(SA1.zero);
    io.u8(SA1.negative);
    io.u8(SA1.overflow);
    io.pad_to(12);
    io.u32(SA1.pb_shifted);
    io.u32(SA1.db_shifted);
    io.u32(SA1.event_flags);
    io.boolean(SA1.running);
    io.pad_to(26);
    io.boolean(SA1.irq_line);
    io.boolean(SA1.in_wai);
    io.boolean(SA1.halted_by_control);
    io.boolean(SA1.asleep_until_irq);
    io.pad_to(30);
    uint16_t owed = SA1.owed_cycles;
    io.u16(owed);
    SA1.owed_cycles = std::min<int32_t>(owed, MAX_OWED_CYCLES);
    io.pad_to(48);
    bool watches_idle_loop = SA1.idle_loop_address != nullptr;
    io.u32(watches_idle_loop);
    SA1.idle_loop_address = watches_idle_loop ? SA1.idle_loop_hint : nullptr;
    io.u32(SA1.idle_loop_count);
    io.pad_to(64);
}

template <typename Io> void transfer(Io io, bool &started, uint16_t &pc)
{
    transfer_run_state(io, started);
    if (Settings.Sa1) {
        for (uint32_t block = 0; block < BLOCK_COUNT; ++block)
            transfer_rom_block(io, block);
    }
    io.pad_to(ARITHMETIC_OFFSET); // over the write map, which has no ROM in it
    io.s16(SA1.alu_a);
    io.s16(SA1.alu_b);
    io.u32(SA1.alu_mode);
    io.s64(SA1.alu_result);
    io.boolean(SA1.alu_overflow);
    io.u8(SA1.bitmap_bpp);
    io.boolean(SA1.char_conv_active);
    io.u8(SA1.vbit_offset);
    io.u8(SA1.PB);
    io.u8(SA1.DB);
    for (uint16_t *word : {&SA1.P, &SA1.A, &SA1.D, &SA1.S, &SA1.X, &SA1.Y, &pc})
        io.u16(*word);
    io.pad_to(SA1_STATE_SIZE);
}

void MvxFixSA1AfterSnapshotLoad(bool started, uint16_t pc)
{
    SA1.event_flags &= IRQ_PENDING_FLAG | STOPPED_FLAG;
    SA1.alu_mode &= 3;
    SA1.vbit_offset &= 15;
    SA1.P &= STATUS_ALL;
    SA1.pb_shifted = SA1.PB << 16;
    SA1.db_shifted = SA1.DB << 16;
    MvxSA1UnpackStatus();

    apply_sa1_bitmap_format();
    set_console_bwram_window(shadow(SA1_CONSOLE_WINDOW));
    MvxSA1SetBWRAMMemMap(shadow(SA1_WINDOW));
    apply_sa1_protection();
    show_console_vectors();
    derive_sa1_view(pc); // the ROM banks came from the state
    update_sa1_watch();

    // The control register does not say whether the processor runs: it may be asleep, or have been
    // told to wait, which it ignores. Asleep until its IRQ, it is woken by one that has come.
    if (SA1.asleep_until_irq && (SA1.irq_line || !started)) {
        SA1.asleep_until_irq = false;
        SA1.running = started;
    }
    set_sa1_running(SA1.running && started);
    if (!started)
        SA1.opcodes = nullptr;
}

} // namespace

void MvxSaveSA1State(std::span<uint8_t, SA1_STATE_SIZE> state)
{
    // There and back, so that equal flags are always stored as equal bytes. An SA-1 that has
    // not been started stays so.
    const OpcodeHandler *opcodes = SA1.opcodes;
    MvxSA1PackStatus();
    MvxSA1UnpackStatus();
    SA1.opcodes = opcodes;
    bool started = opcodes != nullptr;
    uint16_t pc = sa1_pc();
    transfer(record_writer(state), started, pc);
}

void MvxLoadSA1State(std::span<const uint8_t, SA1_STATE_SIZE> state)
{
    if (!Settings.Sa1)
        return;
    bool started = false;
    uint16_t pc = 0;
    transfer(record_reader(state), started, pc);
    MvxFixSA1AfterSnapshotLoad(started, pc);
}

} // namespace snes
