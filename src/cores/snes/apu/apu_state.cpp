// The sound unit's share of a save state.

#include "cores/snes/apu/apu_memory.h"
#include "cores/snes/apu/dsp.h"
#include "cores/snes/apu/spc700.h"
#include "ruzidaze-common/utils/record_io.h"

#include <algorithm>

namespace snes {
namespace {

/// The stored registers give places in the RAM as 32-bit addresses, of which only the distance from
/// the RAM's own address counts. This is the address that we give the RAM.
constexpr uint32_t STORED_RAM_ADDRESS = 0x10000;

/// The clock is normally within a line or two of 0. A loaded one is kept within this, so that the
/// SPC700 has at most a few frames to catch up on, or to sit out.
constexpr int32_t MAX_CLOCK_DISTANCE = 1 << 20;

/// The fields of `IAPU` whose stored form differs from the live one.
struct PackedRegisters {
    uint32_t ram, pc, direct_page, wait_pc1, wait_pc2;
    uint8_t status;
    uint8_t carry, zero_negative, overflow; // repeat `status`
    uint16_t pc_saved;                      // repeats `pc`
    int32_t cycle_unit, branch_cycles;      // belong to the cartridge
};

uint32_t pack_wait_address(uint32_t address)
{
    return address == APU_NO_WAIT_ADDRESS ? 0 : STORED_RAM_ADDRESS + address;
}

uint32_t unpack_wait_address(uint32_t stored, uint32_t ram)
{
    return stored - ram < APU_RAM_SIZE ? stored - ram : APU_NO_WAIT_ADDRESS;
}

PackedRegisters pack_registers()
{
    const uint8_t status = MvxAPUPackStatus();
    return {
        .ram = STORED_RAM_ADDRESS,
        .pc = STORED_RAM_ADDRESS + IAPU.pc,
        .direct_page = STORED_RAM_ADDRESS + IAPU.direct_page,
        .wait_pc1 = pack_wait_address(IAPU.wait_pc1),
        .wait_pc2 = pack_wait_address(IAPU.wait_pc2),
        .status = status,
        .carry = IAPU.carry_flag,
        .zero_negative = static_cast<uint8_t>((status & SPC_NEGATIVE) | !(status & SPC_ZERO)),
        .overflow = IAPU.overflow_flag,
        .pc_saved = IAPU.pc,
        .cycle_unit = IAPU.cycle_unit,
        .branch_cycles = IAPU.branch_cycles,
    };
}

void unpack_registers(const PackedRegisters &packed)
{
    IAPU.pc = static_cast<uint16_t>(packed.pc - packed.ram);
    IAPU.wait_pc1 = unpack_wait_address(packed.wait_pc1, packed.ram);
    IAPU.wait_pc2 = unpack_wait_address(packed.wait_pc2, packed.ram);
    MvxAPUUnpackStatus(packed.status);
}

template <typename Io> void transfer_unit(Io &io)
{
    io.s32(APU.cycle_count);
    io.boolean(APU.rom_shown);
    io.padding(1);
    io.u8(APU.keyed_voices);
    io.bytes(APU.ports_out);
    io.bytes(APU.dsp_shadow);
    io.bytes(APU.ram_under_rom);
    io.padding(1);
    io.u16_array(APU.timer_count);
    io.u16_array(APU.timer_limit);
    io.u8_array(APU.timer_on);
    io.padding(5);
}

template <typename Io> void transfer_registers(Io &io, PackedRegisters &packed)
{
    io.u32(packed.pc);
    io.u8(packed.status);
    io.padding(1);
    io.u8(IAPU.A);
    io.u8(IAPU.Y);
    io.u8(IAPU.X);
    io.u8(IAPU.S);
    io.u16(packed.pc_saved);
    io.u32(packed.ram);
    io.u32(packed.direct_page);
    io.boolean(IAPU.running);
    io.padding(7);
    io.u32(packed.wait_pc1);
    io.u32(packed.wait_pc2);
    io.u32(IAPU.wait_count);
    io.u8(packed.carry);
    io.u8(packed.zero_negative);
    io.u8(packed.overflow);
    io.padding(9);
    io.s32(packed.cycle_unit);
    io.s32(packed.branch_cycles);
}

template <typename Io> void transfer(Io io, PackedRegisters &packed)
{
    transfer_unit(io);
    transfer_registers(io, packed);
    io.bytes(APU.ram);
}

} // namespace

void MvxSaveAPUState(std::span<uint8_t, APU_STATE_SIZE> state)
{
    PackedRegisters packed = pack_registers();
    transfer(record_writer(state), packed);
}

void MvxLoadAPUState(std::span<const uint8_t, APU_STATE_SIZE> state)
{
    PackedRegisters packed{};
    transfer(record_reader(state), packed);
    unpack_registers(packed);

    APU.cycle_count = std::clamp(APU.cycle_count, -MAX_CLOCK_DISTANCE, MAX_CLOCK_DISTANCE);
    for (size_t timer = 0; timer < APU_TIMER_COUNT; timer++) {
        uint16_t &limit = APU.timer_limit[timer];
        if (APU.timer_on[timer] && (limit == 0 || limit > APU_MAX_TIMER_LIMIT))
            limit = APU_MAX_TIMER_LIMIT;
    }
    MvxFixSoundAfterSnapshotLoad();
}

} // namespace snes
