#include "cores/snes/cpu/sa1_cpu.h"

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/cpu/opcode_table.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

// The interpreter's context for the SA-1; see processor.h.
struct Sa1Cpu {
    static constexpr auto &regs = SA1;
    static constexpr auto &carry = SA1.carry;
    static constexpr auto &zero = SA1.zero;
    static constexpr auto &negative = SA1.negative;
    static constexpr auto &overflow = SA1.overflow;
    static constexpr auto &program_base = SA1.pb_shifted;
    static constexpr auto &data_base = SA1.db_shifted;
    static constexpr auto &opcodes = SA1.opcodes;
    static constexpr auto &pc_base = SA1.pc_base;
    static constexpr auto &pc = SA1.PC;
    static constexpr auto &read_map = SA1.read_map;
    static constexpr auto &write_map = SA1.write_map;
    static constexpr bool has_page_one_stack = false;
    static constexpr bool plain_host_memory = true;

    static void charge(cpu::Cost) {}
    static uint8_t read8(uint32_t address) { return MvxSA1GetByte(address); }
    static uint16_t read16(uint32_t address) { return sa1_read_word_in_block(address); }
    static void write8(uint8_t byte, uint32_t address) { MvxSA1SetByte(byte, address); }
    static void write16(uint16_t word, uint32_t address) { sa1_write_word_in_block(word, address); }
    static void jump(uint32_t address) { MvxSA1SetPCBase(address); }
    static void jump_within_bank(uint16_t target) { sa1_jump_within_bank(target); }
    static bool skips_branch(uint16_t) { return false; }

    // The SA-1 goes to sleep on its second arrival at the title's known idle loop.
    static void branched()
    {
        if (SA1.idle_loop_address == nullptr) [[likely]]
            return; // most titles have none
        if (SA1.pc_base + SA1.PC != SA1.idle_loop_address || !Settings.IdleLoopSkip)
            return;
        if (SA1.idle_loop_count != 0)
            SA1.activity.running = false;
        else
            SA1.idle_loop_count = 1;
    }

    static void jumped() { branched(); }
    static void counted() { SA1.idle_loop_address = nullptr; }
    static void wait() { SA1.in_wai = true; }
    static void stop() { SA1.event_flags |= STOPPED_FLAG; }
    static void note_brk() {}
};

void MvxSA1Opcode_IRQ()
{
    cpu::begin_interrupt<Sa1Cpu>(cpu::Cause::Signal);
    cpu::enter_handler<Sa1Cpu>(shadow_word(SA1_IRQ_VECTOR));
}

// Drops a pending interrupt, or ends a WAI and enters the handler if I allows.
void serve_sa1_interrupt()
{
    if (!SA1.irq_line) {
        SA1.event_flags &= ~IRQ_PENDING_FLAG;
        return;
    }
    if (SA1.in_wai) {
        SA1.in_wai = false;
        ++SA1.PC;
    }
    if (!(SA1.P & STATUS_IRQ_DISABLE))
        MvxSA1Opcode_IRQ();
}

} // namespace

void start_sa1_processor()
{
    cpu::reset_registers<Sa1Cpu>();
    MvxSA1SetPCBase(shadow_word(SA1_RESET_VECTOR));
    SA1.in_wai = false;
    SA1.activity.running = true;
}

void MvxSA1PackStatus()
{
    cpu::pack_status<Sa1Cpu>();
}

void MvxSA1UnpackStatus()
{
    cpu::unpack_flags<Sa1Cpu>();
    cpu::select_table<Sa1Cpu>();
}

void MvxSA1ExecuteDuringSleep(int32_t cycles)
{
    // An instruction of the console takes some 24 cycles of the master clock, about as long as
    // three of the SA-1, which has a clock three times as fast.
    constexpr int32_t CYCLES_PER_TURN = 24;
    for (int32_t turns = cycles / CYCLES_PER_TURN; turns > 0 && SA1.activity.running; --turns) {
        if (SA1.in_wai && !(SA1.event_flags & IRQ_PENDING_FLAG))
            return; // nothing can interrupt it before the console goes on
        MvxSA1MainLoop();
    }
}

void run_watchful_sa1_turn()
{
    if (SA1.event_flags & IRQ_PENDING_FLAG)
        serve_sa1_interrupt();
    for (int left = 3; left > 0 && SA1.activity.running; --left)
        execute_sa1_instruction();
    update_sa1_watch();
}

} // namespace snes
