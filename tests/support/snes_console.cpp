/*
 * Plays the frontend's part for the core: it registers callbacks, answers the core's questions
 * from the fixture's members, and records the pictures, sound and messages it is handed. Tests set
 * the answers, load an image through a file in the scratch folder, run frames and then look at the
 * records or at the machine's bus. Because the callbacks find the fixture through one shared
 * pointer, only one fixture can be in use at a time.
 */
#include "support/snes_console.h"

#include <algorithm>
#include <bit>

#include "api/ruzidaze.h"
#include "cores/snes/chips/sa1.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/main_loop.h"
#include "support/test_files.h"

namespace test {
namespace {

// The core takes plain function pointers, so the lambdas cannot capture `this`. It must be set
// before start(), as the core may call back as soon as it has the environment.
SnesConsole *console;

} // namespace

Bytes SnesImage::bytes() const
{
    Bytes image(size);
    // The offset is stored low byte first: the block at 0x12000 begins with 00 20 01.
    for (uint32_t offset = 0; offset < size; offset += snes::BLOCK_SIZE) {
        for (int i = 0; i < 3; ++i)
            image[offset + i] = offset >> 8 * i;
    }
    // Turns an address in bank 0 into an image offset. With the default header, $FFC0 lands at
    // 0x7FC0 and $8100 at 0x0100.
    const auto put = [&](uint32_t address, const auto &values) {
        std::ranges::copy(values, &image.at(header + address - 0xFFB0));
    };
    // The code is the power of two in KiB, rounded up: 0x80000 bytes give a bit width of 19 and so
    // 9, for 512 KiB, and 0x60000 bytes give 9 too.
    const uint8_t size_code = rom_size.value_or(std::bit_width(size - 1) - 10);
    put(0x8100, Bytes{0x80, 0xFE}); // bra *
    put(0xFFB0, "KV" + game_code);
    // The title must have at most 21 characters, or the unsigned count of spaces wraps round.
    put(0xFFC0, title + std::string(21 - title.size(), ' '));
    put(0xFFD5, Bytes{map_mode, chip_type, size_code, ram_size, region, 0x33, 0, 0xFF, 0xFF, 0, 0});
    // The reset vector, low byte first: it points to the endless branch at $8100.
    put(0xFFFC, Bytes{0x00, 0x81});
    return image;
}

void SnesConsole::SetUp()
{
    console = this;
    start();
}

void SnesConsole::TearDown()
{
    zelto_deinit();
}

void SnesConsole::start()
{
    zelto_set_environment(
        [](unsigned command, void *data) { return console->environment(command, data); });
    zelto_init();
    zelto_set_video_refresh([](const void *pixels, unsigned w, unsigned h, size_t line_bytes) {
        console->take_picture(pixels, w, h, line_bytes);
    });
    zelto_set_audio_sample_batch([](const int16_t *samples, size_t frames) {
        console->audio_batches.push_back(frames);
        // A frame is one left and one right sample, hence twice as many values as frames.
        // Returning the full count tells the core that all were taken.
        console->sound.insert(console->sound.end(), samples, samples + 2 * frames);
        return frames;
    });
    zelto_set_input_poll([] {});
    zelto_set_input_state([](unsigned port, unsigned, unsigned, unsigned id) -> int16_t {
        return (console->pads.at(port) >> id) & 1;
    });
}

void SnesConsole::restart()
{
    zelto_deinit();
    start();
}

bool SnesConsole::environment(unsigned command, void *data)
{
    switch (command) {
    case ZELTO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char **>(data) = save_directory ? save_directory->c_str() : nullptr;
        return true;
    case ZELTO_ENVIRONMENT_GET_VARIABLE: {
        auto &variable = *static_cast<zelto_variable *>(data);
        // Looking first keeps operator[] from adding an empty option for a key the test never set.
        // The pointer handed out holds only until that option is changed.
        variable.value = options.contains(variable.key) ? options[variable.key].c_str() : nullptr;
        return true;
    }
    case ZELTO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        // Reports a change each time the core asks, so a test may alter `options` between frames.
        return *static_cast<bool *>(data) = true;
    case ZELTO_ENVIRONMENT_IS_STATE_PROBE:
        return probing_states;
    case ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME:
        ++refused_as_another_games;
        return true;
    case ZELTO_ENVIRONMENT_SET_MESSAGE:
        notices.push_back(static_cast<const zelto_message *>(data)->msg);
        return true;
    default:
        return false;
    }
}

void SnesConsole::take_picture(const void *pixels, unsigned new_width, unsigned new_height,
                               size_t new_pitch)
{
    width = new_width;
    height = new_height;
    pitch = new_pitch;
    // The pitch counts bytes and a pixel has two, hence the halving. The rows are stored without
    // gaps: at a width of 256 and a pitch of 1024, row 1 is read from pixel 512 and kept at 256,
    // which is where pixel() looks.
    picture.resize(width * height);
    for (unsigned y = 0; y < height; ++y)
        std::copy_n(static_cast<const uint16_t *>(pixels) + y * pitch / 2, width,
                    &picture[y * width]);
}

bool SnesConsole::load_file(const std::string &path)
{
    const zelto_game_info game{.path = path.c_str()};
    return zelto_load_game(&game);
}

void SnesConsole::load_cartridge(const std::string &name)
{
    load_bytes(read_bytes(build_path("cartridges/" + name + ".sfc")));
}

void SnesConsole::load_bytes(const Bytes &image)
{
    ASSERT_TRUE(load_file(write_file(scratch_path("game.sfc"), image)));
}

void SnesConsole::run(int frames)
{
    while (frames-- > 0)
        zelto_run();
}

void SnesConsole::finish_transfers()
{
    // With no transfer under way there is no bus to hand back, so the last step must be skipped as
    // well.
    if (!(snes::CPU.Flags & snes::DMA_RUNNING_FLAG))
        return;
    while (snes::CPU.Flags & snes::DMA_RUNNING_FLAG) {
        if (snes::CPU.Cycles >= snes::CPU.NextEventCycle)
            snes::MvxDoHBlankProcessing();
        snes::continue_dma();
    }
    snes::give_bus_back_after_dma(snes::bus_cycles_after_instruction());
}

Bytes SnesConsole::save_state()
{
    // Bytes that the core leaves unwritten stay 0xCD instead of passing for zeros that it stored.
    Bytes state(zelto_serialize_size(), 0xCD);
    EXPECT_TRUE(zelto_serialize(state.data(), state.size()));
    return state;
}

void SnesConsole::load_state(const Bytes &state)
{
    EXPECT_TRUE(zelto_unserialize(state.data(), state.size()));
}

uint8_t SnesConsole::read(uint32_t address)
{
    return snes::MvxGetByte(address);
}

uint16_t SnesConsole::read_word(uint32_t address)
{
    return snes::MvxGetWord(address);
}

void SnesConsole::write(uint32_t address, std::initializer_list<uint8_t> bytes)
{
    for (const uint8_t byte : bytes)
        snes::MvxSetByte(byte, address);
}

void SnesConsole::open_sa1_memories()
{
    // The first two registers are written over the console's bus, the other two through the SA-1's
    // own register writes.
    write(0x2226, 0x80);
    write(0x2229, 0xFF);
    snes::sa1_write_register(0x80, 0x2227);
    snes::sa1_write_register(0xFF, 0x222A);
}

void SnesConsole::fill(uint32_t address, const Bytes &bytes)
{
    for (const uint8_t byte : bytes)
        snes::MvxSetByte(byte, address++);
}

uint32_t SnesConsole::stamp_at(uint32_t address)
{
    // Puts the three bytes together again: 00 20 01 gives 0x2000 | 0x01 << 16, or 0x12000. The
    // address must be where a block begins.
    return read_word(address) | read(address + 2) << 16;
}

} // namespace test
