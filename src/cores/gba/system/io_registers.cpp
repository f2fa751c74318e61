/*
 * Defines the storage behind the register accessors.
 */
#include "cores/gba/system/io_registers.h"

namespace gba {

// Starts zeroed; the header's declaration gives it C linkage.
alignas(4) uint16_t io_registers[IO_PAGE_SIZE / 2];

} // namespace gba
