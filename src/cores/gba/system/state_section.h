// Runs a record's transfer function over one section of a save state, at the cursor.
#pragma once

#include "cores/gba/system/savestate.h"
#include "ruzidaze-common/utils/record_io.h"

namespace gba {

// `Io` is record_reader or record_writer.
// Inlined, it makes gcc 12 see overruns on paths that cannot be taken.
template <typename Io>
[[gnu::noinline]] void transfer_section(size_t size, void (*transfer)(Io &io))
{
    Io io({g_state_buffer_ptr, size});
    transfer(io);
    g_state_buffer_ptr += size;
}

} // namespace gba
