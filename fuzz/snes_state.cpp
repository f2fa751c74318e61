// A damaged state. The first two bytes are the cartridge's map mode and chip type.
#include "bare_frontend.h"

#include <algorithm>
#include <vector>

namespace {

// It spins with the screen on and interrupts allowed.
std::vector<uint8_t> cartridge(uint8_t map_mode, uint8_t chip_type)
{
    constexpr uint8_t PROGRAM[] = {0xA9, 0x0F, 0x8D, 0x00, 0x21, 0x8D,
                                   0x2C, 0x21, 0x58, 0x80, 0xFE};
    const size_t bank = map_mode & 1 && map_mode != 0x23 ? 0x8000 : 0;
    const uint8_t facts[] = {map_mode, chip_type, 7, 3, 1, 0, 0, 0xFF, 0xFF, 0, 0};
    std::vector<uint8_t> image(0x20000);
    std::ranges::copy(PROGRAM, &image[bank]);
    std::fill_n(&image[bank + 0x7FC0], 21, 'A');
    std::ranges::copy(facts, &image[bank + 0x7FD5]);
    image[bank + 0x7FFD] = 0x80; // the reset vector
    return image;
}

} // namespace

void fuzz(fuzz_input input)
{
    const uint8_t map_mode = take(input, 1);
    const uint8_t chip_type = take(input, 1);
    const auto write_file = [=] { return as_file(cartridge(map_mode, chip_type), "game.sfc"); };
    if (!start_game(map_mode << 8 | chip_type, write_file))
        return;
    load_damaged_state(input);
    play_two_frames();
}
