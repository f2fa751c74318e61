// The DSP-2, which works on rows of 4-bit pixels, two to a byte with the left one on top.
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/dsp_port.h"
#include "cores/snes/chips/planar_tiles.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace snes {
namespace {

DspPort port;
uint8_t transparent_color;

// Three commands take lengths first and data in a second stage, for which these wait. A length of
// 0 skips the data, and then the command's next use counts as the second stage.
struct Lengths {
    uint8_t input;
    uint8_t output;
};
std::optional<Lengths> overlay_lengths, mirror_lengths, scale_lengths;

uint8_t pixel(uint32_t index)
{
    return port.parameters[index / 2] >> (index % 2 ? 0 : 4) & 0xF;
}

template <typename Formula> void put_pixels(uint32_t bytes, Formula pixel_at)
{
    port.clear_results();
    for (uint32_t i = 0; i < bytes; ++i)
        port.put_byte(pixel_at(2 * i) << 4 | pixel_at(2 * i + 1));
}

// Gives the lengths in the second stage. In the first, keeps them and asks for the data.
std::optional<Lengths> second_stage(std::optional<Lengths> &kept, Lengths lengths,
                                    uint32_t data_bytes)
{
    if (!kept) {
        kept = lengths;
        if (lengths.output == 0)
            return std::nullopt;
        if (data_bytes != 0) {
            port.expect(data_bytes);
            return std::nullopt;
        }
    }
    return std::exchange(kept, std::nullopt);
}

void convert_tile()
{
    std::fill_n(port.output.begin(), PLANAR_TILE_BYTES, 0);
    port.out_count = PLANAR_TILE_BYTES;
    for (uint32_t i = 0; i < 64; ++i)
        for (unsigned plane = 0; plane < 4; ++plane)
            if (pixel(i) >> plane & 1)
                port.output[i / 8 * PLANAR_ROW_BYTES + plane_offset(plane)] |= column_bit(i);
}

void set_transparent_color()
{
    transparent_color = port.parameters[0] & 0xF;
}

// Lays the second of two rows over the first.
void overlay()
{
    const uint8_t bytes = port.parameters[0];
    if (const auto lengths = second_stage(overlay_lengths, {bytes, bytes}, 2 * bytes))
        put_pixels(lengths->output, [&](uint32_t i) {
            const uint8_t top = pixel(2 * lengths->input + i);
            return top == transparent_color ? pixel(i) : top;
        });
}

void mirror()
{
    const uint8_t bytes = port.parameters[0];
    if (const auto lengths = second_stage(mirror_lengths, {bytes, bytes}, bytes))
        put_pixels(lengths->output, [&](uint32_t i) { return pixel(2 * lengths->input - 1 - i); });
}

// The input length counts pixels, the output length bytes.
void scale()
{
    const Lengths asked = {port.parameters[0], port.parameters[1]};
    if (const auto lengths = second_stage(scale_lengths, asked, (asked.input + 1) / 2))
        put_pixels(lengths->output,
                   [&](uint32_t i) { return pixel(i * lengths->input / lengths->output); });
}

void multiply()
{
    const uint32_t product =
        uint32_t{load_le16(&port.parameters[0])} * load_le16(&port.parameters[2]);
    port.clear_results();
    port.put_words(product, product >> 16);
}

void do_nothing() {}

struct Command {
    uint8_t code;
    uint8_t parameter_bytes;
    void (*run)();
};

constexpr Command COMMANDS[] = {
    {0x01, PLANAR_TILE_BYTES, convert_tile},
    {0x03, 1, set_transparent_color},
    {0x05, 1, overlay},
    {0x06, 1, mirror},
    {0x09, 4, multiply},
    {0x0D, 2, scale},
    {0x0F, 0, do_nothing},
};

Command command;

Command command_for(uint8_t code)
{
    const auto found = std::ranges::find(COMMANDS, code, &Command::code);
    if (found != std::end(COMMANDS))
        return *found;
    return {code, 0, do_nothing};
}

} // namespace

void DSP2SetByte(uint8_t byte, uint16_t address)
{
    if (!is_dsp_data_register(address))
        return;
    if (port.waiting_for_command) {
        command = command_for(byte);
        port.expect(command.parameter_bytes);
    } else {
        port.receive(byte);
    }
    if (port.in_index == port.in_count) {
        port.waiting_for_command = true;
        port.out_index = 0;
        command.run();
    }
}

uint8_t DSP2GetByte(uint16_t address)
{
    return is_dsp_data_register(address) ? port.take_result() : DSP_STATUS_READY;
}

void reset_dsp2()
{
    port.reset();
    overlay_lengths = mirror_lengths = scale_lengths = std::nullopt;
}

} // namespace snes
