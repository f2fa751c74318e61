#include "cores/snes/cpu/sa1_cpu.h"

#include <algorithm>
#include <array>

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/cpu/opcode_table.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

// ---- Instructions at the end of the bank
//
// The program counter is a host pointer, so a fetch reads the bytes that follow in host memory.
// At the end of a bank those belong elsewhere: there an instruction runs from a copy of its
// operand bytes as the bank wraps them, under a base that gives the copy the right offsets.

struct WrappedBytes {
    std::array<uint8_t, 3> operand{};
    const uint8_t *bank_base = nullptr; // while an instruction runs from the copy
    const uint8_t *copy_base = nullptr;
};

WrappedBytes wrapped;

void run_wrapping_instruction();
void select_sa1_table(); // for E, M and X

constexpr auto WRAPPING_OPCODES = [] {
    std::array<OpcodeHandler, 256> table{};
    table.fill(run_wrapping_instruction);
    return table;
}();

// Where the program counter is in the bank's own memory, also while it is in the copy.
const uint8_t *unwrapped_pc()
{
    if (wrapped.copy_base != nullptr && SA1.pc_base == wrapped.copy_base)
        return wrapped.bank_base + sa1_pc();
    return SA1.pc;
}

void run_wrapping_instruction()
{
    const uint8_t opcode = SA1.pc[-1];
    const uint8_t *bank = SA1.pc_base;
    const uint16_t offset = sa1_pc();
    for (unsigned i = 0; i < wrapped.operand.size(); ++i)
        wrapped.operand[i] = bank[static_cast<uint16_t>(offset + i)];
    const uint8_t *copy_base = reinterpret_cast<const uint8_t *>(
        reinterpret_cast<uintptr_t>(wrapped.operand.data()) - offset);
    wrapped.bank_base = bank;
    wrapped.copy_base = copy_base;
    SA1.pc_base = copy_base;
    SA1.pc = wrapped.operand.data();

    select_sa1_table(); // which the instruction may change
    SA1.opcodes[opcode]();

    if (SA1.pc_base == copy_base) { // no jump left the bank
        SA1.pc_base = bank;
        SA1.pc = bank + static_cast<uint16_t>(SA1.pc - copy_base);
    }
    wrapped.copy_base = nullptr;
    look_at_sa1_bank_end();
}

} // namespace

[[gnu::noinline]] void look_at_sa1_bank_end()
{
    if (sa1_pc() >= SA1_PLAIN_END && SA1.opcodes != nullptr)
        SA1.opcodes = WRAPPING_OPCODES.data();
}

namespace {

// A conditional branch's displacement back onto its own opcode.
constexpr uint8_t ONTO_ITSELF = 0xFE;

// Whether the program counter is at a conditional branch to itself that the flags take: then
// nothing but an interrupt moves the SA-1 on.
bool at_taken_branch_to_itself()
{
    constexpr uint8_t BRANCH_BITS = 0x1F, CONDITIONAL_BRANCH = 0x10, WANTED = 0x20;
    const uint8_t opcode = SA1.pc[0];
    if (sa1_pc() >= SA1_PLAIN_END || SA1.pc[1] != ONTO_ITSELF ||
        (opcode & BRANCH_BITS) != CONDITIONAL_BRANCH)
        return false;
    const bool flags[] = {(SA1.negative & STATUS_NEGATIVE) != 0, SA1.overflow != 0, SA1.carry != 0,
                          SA1.zero == 0}; // N, V, C, Z, as the top bits choose
    return flags[opcode >> 6] == ((opcode & WANTED) != 0);
}

// Until the IRQ line rises: signal_sa1 and the enable register wake it (see sa1.cpp).
void sleep_until_irq()
{
    if (SA1.irq_line || !Settings.IdleLoopSkip)
        return;
    SA1.asleep_until_irq = true;
    set_sa1_running(false);
}

// The SA-1 goes to sleep in a branch to itself, and on its second arrival at the title's known
// idle loop.
[[gnu::noinline]] void look_after_branch()
{
    look_at_sa1_bank_end();
    if (at_taken_branch_to_itself())
        sleep_until_irq();
    if (SA1.idle_loop_address == nullptr)
        return;
    if (unwrapped_pc() != SA1.idle_loop_address || !Settings.IdleLoopSkip)
        return;
    if (SA1.idle_loop_count != 0)
        set_sa1_running(false);
    else
        SA1.idle_loop_count = 1;
}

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
    static constexpr auto &pc = SA1.pc;
    static constexpr bool pc_is_pointer = true;
    static constexpr auto &read_map = SA1.read_map;
    static constexpr auto &write_map = SA1.write_map;
    static constexpr bool has_page_one_stack = false;
    static constexpr bool plain_host_memory = true;

