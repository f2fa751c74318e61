// What the three DSP chips' byte protocols have in common.
#pragma once

#include "ruzidaze-common/utils/byte_order.h"

#include <array>
#include <cstdint>

namespace snes {

constexpr uint8_t DSP_STATUS_READY = 0x80;
constexpr uint8_t DSP_NO_RESULT = 0xFF;

// Where the DSP-2 and DSP-4 have their data register; the status register is everywhere else.
constexpr bool is_dsp_data_register(uint16_t address)
{
    return (address & 0xF000) == 0x6000 || (address & 0xC000) == 0x8000;
}

// A command, its parameters and its results. Words travel low byte first.
struct DspPort {
    static constexpr uint32_t BUFFER_SIZE = 512;

    bool waiting_for_command = true;
    uint16_t command = 0;
    uint32_t in_count = 0; // parameter bytes that the current stage takes in all
    uint32_t in_index = 0;
    uint32_t out_count = 0; // result bytes in all; 0 once they have been read
    uint32_t out_index = 0;
    std::array<uint8_t, BUFFER_SIZE> parameters{};
    std::array<uint8_t, BUFFER_SIZE> output{};

    int16_t parameter_word(unsigned index) const { return load_le16(&parameters[2 * index]); }

    // Takes the following bytes as parameters, after the first `kept` of those that it holds.
    void expect(uint32_t count, uint32_t kept = 0)
    {
        waiting_for_command = false;
        in_count = count;
        in_index = kept;
    }

    // Stores a parameter byte. True when it was the last one.
    bool receive(uint8_t byte)
    {
        parameters[in_index++] = byte;
        return in_index == in_count;
    }

    void clear_results() { out_count = out_index = 0; }

    // Results beyond the buffer are counted but lost.
    void put_byte(uint8_t byte)
    {
        if (out_count < BUFFER_SIZE)
            output[out_count] = byte;
        ++out_count;
    }

    template <typename... Words> void put_words(Words... words)
    {
        ((put_byte(words & 0xFF), put_byte(words >> 8 & 0xFF)), ...);
    }

    uint8_t take_result()
    {
        if (out_count == 0)
            return DSP_NO_RESULT;
        const uint8_t byte = out_index < BUFFER_SIZE ? output[out_index] : DSP_NO_RESULT;
        if (++out_index == out_count)
            out_count = 0;
        return byte;
    }

    void reset()
    {
        waiting_for_command = true;
        clear_results();
    }
};

// MvxResetDSP1() calls these.
void reset_dsp2();
void reset_dsp4();

} // namespace snes
