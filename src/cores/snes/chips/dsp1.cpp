// The DSP-1's byte protocol: a command byte, its parameter words, then its result words.
#include "cores/snes/chips/dsp.h"
#include "cores/snes/chips/dsp1_commands.h"
#include "cores/snes/chips/dsp1_maths.h"
#include "cores/snes/chips/dsp_port.h"

namespace snes {
namespace {

constexpr uint32_t DUMP_BYTES = 2 * DSP1_ROM_WORDS;

DspPort DSP1;
int16_t raster_line;              // the next one to be handed out
uint32_t dump_index = DUMP_BYTES; // the next byte of the data ROM to be handed out

bool is_data_register(uint16_t address)
{
    return (address & 0xF000) == 0x6000 || (address & 0x7FFF) < 0x4000;
}

void run_command(const Dsp1Parameters &parameters)
{
    const Dsp1Command &command = dsp1_command(DSP1.command);
    const Dsp1Results results = command.run(parameters);

    // A command without results leaves as many bytes pending as there were, from the first on.
    const uint32_t pending = DSP1.out_count ? DSP1.out_count - DSP1.out_index : 0;
    DSP1.clear_results();
    for (unsigned i = 0; i < command.result_words; ++i)
        DSP1.put_words(results[i]);
    if (command.result_words == 0)
        DSP1.out_count = pending;
}

void execute()
{
    DSP1.waiting_for_command = true;
    if (dsp1_is_rom_dump(DSP1.command)) {
        DSP1.clear_results();
        dump_index = 0;
        return;
    }
    Dsp1Parameters parameters;
    for (unsigned i = 0; i < parameters.size(); ++i)
        parameters[i] = DSP1.parameter_word(i);
    if (dsp1_is_raster(DSP1.command))
        raster_line = word(parameters[0] + 1);
    run_command(parameters);
}

void begin_command(uint8_t code)
{
    DSP1.command = code;
    dump_index = DUMP_BYTES;
    if (code < DSP1_COMMAND_COUNT)
        DSP1.expect(2 * dsp1_command(code).parameter_words);
}

} // namespace

void DSP1SetByte(uint8_t byte, uint16_t address)
{
    if (!is_data_register(address))
        return;
    // Raster lines never run out, so a game ends them by writing over the pending one.
    if (dsp1_is_raster(DSP1.command) && DSP1.out_count != 0)
        DSP1.take_result();
    else if (DSP1.waiting_for_command)
        begin_command(byte);
    else if (DSP1.receive(byte))
        execute();
}

uint8_t DSP1GetByte(uint16_t address)
{
    if (!is_data_register(address))
        return DSP_STATUS_READY;
    if (dump_index < DUMP_BYTES) {
        const uint32_t index = dump_index++;
        return DSP1ROM[index / 2] >> 8 * (index % 2);
    }
    if (DSP1.out_count == 0)
        return DSP_NO_RESULT;

    DSP1.waiting_for_command = true;
    const uint8_t byte = DSP1.take_result();
    if (DSP1.out_count == 0 && dsp1_is_raster(DSP1.command))
        run_command({raster_line++});
    return byte;
}

void MvxResetDSP1()
{
    DSP1.reset();
    dump_index = DUMP_BYTES;
    reset_dsp2();
    reset_dsp4();
}

} // namespace snes
