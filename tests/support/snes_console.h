// A frontend for tests of the SNES core, and cartridge images made in memory.
#pragma once

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// An image in which every block of 4 KiB begins with its own offset, in three bytes. Its program,
// at $00:8100, spins.
struct SnesImage {
    uint32_t size = 0x80000;
    uint32_t header = 0x7FB0; // the offset of what the console sees at $FFB0
    std::string title = "TEST";
    std::string game_code = "TEST";
    uint8_t map_mode = 0x20;
    uint8_t chip_type = 0x02;
    uint8_t ram_size = 3;
    uint8_t region = 1;
    std::optional<uint8_t> rom_size; // by default, the next power of two

    Bytes bytes() const;
};

// Starts the core for each test and drives it through its entry points. The machine's records and
// its bus are there to be looked at as well.
class SnesConsole : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shuts the core down and starts it again, with no game.
    void restart();

    // A file; a built cartridge, copied to "game.sfc" in the scratch folder; an image, likewise.
    bool load_file(const std::string &path);
    void load_cartridge(const std::string &name);
    void load_bytes(const Bytes &image);
    void load(const SnesImage &image = {}) { load_bytes(image.bytes()); }

    void run(int frames = 1);
    Bytes save_state();
    void load_state(const Bytes &state);

    uint16_t pixel(unsigned x, unsigned y) const { return picture.at(y * width + x); }

    // The console's bus. `write` sends all its bytes to one address, `fill` to successive ones.
    static uint8_t read(uint32_t address);
    static uint16_t read_word(uint32_t address);
    static void write(uint32_t address, std::initializer_list<uint8_t> bytes);
    static void write(uint32_t address, uint8_t byte) { write(address, {byte}); }
    static void fill(uint32_t address, const Bytes &bytes);

    // After power-on an SA-1 lets neither processor write I-RAM or BW-RAM; this opens both to both.
    static void open_sa1_memories();

    // Lets the scanline events come, as the main loop does, until the DMA transfers are over and
    // the processor has the bus back.
    static void finish_transfers();

    // The image offset of a SnesImage block that the bus shows at this address.
    static uint32_t stamp_at(uint32_t address);

    // What the frontend answers
    std::optional<std::string> save_directory;
    std::map<std::string, std::string> options;
    std::array<uint16_t, 5> pads{}; // bit n is joypad id n

    // What it has been handed
    std::vector<uint16_t> picture;
    unsigned width = 0;
    unsigned height = 0;
    size_t pitch = 0;
    std::vector<size_t> audio_batches;
    std::vector<int16_t> sound; // left and right in turn
    std::vector<std::string> notices;
    bool probing_states = false;           // the frontend's answer to whether a state is probed
    unsigned refused_as_another_games = 0; // states that the core said another game took

private:
    void start();
    bool environment(unsigned command, void *data);
    void take_picture(const void *pixels, unsigned new_width, unsigned new_height,
                      size_t new_pitch);
};

} // namespace test
