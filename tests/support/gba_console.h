// A fixture that drives the GBA core through its entry points, as a frontend would. The processor
// is a stub that executes nothing, unless a test asks for the real one.
#pragma once

#include "api/ruzidaze.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/timing.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <functional>

namespace test {

using bytes = std::vector<uint8_t>;

class GbaConsole : public testing::Test {
protected:
    // What the core is told, and what it hands over.
    static inline std::string system_directory;
    static inline bool accepts_rgb565 = true;
    static inline bool probing_states; // the frontend's answer to whether a state is probed
    static inline unsigned refused_as_another_games; // states that the core said another took
    static inline unsigned buttons;                  // bit n: joypad id n
    static inline std::string log;
    static inline std::string shown; // the last message for the screen
    static inline std::vector<uint16_t> picture;
    static inline std::vector<int16_t> sound;

    // The stub processor calls this at the start of every slice.
    static inline std::function<void()> each_slice;

    GbaConsole()
    {
        // What an earlier test in this process set is forgotten.
        real_processor();
        system_directory.clear();
        accepts_rgb565 = true;
        probing_states = false;
        refused_as_another_games = 0;
        buttons = 0;
        log.clear();
        shown.clear();
        picture.clear();
        sound.clear();
        each_slice = nullptr;
        gba::processor = {[]() -> const char * { return nullptr; }, run_stub};
        bytes bios(gba::BIOS_SIZE);
        bios.back() = 1; // a blank one is refused
        write_file("gba_bios.bin", bios);
        zelto_set_environment(environment);
        zelto_init();
        zelto_set_input_poll([] {});
        zelto_set_input_state(
            [](unsigned, unsigned, unsigned, unsigned id) -> int16_t { return buttons >> id & 1; });
        zelto_set_video_refresh([](const void *data, unsigned, unsigned height, size_t pitch) {
            const auto *pixels = static_cast<const uint16_t *>(data);
            picture.assign(pixels, pixels + height * pitch / 2);
        });
        zelto_set_audio_sample_batch([](const int16_t *data, size_t frames) {
            sound.insert(sound.end(), data, data + 2 * frames);
            return frames;
        });
    }

    ~GbaConsole() override
    {
        zelto_unload_game();
        zelto_deinit();
    }

    void use_real_processor()
    {
        gba::processor = real_processor();
        system_directory = build_path("system");
    }

    // An image whose words all differ.
    static bytes make_image(size_t size = 0x8000)
    {
        bytes image(size);
        for (size_t place = 0; place < size; ++place)
            image[place] = static_cast<uint8_t>((place / 4 * 2654435761u) >> place % 4 * 8);
        image[3] = 0xEA;
        std::ranges::copy(std::string_view("TWELVE CHARSCODE01"), image.begin() + 0xA0);
        seal_header(image);
        return image;
    }

    // Gives a header the fixed byte and the checksum that every cartridge's has.
    static void seal_header(bytes &image)
    {
        image[0xB2] = 0x96;
        uint8_t sum = 0;
        for (size_t place = 0xA0; place < 0xBD; ++place)
            sum += image[place];
        image[0xBD] = static_cast<uint8_t>(-(sum + 0x19));
    }

    static bool load(const std::string &path)
    {
        const zelto_game_info game = {.path = path.c_str()};
        return zelto_load_game(&game);
    }

    static void start(const bytes &image = make_image(), const std::string &name = "game.gba")
    {
        ASSERT_TRUE(load(write_file(scratch_path(name), image))) << log;
    }

    // Settings for the images of make_image().
    static void configure(const std::string &settings)
    {
        write_file("game_config.txt",
                   "game_name = TWELVE CHARS\ngame_code = CODE\nvender_code = 01\n" + settings);
    }

    static void run(int frames)
    {
        while (frames-- > 0)
            zelto_run();
    }

    static bytes save_state()
    {
        bytes state(zelto_serialize_size(), 0xCC);
        EXPECT_TRUE(zelto_serialize(state.data(), state.size()));
        return state;
    }

    static bool load_state(const bytes &state)
    {
        return zelto_unserialize(state.data(), state.size());
    }

    static gba::cpu_alert write_io(uint32_t offset, uint16_t value)
    {
        return gba::write_io_register16(offset, value);
    }

    // `control` is without the enable bit.
    static gba::cpu_alert start_dma(uint32_t channel, uint32_t source, uint32_t destination,
                                    uint16_t units, uint16_t control = 0)
    {
        const uint32_t registers = gba::REG_DMA0SAD + channel * gba::DMA_STRIDE;
        gba::write_io_register32(registers, source);
        gba::write_io_register32(registers + 4, destination);
        const gba::cpu_alert alert =
            gba::write_io_register32(registers + 8, (control | 0x8000u) << 16 | units);
        // The processor would go on with its next instruction first, and here none runs.
        return alert == gba::CPU_ALERT_DMA ? gba::run_held_dma_start() : alert;
    }

private:
    static void run_stub(uint32_t)
    {
        for (;;) {
            if (each_slice)
                each_slice();
            gba::update_gba();
        }
    }

    static void record_log(zelto_log_level, const char *format, ...)
    {
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        log += text;
    }

    static bool environment(unsigned command, void *data)
    {
        if (command == ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT)
            return accepts_rgb565;
        if (command == ZELTO_ENVIRONMENT_IS_STATE_PROBE)
            return probing_states;
        if (command == ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME)
            ++refused_as_another_games;
        else if (command == ZELTO_ENVIRONMENT_GET_LOG_INTERFACE)
            static_cast<zelto_log_callback *>(data)->log = record_log;
        else if (command == ZELTO_ENVIRONMENT_SET_MESSAGE)
            shown = static_cast<const zelto_message *>(data)->msg;
        else if (command == ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY && !system_directory.empty())
            *static_cast<const char **>(data) = system_directory.c_str();
        else
            return false;
        return true;
    }

    // The core's own, taken before the first test puts the stub in its place.
    static gba::processor_driver real_processor()
    {
        static const gba::processor_driver real = gba::processor;
        return real;
    }
};

} // namespace test