    static void charge(cpu::Cost) {}
    static uint8_t read8(uint32_t address) { return MvxSA1GetByte(address); }
    static uint16_t read16(uint32_t address) { return sa1_read_word_in_block(address); }
    static void write8(uint8_t byte, uint32_t address) { MvxSA1SetByte(byte, address); }
    static void write16(uint16_t word, uint32_t address) { sa1_write_word_in_block(word, address); }
    static void jump(uint32_t address) { derive_sa1_view(address & 0xFFFF); } // in PB
    static void jump_within_bank(uint16_t target) { sa1_jump_within_bank(target); }
    // Only branches set the program counter so; branched() follows and looks at the bank's end.
    static void set_pc(uint16_t offset) { SA1.pc = SA1.pc_base + offset; }
    static uint8_t *direct_page() { return sa1_direct_page(); }
    static void moved_direct_page() { refresh_sa1_view(); }
    static bool skips_branch(uint16_t) { return false; }

    // Two compares tell a target away from the end of the bank, in a title with no known idle loop,
    // that is no branch to itself.
    static void branched()
    {
        if (SA1.pc >= SA1.branch_end || SA1.pc[1] == ONTO_ITSELF) [[unlikely]]
            look_after_branch();
    }

    static void jumped() { branched(); }
    static void counted() { SA1.idle_loop_address = nullptr; }

    // In a branch or jump to itself, as in a WAI, only an interrupt moves the SA-1 on.
    static void spin(cpu::Cost) { sleep_until_irq(); }
    static void wait()
    {
        SA1.in_wai = true;
        sleep_until_irq();
    }
    static void stop() { SA1.event_flags |= STOPPED_FLAG; }
    static void note_brk() {}
};

void select_sa1_table()
{
    cpu::select_table<Sa1Cpu>();
}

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
        set_sa1_pc(sa1_pc() + 1);
    }
    if (!(SA1.P & STATUS_IRQ_DISABLE))
        MvxSA1Opcode_IRQ();
}

// Runs the turns owed; an SA-1 that stops or waits is owed nothing more. With `until_interrupt`,
// stops after the turn that gives the console an interrupt to take, and says so.
bool run_owed_turns(bool until_interrupt)
{
    constexpr uint32_t CONSOLE_INTERRUPT = NMI_PENDING_FLAG | IRQ_PENDING_FLAG;
    int32_t &owed = SA1.owed_cycles;
    while (owed >= SA1_TURN_CYCLES) {
        const bool stuck = SA1.in_wai && !(SA1.event_flags & IRQ_PENDING_FLAG);
        if (!SA1.running || stuck) {
            owed = 0; // nothing can move it on before the console goes on
            return false;
        }
        owed -= SA1_TURN_CYCLES;
        MvxSA1MainLoop();
        if (until_interrupt && (CPU.Flags & CONSOLE_INTERRUPT))
            return true;
    }
    return false;
}

} // namespace

void start_sa1_processor()
{
    cpu::reset_registers<Sa1Cpu>();
    cpu::jump_far<Sa1Cpu>(shadow_word(SA1_RESET_VECTOR));
    SA1.in_wai = SA1.asleep_until_irq = false;
    set_sa1_running(true);
}

void MvxSA1PackStatus()
{
    cpu::pack_status<Sa1Cpu>();
}

void MvxSA1UnpackStatus()
{
    cpu::unpack_flags<Sa1Cpu>();
    cpu::apply_mode<Sa1Cpu>();
}

void MvxSA1ExecuteDuringSleep(int32_t cycles)
{
    owe_sa1_time(cycles);
    run_owed_turns(false);
}

void owe_sa1_time(int32_t cycles)
{
    SA1.owed_cycles = std::min(SA1.owed_cycles + cycles, MAX_OWED_CYCLES);
}

int32_t run_sa1_through_wait(int32_t cycles)
{
    const int32_t owed_before = SA1.owed_cycles;
    owe_sa1_time(cycles);
    const int32_t owed = SA1.owed_cycles;
    if (!run_owed_turns(true))
        return cycles;
    // What was owed from before was paid first.
    const int32_t paid = owed - SA1.owed_cycles;
    SA1.owed_cycles = std::max(owed_before - paid, 0);
    return std::clamp(paid - owed_before, 0, cycles);
}

void run_careful_sa1_turn()
{
    if (!SA1.watchful) {
        look_at_sa1_bank_end();
        for (int instruction = 0; instruction < 3; ++instruction)
            execute_sa1_instruction();
        return;
    }
    if (SA1.event_flags & IRQ_PENDING_FLAG)
        serve_sa1_interrupt();
    look_at_sa1_bank_end();
    for (int left = 3; left > 0 && SA1.running; --left)
        execute_sa1_instruction();
    update_sa1_watch();
}

} // namespace snes
