/*
 * Decodes one picture at a time and hands it to the frontend in every run, along with its size
 * whenever that may have changed. Loading a file decodes it and lists its directory; after that
 * each run turns new button presses or the slideshow's clock into an index, decodes that file and
 * swaps it in. What belongs to the opened content lives in `viewer` and is cleared on unload,
 * while the callbacks in `frontend` outlast it. The environment callback has to be set before
 * init, and the others before the first run.
 */
#include "cores/builtin/image_viewer.h"

#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include <stb_image.h>

namespace {

constexpr const char *EXTENSIONS = "jpg|jpeg|png|bmp|tga";
constexpr zelto_system_timing TIMING = {.fps = 60.0, .sample_rate = 44100.0};
constexpr int PIXEL_BYTES = 4;
constexpr unsigned JOYPAD_BUTTONS = 16;
// Two seconds at 60 frames per second.
constexpr unsigned SLIDE_FRAMES = 120;
constexpr int JUMP = 5;

// The decoder's memory has to go back through its own function, not through delete.
struct pixels_deleter {
    void operator()(stbi_uc *pixels) const { stbi_image_free(pixels); }
};

struct picture {
    std::unique_ptr<stbi_uc, pixels_deleter> pixels; // XRGB8888
    unsigned width = 0;
    unsigned height = 0;
};

struct {
    zelto_environment_t environment;
    zelto_video_refresh_t video_refresh;
    zelto_input_poll_t input_poll;
    zelto_input_state_t input_state;
    zelto_log_printf_t log;
} frontend;

struct viewer_state {
    picture shown;
    bool size_announced = false;
    string_list files; // the pictures of the directory, sorted
    // An index into `files`; it stays 0 while the list is empty.
    int index = 0;
    bool slideshow = false;
    unsigned frame = 0;
    unsigned held_buttons = 0;
} viewer;

// The start of a BMP file: its signature, then after 12 bytes the size of the information header
// that follows, and in it the width and the height. A negative height stands for rows from the top.
constexpr size_t BMP_HEADER_SIZE = 26;
constexpr size_t BMP_INFO_SIZE_AT = 14;
// The information header starts at 14 with its own 4-byte size, which puts the width at 18 and the
// height at 22.
constexpr size_t BMP_WIDTH_AT = 18;
constexpr size_t BMP_HEIGHT_AT = 22;
constexpr uint32_t BMP_SMALL_INFO_SIZE = 12; // of the oldest header, with 16-bit sizes

// The decoder cannot take a size with no positive counterpart. Leaves the file at its start.
bool has_usable_size(FILE *file, const std::string &path)
{
    std::array<uint8_t, BMP_HEADER_SIZE> header;
    // A file shorter than the header fails the first test, so the bytes that were never filled are
    // not looked at, here or below.
    const bool is_bmp = std::fread(header.data(), 1, header.size(), file) == header.size() &&
                        header[0] == 'B' && header[1] == 'M' &&
                        load_le32(&header[BMP_INFO_SIZE_AT]) != BMP_SMALL_INFO_SIZE;
    std::rewind(file);
    // The bytes 00 00 00 80 load as 0x80000000, which is INT32_MIN; negating it would overflow an
    // int. Other negative values pass.
    const auto usable = [&](size_t at) { return int32_t(load_le32(&header[at])) != INT32_MIN; };
    if (!is_bmp || (usable(BMP_WIDTH_AT) && usable(BMP_HEIGHT_AT)))
        return true;
    if (frontend.log)
        frontend.log(ZELTO_LOG_ERROR, "%s: the picture's width or height is out of range.\n",
                     path.c_str());
    return false;
}

std::optional<picture> decode(const std::string &path)
{
    const unique_stream file(std::fopen(path.c_str(), "rbe"));
    if (!file || !has_usable_size(file.get(), path))
        return std::nullopt;
    int width = 0, height = 0;
    // Asking for four channels gives 4 bytes per pixel whatever the file holds, which the loop
    // below and the row length in viewer_run rely on.
    stbi_uc *pixels = stbi_load_from_file(file.get(), &width, &height, nullptr, PIXEL_BYTES);
    // The picture owns the pixels from here on, so the early return for an empty size frees them
    // too.
    picture decoded = {{pixels, {}}, unsigned(width), unsigned(height)};
    if (!pixels || width == 0 || height == 0)
        return std::nullopt;

    // The decoder puts red first; a little-endian XRGB word has blue there.
    const stbi_uc *end = pixels + size_t(width) * height * PIXEL_BYTES;
    for (stbi_uc *pixel = pixels; pixel != end; pixel += PIXEL_BYTES)
        std::swap(pixel[0], pixel[2]);
    return decoded;
}

zelto_game_geometry geometry()
{
    const picture &shown = viewer.shown;
    return {shown.width, shown.height, shown.width, shown.height, 0.0f};
}

void list_directory_of(std::string_view path)
{
    // A directory that cannot be listed gives an empty list: the opened picture is still shown,
    // but there is nowhere to move to.
    viewer.files =
        dir_list_new(fill_pathname_basedir(path), EXTENSIONS, false, false).value_or(string_list{});
    dir_list_sort(viewer.files, false);

    const auto name_of = [](const string_list_elem &file) { return path_basename(file.data); };
    // Only the file names are compared, so it does not matter if the listing spells the directory
    // differently from `path`. If the name is not found, paging starts from index 0.
    const auto opened = std::ranges::find(viewer.files, path_basename(path), name_of);
    viewer.index = opened != viewer.files.end() ? opened - viewer.files.begin() : 0;
}

unsigned read_new_presses()
{
    frontend.input_poll();
    unsigned held = 0;
    for (unsigned id = 0; id < JOYPAD_BUTTONS; id++)
        held |= unsigned(frontend.input_state(0, ZELTO_DEVICE_JOYPAD, 0, id) != 0) << id;
    // Keeps the buttons that are down now and were not in the last run, and stores the new state
    // for the next one. With 0b0001 held before and 0b0011 now, the result is 0b0010, so holding a
    // button moves only once.
    return held & ~std::exchange(viewer.held_buttons, held);
}

constexpr bool has(unsigned buttons, unsigned id)
{
    return buttons >> id & 1;
}

// The index to move to, if any. A step wins over a jump, and a whole jump over one cut short.
std::optional<int> choose_move(unsigned pressed)
{
    // Below, `last` would be -1 for an empty list.
    if (viewer.files.empty())
        return std::nullopt;
    const int index = viewer.index;
    const int last = viewer.files.size() - 1;
    // The frame counter also runs while the slideshow is off, so the first change comes 1 to 120
    // runs after it is switched on. On the last picture the show stays there, as a step needs
    // `index < last`.
    const bool slide_due = viewer.slideshow && viewer.frame % SLIDE_FRAMES == 0;
    const bool up = has(pressed, ZELTO_DEVICE_ID_JOYPAD_UP);
    const bool down = has(pressed, ZELTO_DEVICE_ID_JOYPAD_DOWN);

    if (has(pressed, ZELTO_DEVICE_ID_JOYPAD_LEFT) && index > 0)
        return index - 1;
    if ((has(pressed, ZELTO_DEVICE_ID_JOYPAD_RIGHT) || slide_due) && index < last)
        return index + 1;
    if (down && index > JUMP)
        return index - JUMP;
    if (up && index + JUMP < last)
        return index + JUMP;
    // What is left are jumps that reach or pass an end: with `last` at 9, Up from 4 or later lands
    // on 9, and Down from 5 or earlier lands on 0. With both pressed at index 2 of a long list, Up
    // has already won above, being the whole jump.
    if (down || up)
        return down ? 0 : last;
    return std::nullopt;
}

// Returns the picture that was shown until now.
picture move_to(int index)
{
    viewer.index = index;
    std::optional<picture> next = decode(viewer.files[index].data);
    // When a file cannot be decoded the viewer asks the frontend to shut down. `shown` is left
    // alone, so the current run still has a picture to hand over.
    if (!next) {
        frontend.environment(ZELTO_ENVIRONMENT_SHUTDOWN, nullptr);
        return {};
    }
    viewer.size_announced = false;
    return std::exchange(viewer.shown, std::move(*next));
}

void viewer_run()
{
    const unsigned pressed = read_new_presses();
    const std::optional<int> move = choose_move(pressed);
    if (has(pressed, ZELTO_DEVICE_ID_JOYPAD_Y))
        viewer.slideshow = !viewer.slideshow;

    // The frontend may redraw the old picture until it has been handed the new one.
    const picture previous = move ? move_to(*move) : picture{};
    // True in the first run after loading and after each successful move. The size goes out before
    // the pixels, so that the frontend knows it when the new picture arrives.
    if (!std::exchange(viewer.size_announced, true)) {
        zelto_game_geometry size = geometry();
        frontend.environment(ZELTO_ENVIRONMENT_SET_GEOMETRY, &size);
    }
    const picture &shown = viewer.shown;
    frontend.video_refresh(shown.pixels.get(), shown.width, shown.height,
                           shown.width * PIXEL_BYTES);
    viewer.frame++;
}

bool viewer_load_game(const zelto_game_info *game)
{
    if (!game || !game->path)
        return false;
    // The format is settled before any decoding, as the pixels are produced in this one layout
    // only.
    zelto_pixel_format format = ZELTO_PIXEL_FORMAT_XRGB8888;
    if (!frontend.environment(ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        if (frontend.log)
            frontend.log(ZELTO_LOG_INFO, "XRGB8888 is not supported.\n");
        return false;
    }

    std::optional<picture> opened = decode(game->path);
    if (!opened)
        return false;
    // The old state is cleared only once the new picture has been decoded, so a failed load leaves
    // it as it was.
    viewer = {};
    viewer.shown = std::move(*opened);
    list_directory_of(game->path);
    return true;
}

void viewer_unload()
{
    viewer = {};
}

void viewer_init()
{
    zelto_log_callback callback = {};
    const bool has_log = frontend.environment(ZELTO_ENVIRONMENT_GET_LOG_INTERFACE, &callback);
    // Without a log interface this is null, which is why each use checks it first.
    frontend.log = has_log ? callback.log : nullptr;
    viewer_unload();
}

void viewer_get_system_info(zelto_system_info *info)
{
    *info = {
        .library_name = "image display",
        .library_version = "v0.1",
        .valid_extensions = EXTENSIONS,
        .need_fullpath = true,
        .block_extract = false,
    };
}

void viewer_set_environment(zelto_environment_t callback)
{
    frontend.environment = callback;
    zelto_variable no_options = {};
    callback(ZELTO_ENVIRONMENT_SET_VARIABLES, &no_options);
}

} // namespace

// zelto_get_system_av_info reports the size of the picture in `viewer`, so it has to be asked
// after a successful load; before that the size is 0 by 0.
const zelto_core_t ruzidaze_imageviewer_core = {
    .zelto_init = viewer_init,
    .zelto_deinit = viewer_unload,
    .zelto_api_version = []() -> unsigned { return ZELTO_API_VERSION; },
    .zelto_get_system_info = viewer_get_system_info,
    .zelto_get_system_av_info =
        [](zelto_system_av_info *info) {
            *info = {geometry(), TIMING};
        },
    .zelto_set_environment = viewer_set_environment,
    .zelto_set_video_refresh = [](auto callback) { frontend.video_refresh = callback; },
    .zelto_set_audio_sample = [](zelto_audio_sample_t) {},
    .zelto_set_audio_sample_batch = [](zelto_audio_sample_batch_t) {},
    .zelto_set_input_poll = [](auto callback) { frontend.input_poll = callback; },
    .zelto_set_input_state = [](auto callback) { frontend.input_state = callback; },
    .zelto_set_controller_port_device = [](unsigned, unsigned) {},
    .zelto_reset = [] {},
    .zelto_run = viewer_run,
    .zelto_serialize_size = []() -> size_t { return 0; },
    .zelto_serialize = [](void *, size_t) { return false; },
    .zelto_unserialize = [](const void *, size_t) { return false; },
    .zelto_cheat_reset = [] {},
    .zelto_cheat_set = [](unsigned, bool, const char *) {},
    .zelto_load_game = viewer_load_game,
    .zelto_load_game_special = [](unsigned, const zelto_game_info *, size_t) { return false; },
    .zelto_unload_game = viewer_unload,
    .zelto_get_region = []() -> unsigned { return ZELTO_REGION_NTSC; },
    .zelto_get_memory_data = [](unsigned) -> void * { return nullptr; },
    .zelto_get_memory_size = [](unsigned) -> size_t { return 0; },
};
