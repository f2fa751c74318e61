// A cartridge, zipped or not, whose first blocks are translated as ARM and as Thumb code.
#include "cores/gba/cpu/code_cache.h"
#include "gba_machine.h"

void fuzz(fuzz_input input)
{
    constexpr uint32_t ROM = 0x08000000, SPACING = 64;
    if (!load_gba_game(input))
        return;
    for (uint32_t address = ROM; address < ROM + input.size(); address += SPACING) {
        gba::block_lookup_address_arm(address);
        gba::block_lookup_address_thumb(address);
    }
}
