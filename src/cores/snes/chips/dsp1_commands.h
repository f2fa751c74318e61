// The DSP-1's commands: vector arithmetic, and the projection of a ground plane for Mode 7.
// The matrices and the camera that some of them leave behind last for the whole run.
#pragma once

#include <array>
#include <cstdint>

namespace snes {

using Dsp1Parameters = std::array<int16_t, 7>;
using Dsp1Results = std::array<int32_t, 4>; // each is cut to a word

struct Dsp1Command {
    uint8_t parameter_words;
    uint8_t result_words;
    Dsp1Results (*run)(const Dsp1Parameters &);
};

constexpr uint8_t DSP1_COMMAND_COUNT = 0x40;

// For a code below DSP1_COMMAND_COUNT. Most commands answer to several.
const Dsp1Command &dsp1_command(uint8_t code);

// These two have endless or long results, which the byte protocol hands out itself.
bool dsp1_is_raster(uint8_t code);
bool dsp1_is_rom_dump(uint8_t code);

} // namespace snes
