// The GBA core on a host that cannot run what the recompiler writes.
#pragma once

#include "bare_frontend.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/timing.h"

#include <vector>

// Writes the game's file, and the BIOS beside it, for a processor that executes nothing while
// the rest of the machine runs.
inline std::string gba_game_file(fuzz_input image)
{
    gba::processor = {.prepare = []() -> const char * { return nullptr; },
                      .run =
                          [](uint32_t) {
                              for (;;)
                                  gba::update_gba();
                          }};
    // Nothing runs it, but a blank image is refused as no BIOS at all.
    static const std::vector<uint8_t> bios = [] {
        std::vector<uint8_t> image(gba::BIOS_SIZE);
        image.back() = 1;
        return image;
    }();
    as_file(bios, "gba_bios.bin");
    return as_file(image, "game.gba");
}

inline bool load_gba_game(fuzz_input image)
{
    return load_game(gba_game_file(image));
}
