// The SA-1's 65c816: the second instance of the interpreter, and its turn in the main loop.
// It has no clock: it runs three instructions for each of the console's, and while the console
// runs none (a skipped wait, the memory's refresh, a DMA transfer), as many as those instructions
// would have given it. It takes no NMI, and
// its stack leaves page 1 in emulation mode too.
#pragma once

#include "cores/snes/chips/sa1.h"

namespace snes {

// Resets the processor's registers and runs it from the vector in $2203.
void start_sa1_processor();

// Brings N, V, Z and C in P up to date.
void MvxSA1PackStatus();

// The reverse, after P was set from outside; also holds the index registers to the width that X
// gives them, and picks the handler table.
void MvxSA1UnpackStatus();

// The turn of an SA-1 that has an interrupt pending or an idle loop to fall asleep in, or that
// comes near the end of its bank.
void run_careful_sa1_turn();

inline void execute_sa1_instruction()
{
    const OpcodeHandler handler = SA1.opcodes[*SA1.pc];
    ++SA1.pc;
    handler();
}

// One turn, after any instruction of the console: three instructions, unless the SA-1 falls
// asleep. The usual SA-1 is asked one question.
inline void MvxSA1MainLoop()
{
    if (SA1.pc < SA1.plain_turn_end) [[likely]] {
        execute_sa1_instruction();
        execute_sa1_instruction();
        execute_sa1_instruction();
    } else if (SA1.running) {
        run_careful_sa1_turn();
    }
}

// Time in which the console runs no instructions: a wait that it skips, the refresh of its memory,
// a DMA transfer. The SA-1, on its own bus, gets the turns that the console's instructions would
// have given it meanwhile, unless it stops or waits for an interrupt. What is short of a turn is
// kept for the next time.

// The console is held for `cycles` more of the master clock.
void MvxSA1ExecuteDuringSleep(int32_t cycles);

// The same, given later: for time that passes inside one of the console's instructions.
void owe_sa1_time(int32_t cycles);

// The console means to skip `cycles` of a wait. Returns how many it may: fewer when the SA-1
// raises an interrupt for it first, which is taken where it comes.
int32_t run_sa1_through_wait(int32_t cycles);

} // namespace snes
