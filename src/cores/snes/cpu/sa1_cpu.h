// The SA-1's 65c816: the second instance of the interpreter, and its turn in the main loop.
// It has no clock: it runs three instructions for each of the console's, and while the console
// sleeps through a wait, as many as those instructions would have given it. It takes no NMI, and
// its stack leaves page 1 in emulation mode too.
#pragma once

#include <bit>

#include "cores/snes/chips/sa1.h"

namespace snes {

// Resets the processor's registers and runs it from the vector in $2203.
void start_sa1_processor();

// Brings N, V, Z and C in P up to date.
void MvxSA1PackStatus();

// The reverse, after P was set from outside; also picks the handler table.
void MvxSA1UnpackStatus();

// The turn of an SA-1 that has an interrupt pending, or an idle loop to fall asleep in.
void run_watchful_sa1_turn();

inline void execute_sa1_instruction()
{
    const OpcodeHandler handler = SA1.opcodes[*SA1.pc];
    ++SA1.pc;
    handler();
}

// A turn that begins near the end of the bank wraps its fetches.
inline void look_at_sa1_bank_end()
{
    if (SA1.pc >= SA1.plain_end) [[unlikely]]
        wrap_sa1_fetches();
}

inline void run_plain_sa1_turn()
{
    look_at_sa1_bank_end();
    execute_sa1_instruction();
    execute_sa1_instruction();
    execute_sa1_instruction();
}

// One turn, for an SA-1 that is running: three instructions, unless it falls asleep.
inline void MvxSA1MainLoop()
{
    if (SA1.activity.watchful) [[unlikely]]
        return run_watchful_sa1_turn();
    run_plain_sa1_turn();
}

// The same after any instruction of the console, which asks one question of the usual SA-1.
inline void take_sa1_turn()
{
    constexpr auto PLAIN = std::bit_cast<uint16_t>(Sa1Activity{.running = true});
    if (std::bit_cast<uint16_t>(SA1.activity) == PLAIN) [[likely]]
        run_plain_sa1_turn();
    else if (SA1.activity.running)
        run_watchful_sa1_turn();
}

// The console skips `cycles` of the master clock while it waits. The SA-1 gets the turns that the
// console's instructions would have given it meanwhile, unless it stops or waits for an interrupt.
void MvxSA1ExecuteDuringSleep(int32_t cycles);

} // namespace snes
