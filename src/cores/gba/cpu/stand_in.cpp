/*
 * Turns every game down with a sentence and keeps no translations.
 */
#include "cores/gba/cpu/processor.h"

namespace gba {

processor_driver processor = {[] { return "Games need the MIPS build."; }, nullptr};
void forget_all_code() {}
void forget_ram_code() {}

} // namespace gba
