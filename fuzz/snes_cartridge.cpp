// A cartridge of a size that the first byte chooses. The next 80 are its header, wherever one is
// looked for, and the rest repeat through the image as its code and data.
#include "bare_frontend.h"

#include <algorithm>
#include <vector>

void fuzz(fuzz_input input)
{
    constexpr size_t SIZES[] = {0x100,   0x8000,  0x8200,   0x10000,
                                0x18000, 0x40000, 0x110000, 0x410000};
    constexpr size_t HEADER_SIZE = 80;
    std::vector<uint8_t> image(SIZES[take(input, 1) % std::size(SIZES)]);
    if (input.size() <= HEADER_SIZE)
        return;
    const fuzz_input code = input.subspan(HEADER_SIZE);
    for (size_t at = 0; at < image.size(); at += code.size())
        std::copy_n(code.begin(), std::min(code.size(), image.size() - at), &image[at]);
    for (const size_t header : {0x7FB0, 0xFFB0, 0x40FFB0}) {
        if (header < image.size())
            std::copy_n(input.begin(), HEADER_SIZE, &image[header]);
    }

    if (load_game(as_file(image, "game.sfc")))
        play_two_frames();
}
