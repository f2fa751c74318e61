/*
 * Drives the linked core with callbacks that drop its picture and sound and report no input.
 * start_game keeps the state after two frames in `started`, and load_damaged_state edits a copy of
 * it, so a successful start_game must come first.
 */
#include "bare_frontend.h"

#include "api/ruzidaze.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

void start_core()
{
    // Every command but the pixel format is refused, so the core gets no directories, options or
    // log.
    zelto_set_environment(
        [](unsigned command, void *) { return command == ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT; });
    zelto_init();
    zelto_set_video_refresh([](const void *, unsigned, unsigned, size_t) {});
    // Claims all the frames, so a core that resends what was not taken has nothing left over.
    zelto_set_audio_sample_batch([](const int16_t *, size_t frames) { return frames; });
    zelto_set_input_poll([] {});
    zelto_set_input_state([](unsigned, unsigned, unsigned, unsigned) -> int16_t { return 0; });
}

} // namespace

bool load_game(const std::string &path)
{
    static bool started;
    if (!std::exchange(started, true))
        start_core();
    // `data` stays null and `size` 0, so the core has to read the content from the path.
    const zelto_game_info game = {.path = path.c_str()};
    return zelto_load_game(&game);
}

void play_two_frames()
{
    zelto_run();
    zelto_run();
}

namespace {

struct started_game {
    std::optional<uint32_t> key;
    bool loaded = false;
    std::vector<uint8_t> state; // after the first two frames
} started;

} // namespace

bool start_game(uint32_t key, const std::function<std::string()> &write_file)
{
    // An empty key equals no number, so the first call loads. A failed load is remembered as well.
    if (started.key == key)
        return started.loaded;
    started.key = key;
    started.loaded = load_game(write_file());
    if (started.loaded) {
        play_two_frames();
        started.state.resize(zelto_serialize_size());
        zelto_serialize(started.state.data(), started.state.size());
    }
    return started.loaded;
}

void load_damaged_state(fuzz_input edits)
{
    constexpr uint32_t LONGEST_EDIT = 16;
    static std::vector<uint8_t> state;
    state = started.state;
    while (!edits.empty()) {
        // Bytes 05 00 00 01 AA BB put AA at offset 5 and BB at 6, as the length is 1 % 16 + 1 = 2.
        // Offsets wrap at the state's size, which must not be 0, and an edit cut short writes
        // zeros.
        uint32_t offset = take(edits, 3);
        for (uint32_t length = take(edits, 1) % LONGEST_EDIT + 1; length > 0; --length)
            state[offset++ % state.size()] = take(edits, 1);
    }
    zelto_unserialize(state.data(), state.size());
}
