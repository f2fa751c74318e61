// The recompiler as the rest of the machine sees it. It generates MIPS32r2 code and there is no
// interpreter, so on any other host no guest instruction runs.
#pragma once

#include <cstdint>

namespace gba {

struct processor_driver {
    // Called for each game. Returns null, or a sentence on why games cannot run here.
    const char *(*prepare)();
    // Runs from REG_PC with a first slice of that length, calling update_gba(). Never returns.
    void (*run)(uint32_t cycles);
};

// Tests of the rest of the machine put a stub here.
extern processor_driver processor;

// Drop the translations of everything, or of the three RAMs only.
void forget_all_code();
void forget_ram_code();

} // namespace gba
