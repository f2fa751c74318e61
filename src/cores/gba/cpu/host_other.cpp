// A host that cannot run MIPS code.
#include "cores/gba/cpu/processor.h"
#include "cores/gba/cpu/runtime.h"

namespace gba {

processor_driver processor = {
    .prepare = [] { return "Game Boy Advance games need the MIPS build of this program."; },
    .run = nullptr,
};

void Ombrel_MakeCodeVisible(void *, uint32_t) {}

} // namespace gba
