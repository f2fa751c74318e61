// The DSP-4's byte protocol and its short commands.
#include "cores/snes/chips/dsp4.h"

#include "cores/snes/chips/dsp.h"

#include <optional>

namespace snes {
namespace dsp4 {

DspPort DSP4;

namespace {

Stage stage;
// Empty while the next command byte is the low one.
std::optional<uint8_t> command_low_byte;

// Both factors are signed, and the low word of the product goes out first.
void multiply()
{
    const int32_t product = parameter(0) * parameter(1);
    DSP4.put_words(product, product >> 16);
}

// The table has this wait for six parameter bytes, which it does not read.
void send_fixed_answer()
{
    DSP4.put_words(0xFF40, 0x00C0, 0xFF40, 0x00C0);
}

// Divides four words by 48 and packs the low four bits of each.
void pack_nibbles()
{
    int32_t packed = 0;
    // 341 / 16384 is slightly less than 1 / 48, so 48 gives 0 and 49 gives 1. The words 49, 97, 0,
    // 0 pack to 0x0021.
    for (unsigned i = 0; i < 4; ++i)
        packed |= (parameter(i) * 341 >> 14 & 0xF) << 4 * i;
    DSP4.put_words(packed);
}

struct Command {
    uint16_t code;
    uint8_t parameter_bytes;
    Stage first_stage;
};

constexpr Command COMMANDS[] = {
    {0x00, 4, multiply},         {0x01, 36, DSP4_Op01},      {0x03, 0, select_one_player},
    {0x05, 0, clear_high_table}, {0x06, 0, send_high_table}, {0x07, 22, DSP4_Op07},
    {0x08, 72, DSP4_Op08},       {0x09, 14, DSP4_Op09},      {0x0A, 6, send_fixed_answer},
    {0x0B, 6, add_fixed_sprite}, {0x0D, 34, DSP4_Op0D},      {0x0E, 0, select_several_players},
    {0x11, 8, pack_nibbles},
};

// An unknown code leaves the port waiting, so the next byte begins another command.
void receive_command_byte(uint8_t byte)
{
    if (!command_low_byte) {
        command_low_byte = byte;
        return;
    }
    DSP4.command = byte << 8 | *command_low_byte;
    command_low_byte.reset();
    DSP4.clear_results();
    const auto found = std::ranges::find(COMMANDS, DSP4.command, &Command::code);
    if (found != std::end(COMMANDS))
        continue_with(found->first_stage, found->parameter_bytes);
}

void write_data(uint8_t byte)
{
    if (DSP4.out_index < DSP4.out_count) { // a write stands in for reading a result
        ++DSP4.out_index;
        return;
    }
    if (DSP4.waiting_for_command)
        receive_command_byte(byte);
    else
        DSP4.receive(byte);

    if (!DSP4.waiting_for_command && DSP4.in_index == DSP4.in_count) {
        // The reset comes first because the stage may put results and call continue_with, which it
        // would undo. It leaves the parameter bytes in place for the stage to read.
        DSP4.reset();
        stage();
    }
}

} // namespace

// A stage must ask for more than it keeps, because write_data compares the counts only after a
// further byte has been stored.
void continue_with(Stage next, uint32_t count, uint32_t kept)
{
    stage = next;
    DSP4.expect(count, kept);
}

} // namespace dsp4

void DSP4SetByte(uint8_t byte, uint16_t address)
{
    if (is_dsp_data_register(address))
        dsp4::write_data(byte);
}

uint8_t DSP4GetByte(uint16_t address)
{
    return is_dsp_data_register(address) ? dsp4::DSP4.take_result() : DSP_STATUS_READY;
}

void reset_dsp4()
{
    dsp4::DSP4.reset();
    // Otherwise the first byte after a reset could be taken for a high byte.
    dsp4::command_low_byte.reset();
}

} // namespace snes
