/*
 * Plays two frames from a damaged state of one tiny game.
 */
#include "gba_machine.h"

#include <cstdlib>

void fuzz(fuzz_input input)
{
    constexpr uint8_t image[0x400] = {0xFE, 0xFF, 0xFF, 0xEA}; // spins
    // The constant key makes later inputs reuse the loaded game.
    if (!start_game(0, [&] { return gba_game_file(image); }))
        std::abort();
    load_damaged_state(input);
    play_two_frames();
}
