/*
 * Implements a core that needs no content: each run polls the input and hands the same still
 * picture to the frontend. The picture is filled in by zelto_init and released by zelto_deinit, so
 * run belongs between the two, and after both callbacks have been set.
 */
#include "cores/builtin/dummy_core.h"

#include <vector>

namespace {

constexpr unsigned WIDTH = 320;
constexpr unsigned HEIGHT = 240;
// Green takes bits 5 to 10, so 0x0080 is a green of 4 out of 63, with no red or blue.
constexpr uint16_t DARK_GREEN = 0x0080; // RGB565

std::vector<uint16_t> frame;
zelto_video_refresh_t video_refresh;
zelto_input_poll_t input_poll;

void get_system_info(zelto_system_info *info)
{
    *info = {};
    info->library_name = info->library_version = info->valid_extensions = "";
}

void get_system_av_info(zelto_system_av_info *info)
{
    info->geometry = {WIDTH, HEIGHT, WIDTH, HEIGHT, 4.0f / 3.0f};
    info->timing = {.fps = 60.0, .sample_rate = 30000.0};
}

void set_environment(zelto_environment_t environment)
{
    // `frame` holds 16-bit words, so the frontend has to be told to read them as RGB565.
    zelto_pixel_format format = ZELTO_PIXEL_FORMAT_RGB565;
    environment(ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
}

void run()
{
    input_poll();
    // The last argument is the length of a row in bytes: 320 pixels of 2 bytes make 640, with no
    // padding.
    video_refresh(frame.data(), WIDTH, HEIGHT, WIDTH * sizeof(uint16_t));
}

} // namespace

// On deinit a new vector is moved in, since clear() would keep the 153600 bytes allocated.
const zelto_core_t ruzidaze_dummy_core = {
    .zelto_init = [] { frame.assign(WIDTH * HEIGHT, DARK_GREEN); },
    .zelto_deinit = [] { frame = std::vector<uint16_t>(); },
    .zelto_api_version = []() -> unsigned { return ZELTO_API_VERSION; },
    .zelto_get_system_info = get_system_info,
    .zelto_get_system_av_info = get_system_av_info,
    .zelto_set_environment = set_environment,
    .zelto_set_video_refresh = [](zelto_video_refresh_t callback) { video_refresh = callback; },
    .zelto_set_audio_sample = [](zelto_audio_sample_t) {},
    .zelto_set_audio_sample_batch = [](zelto_audio_sample_batch_t) {},
    .zelto_set_input_poll = [](zelto_input_poll_t callback) { input_poll = callback; },
    .zelto_set_input_state = [](zelto_input_state_t) {},
    .zelto_set_controller_port_device = [](unsigned, unsigned) {},
    .zelto_reset = [] {},
    .zelto_run = run,
    .zelto_serialize_size = []() -> size_t { return 0; },
    .zelto_serialize = [](void *, size_t) { return false; },
    .zelto_unserialize = [](const void *, size_t) { return false; },
    .zelto_cheat_reset = [] {},
    .zelto_cheat_set = [](unsigned, bool, const char *) {},
    .zelto_load_game = [](const zelto_game_info *) { return false; },
    .zelto_load_game_special = [](unsigned, const zelto_game_info *, size_t) { return false; },
    .zelto_unload_game = [] {},
    .zelto_get_region = []() -> unsigned { return ZELTO_REGION_NTSC; },
    .zelto_get_memory_data = [](unsigned) -> void * { return nullptr; },
    .zelto_get_memory_size = [](unsigned) -> size_t { return 0; },
};
