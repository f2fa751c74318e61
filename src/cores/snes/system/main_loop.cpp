#include "cores/snes/system/main_loop.h"

#include <algorithm>

#include "cores/snes/apu/apu.h"
#include "cores/snes/apu/spc700.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

// The events after the first that the instruction has passed, as a timer early in the line that
// its end began: an interrupt that one of them raises was there for the instruction's poll to see.
[[gnu::noinline]] void run_more_events_passed()
{
    while (CPU.Cycles >= CPU.NextEventCycle && !(CPU.Flags & FRAME_DONE_FLAG))
        MvxDoHBlankProcessing();
}

// The NMI is an edge that the processor keeps once it has seen it. True when it is taken.
bool count_down_nmi()
{
    if (CPU.NmiLine > CPU.PollCycle || --CPU.NmiCountdown > 0)
        return false;
    CPU.Flags &= ~NMI_PENDING_FLAG;
    leave_wai();
    MvxOpcode_NMI();
    return true;
}

// The IRQ is a level: it is taken where the poll saw it high and I clear, even if the polled
// cycle then dropped it. The instructions that set or clear I poll with the I that they found.
void attend_to_irq()
{
    const bool disabled =
        CPU.Flags & OLD_I_POLLED_FLAG ? CPU.IrqDisabledAtPoll : ICPU.P & STATUS_IRQ_DISABLE;
    const bool seen = CPU.Flags & IRQ_PENDING_FLAG
                          ? CPU.IrqLine <= CPU.PollCycle
                          : (CPU.Flags & IRQ_DROPPED_FLAG) && CPU.IrqDropped == CPU.PollCycle;
    CPU.Flags &= ~(OLD_I_POLLED_FLAG | IRQ_DROPPED_FLAG);
    if (seen && !disabled)
        MvxOpcode_IRQ();
}

// The processor waits while a DMA transfer that the frame's end came between moves its bytes,
// interrupts and all; it goes on into the next frame if need be. False when the frame ends first.
[[gnu::noinline]] bool wait_for_dma()
{
    while (CPU.Flags & DMA_RUNNING_FLAG) {
        if (CPU.Flags & FRAME_DONE_FLAG)
            return false;
        continue_dma();
        if (CPU.Cycles >= CPU.NextEventCycle)
            MvxDoHBlankProcessing();
        MvxAPUCatchUp(CPU.Cycles);
    }
    give_bus_back_after_dma(bus_cycles_after_instruction());
    return true;
}

// Takes the interrupts that are due. False when the frame is done. A processor stopped by STP
// takes none: only a reset starts it again.
bool attend_to_flags()
{
    if ((CPU.Flags & DMA_RUNNING_FLAG) && !wait_for_dma())
        return false;
    if (!(CPU.Flags & STOPPED_FLAG)) {
        if ((CPU.Flags & NMI_PENDING_FLAG) && count_down_nmi())
            CPU.Flags &= ~(OLD_I_POLLED_FLAG | IRQ_DROPPED_FLAG); // the NMI's entry set I
        if (CPU.Flags & (IRQ_PENDING_FLAG | IRQ_DROPPED_FLAG | OLD_I_POLLED_FLAG))
            attend_to_irq();
    }
    return !(CPU.Flags & FRAME_DONE_FLAG);
}

template <bool has_sa1> [[gnu::flatten]] void run_frame()
{
    // The sound processor's RAM and opcode table stay in registers for the whole frame. Given
    // their addresses as constants, the compiler works them out again for each of its instructions;
    // values that it cannot see through it keeps.
    const uint8_t *sound_ram = APU.ram.data();
    const SpcOpcode *sound_opcodes = MvxApuOpcodes.data();
    asm("" : "+r"(sound_ram), "+r"(sound_opcodes));
    for (;;) {
        // The flags and the opcode are read ahead of the tests before them, so that the compiler
        // may load them while it branches: each is read again where those tests may change it.
        uint32_t flags = CPU.Flags;
        if (apu_is_behind(CPU.Cycles)) { // MvxAPUCatchUp, in line
            spc700_run_past(CPU.Cycles, sound_ram, sound_opcodes);
            flags = CPU.Flags;
        }
        const uint8_t *opcode = next_opcode();
        if (flags != 0) [[unlikely]] {
            if (!attend_to_flags())
                return;
            if (CPU.Flags & CODE_IN_DEVICE_FLAG)
                execute_from_device();
            else
                execute_opcode(next_opcode()); // an interrupt moves the program counter
        } else {
            execute_opcode(opcode);
        }
        if (has_sa1)
            MvxSA1MainLoop();
        if (CPU.Cycles >= CPU.NextEventCycle) [[unlikely]] {
            MvxDoHBlankProcessing();
            if (CPU.Cycles >= CPU.NextEventCycle) [[unlikely]]
                run_more_events_passed();
        }
    }
}

} // namespace

void MvxMainLoop()
{
    find_plain_low_ram();         // nothing that runs in a frame changes the map there
    begin_polling_turn(LONG_AGO); // a frame begins alike after a state is loaded
    if (Settings.Sa1)
        run_frame<true>();
    else
        run_frame<false>();
    plain_low_ram = nullptr;
    MvxPackStatus();
    CPU.Flags &= ~FRAME_DONE_FLAG;
}

} // namespace snes
