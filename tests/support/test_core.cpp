/*
 * Implements the core's entry points over one small record, from which each frame's picture and
 * sound are computed. Loading hashes the content into the record and resets the rest; each run
 * then reads the pads, draws, plays and counts the frame. Equal content and equal input therefore
 * give equal output, and restoring the record continues picture and tone from that point. Tests
 * steer it through `behaviour` and follow it through `calls` and `states_loaded`.
 */
#include "support/test_core.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>

using namespace test_core;

namespace {

constexpr const char *TOP_ROW_OPTION = "test_core_top_row";
// 48000 / 60 gives 800, with no remainder to carry from frame to frame.
constexpr unsigned SAMPLES_PER_FRAME = SAMPLE_RATE / FRAME_RATE;
constexpr unsigned JOYPAD_BUTTONS = 16;
constexpr uint32_t HASH_SEED = 2166136261;

zelto_environment_t environment;
zelto_video_refresh_t video_refresh;
zelto_audio_sample_batch_t audio_batch;
zelto_input_poll_t input_poll;
zelto_input_state_t input_state;

machine state;
// Kept apart from `state`, so a reset leaves it alone, and so does loading a state unless
// states_clear_save_memory is set.
std::array<uint8_t, SAVE_SIZE> save_memory;

// The multiplication makes the order of the values count. Its factor is odd, so for one hash two
// different values never give the same result.
uint32_t mix(uint32_t hash, uint32_t value)
{
    return (hash ^ value) * 16777619;
}

void read_input()
{
    input_poll();
    for (unsigned port = 0; port < PLAYERS; ++port) {
        state.buttons[port] = 0;
        for (unsigned id = 0; id < JOYPAD_BUTTONS; ++id)
            if (input_state(port, ZELTO_DEVICE_JOYPAD, 0, id))
                state.buttons[port] |= 1 << id;
        // Mixed in for each port in each frame, even with no button held, so the hash depends on
        // when a button was pressed and not just on which.
        state.input_hash = mix(state.input_hash, state.buttons[port]);
    }
    // One count per frame, however many buttons are held. The byte wraps to 0 after 255.
    if (state.buttons[0])
        ++save_memory[0];
}

uint16_t top_row_colour()
{
    zelto_variable option = {.key = TOP_ROW_OPTION};
    environment(ZELTO_ENVIRONMENT_GET_VARIABLE, &option);
    // The value stays null when the frontend gives no answer, and red then applies, as it does for
    // an unknown choice.
    const std::string_view choice = option.value ? option.value : "red";
    return choice == "green" ? 0x07E0 : choice == "blue" ? 0x001F : 0xF800;
}

void draw()
{
    static std::array<uint16_t, WIDTH * HEIGHT> pixels;
    const uint32_t seed = mix(state.content_hash, state.input_hash);
    for (unsigned y = 0; y < HEIGHT; ++y)
        for (unsigned x = 0; x < WIDTH; ++x)
            pixels[y * WIDTH + x] = mix(mix(seed, x / 8), y / 8 * 0x9E3779B9) >> 16;
    // Has to come after the blocks, which cover the first row too.
    std::fill_n(pixels.begin(), WIDTH, top_row_colour());
    video_refresh(pixels.data(), WIDTH, HEIGHT, WIDTH * sizeof pixels[0]);
}

int16_t tone(unsigned hertz, uint32_t sample)
{
    // Taking the time within one second keeps the sine's argument small. It leaves no jump, since
    // a whole number of hertz completes whole periods in a second.
    const double seconds = double(sample % SAMPLE_RATE) / SAMPLE_RATE;
    return int16_t(16384 * std::sin(2 * std::numbers::pi * hertz * seconds));
}

void play()
{
    std::array<int16_t, SAMPLES_PER_FRAME * 2> samples;
    for (unsigned i = 0; i < SAMPLES_PER_FRAME; ++i) {
        // The position follows from the frame count, so the tone runs on across calls: frame 1
        // starts at sample 800, where frame 0 stopped.
        samples[2 * i] = tone(1000, state.frame * SAMPLES_PER_FRAME + i);
        samples[2 * i + 1] = tone(500, state.frame * SAMPLES_PER_FRAME + i);
    }
    audio_batch(samples.data(), SAMPLES_PER_FRAME);
}

bool opens_by_path()
{
    return behaviour.by_path || std::getenv("TEST_CORE_BY_PATH");
}

std::optional<std::string> read_content(const zelto_game_info &game)
{
    // This must agree with need_fullpath in the system info, which tells the frontend whether to
    // hand over data or just a path.
    if (!opens_by_path())
        return std::string(std::string_view(static_cast<const char *>(game.data), game.size));
    std::ifstream file(game.path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool load(std::span<const zelto_game_info> games)
{
    // One hash runs over all the files in turn, so their order matters. With no file at all it
    // stays at the seed, which differs from the 0 that marks no game.
    state.content_hash = HASH_SEED;
    for (const zelto_game_info &game : games) {
        calls.push_back(std::string("load_game ") + (game.path ? game.path : ""));
        const std::optional<std::string> content = read_content(game);
        if (!content || content->starts_with("BAD"))
            return false;
        for (const uint8_t byte : *content)
            state.content_hash = mix(state.content_hash, byte);
    }
    // Follows the hashing because a reset keeps the content hash while it clears the frame count
    // and the buttons.
    zelto_reset();

    zelto_pixel_format format = ZELTO_PIXEL_FORMAT_RGB565;
    // A frontend that refuses the pixel format makes the load fail.
    return environment(ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
}

} // namespace

void zelto_init()
{
    calls.emplace_back("init");
    // `calls` and `states_loaded` are not cleared here, so they run on across restarts within a
    // process.
    state = {};
    save_memory = {};
}

void zelto_deinit()
{
    calls.emplace_back("deinit");
}

unsigned zelto_api_version()
{
    return behaviour.api_version;
}

void zelto_get_system_info(zelto_system_info *info)
{
    const char *extensions = std::getenv("TEST_CORE_EXTENSIONS");
    *info = {.library_name = "Test Core",
             .library_version = "1",
             .valid_extensions = extensions ? extensions : "tst|bin",
             .need_fullpath = opens_by_path()};
}

void zelto_get_system_av_info(zelto_system_av_info *info)
{
    *info = {{WIDTH, HEIGHT, WIDTH, HEIGHT, float(WIDTH) / HEIGHT}, {FRAME_RATE, SAMPLE_RATE}};
}

void zelto_set_environment(zelto_environment_t callback)
{
    // Static, so that the list outlives this call.
    static zelto_variable options[] = {{TOP_ROW_OPTION, "Top row; red|green|blue"}, {}};
    environment = callback;
    environment(ZELTO_ENVIRONMENT_SET_VARIABLES, options);
    if (behaviour.announce)
        behaviour.announce(environment);
}

void zelto_set_video_refresh(zelto_video_refresh_t callback)
{
    video_refresh = callback;
}

void zelto_set_audio_sample(zelto_audio_sample_t) {}

void zelto_set_audio_sample_batch(zelto_audio_sample_batch_t callback)
{
    audio_batch = callback;
}

void zelto_set_input_poll(zelto_input_poll_t callback)
{
    input_poll = callback;
}

void zelto_set_input_state(zelto_input_state_t callback)
{
    input_state = callback;
}

void zelto_set_controller_port_device(unsigned port, unsigned device)
{
    calls.push_back("device " + std::to_string(port) + " " + std::to_string(device));
}

void zelto_reset()
{
    state = {.content_hash = state.content_hash, .input_hash = HASH_SEED};
}

void zelto_run()
{
    read_input();
    draw();
    play();
    // Counted last, so the first frame plays from sample 0 and a state saved between runs holds
    // the number of finished frames.
    ++state.frame;
}

size_t zelto_serialize_size()
{
    return sizeof state;
}

bool zelto_serialize(void *data, size_t size)
{
    // A larger buffer will do, and only the record's 16 bytes are written. Loading is stricter and
    // wants the exact size.
    if (size < sizeof state || behaviour.refuses_to_serialize)
        return false;
    std::memcpy(data, &state, sizeof state);
    return true;
}

bool zelto_unserialize(const void *data, size_t size)
{
    if (size != sizeof state || behaviour.refuses_to_unserialize)
        return false;
    if (behaviour.answers_probes) {
        // The content's hash marks the game, and 0 no game, as in a state from before marks.
        machine stored;
        std::memcpy(&stored, data, sizeof stored);
        const bool of_another_game =
            stored.content_hash != 0 && stored.content_hash != state.content_hash;
        // The frontend is told before the probe is answered, so it learns the reason for a refusal
        // during a probe as well.
        if (of_another_game)
            environment(ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME, nullptr);
        // A probe returns before the machine is touched or the load counted. A state marked 0
        // fails the probe, as 0 differs from the game's hash, yet it is loaded outside one.
        if (environment(ZELTO_ENVIRONMENT_IS_STATE_PROBE, nullptr))
            return stored.content_hash == state.content_hash;
        if (of_another_game)
            return false;
    }
    ++states_loaded;
    std::memcpy(&state, data, sizeof state);
    if (behaviour.states_clear_save_memory)
        save_memory = {};
    return true;
}

void zelto_cheat_reset()
{
    calls.emplace_back("cheat_reset");
}

void zelto_cheat_set(unsigned index, bool, const char *code)
{
    calls.push_back("cheat " + std::to_string(index) + " " + code);
}

bool zelto_load_game(const zelto_game_info *game)
{
    // A null game becomes an empty list, so the core starts without content.
    return load({game, game ? 1u : 0u});
}

bool zelto_load_game_special(unsigned, const zelto_game_info *games, size_t count)
{
    return load({games, count});
}

void zelto_unload_game()
{
    calls.emplace_back("unload_game");
}

unsigned zelto_get_region()
{
    return ZELTO_REGION_NTSC;
}

void *zelto_get_memory_data(unsigned id)
{
    // Must match the test in zelto_get_memory_size, so that a null pointer never comes with a size
    // above 0.
    if (!behaviour.exposes_memory)
        return nullptr;
    if (id == ZELTO_MEMORY_SAVE_RAM)
        return save_memory.data();
    // The live record, not a copy: what the frontend writes there changes the running machine.
    return id == ZELTO_MEMORY_SYSTEM_RAM ? &state : nullptr;
}

size_t zelto_get_memory_size(unsigned id)
{
    if (!behaviour.exposes_memory)
        return 0;
    if (id == ZELTO_MEMORY_SAVE_RAM)
        return save_memory.size();
    return id == ZELTO_MEMORY_SYSTEM_RAM ? sizeof state : 0;
}
