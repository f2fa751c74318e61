// The GBA core's side of the core API. One zelto_run is one emulated frame.
#include "api/ruzidaze.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/backup_file.h"
#include "cores/gba/system/bios_image.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/cpu_thread.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/keypad.h"
#include "cores/gba/system/port.h"
#include "cores/gba/system/savestate.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/system/video_memory.h"
#include "ruzidaze-common/file/file_archive_extract.h"

#include <memory>
#include <unistd.h>

using namespace gba;

namespace {

constexpr float FRAME_RATE = 59.7275f;
constexpr uint32_t SCREEN_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;
// At 59.7275 frames a second, 180 frames keep a message up for about three seconds.
constexpr unsigned WARNING_FRAMES = 180;

struct frame_buffers {
    alignas(4) uint16_t screen[SCREEN_PIXELS]; // RGB565, drawn in the frontend's format
};

zelto_environment_t environ_cb;
zelto_video_refresh_t video_cb;
zelto_input_poll_t input_poll_cb;
zelto_log_printf_t log_cb;
zelto_perf_callback perf_cb;
// Owns the memory that GBAScreen points into, from zelto_init() to zelto_deinit(); zelto_run()
// reads it without a check, so it must not run outside that span.
std::unique_ptr<frame_buffers> frames;

// Stands in where the frontend has no performance interface, so that the members of perf_cb can be
// called without a null check once the environment is set.
constexpr zelto_perf_callback idle_perf_interface = {
    .get_time_usec = [] { return zelto_time_t{0}; },
    .get_cpu_features = [] { return uint64_t{0}; },
    .get_perf_counter = [] { return zelto_perf_tick_t{0}; },
    .perf_register = [](zelto_perf_counter *) {},
    .perf_start = [](zelto_perf_counter *) {},
    .perf_stop = [](zelto_perf_counter *) {},
    .perf_log = [] {},
};

// The result is always false, so a caller can log the reason and fail in one return statement.
// Without a log callback the reason is dropped, but the failure still goes back.
bool refuse(const char *reason, zelto_log_level level = ZELTO_LOG_ERROR)
{
    if (log_cb)
        log_cb(level, "%s\n", reason);
    return false;
}

// Nobody reads standard output on the handheld.
void show_backup_warning()
{
    zelto_message message{take_backup_warning(), WARNING_FRAMES};
    if (message.msg)
        environ_cb(ZELTO_ENVIRONMENT_SET_MESSAGE, &message);
}

void describe_buttons()
{
    const auto button = [](unsigned id, const char *name) {
        return zelto_input_descriptor{0, ZELTO_DEVICE_JOYPAD, 0, id, name};
    };
    // No count goes with the array, so the empty last entry is what ends the list.
    zelto_input_descriptor descriptors[] = {
        button(ZELTO_DEVICE_ID_JOYPAD_LEFT, "D-Pad Left"),
        button(ZELTO_DEVICE_ID_JOYPAD_UP, "D-Pad Up"),
        button(ZELTO_DEVICE_ID_JOYPAD_DOWN, "D-Pad Down"),
        button(ZELTO_DEVICE_ID_JOYPAD_RIGHT, "D-Pad Right"),
        button(ZELTO_DEVICE_ID_JOYPAD_B, "B"),
        button(ZELTO_DEVICE_ID_JOYPAD_A, "A"),
        button(ZELTO_DEVICE_ID_JOYPAD_L, "L"),
        button(ZELTO_DEVICE_ID_JOYPAD_R, "R"),
        button(ZELTO_DEVICE_ID_JOYPAD_SELECT, "Select"),
        button(ZELTO_DEVICE_ID_JOYPAD_START, "Start"),
        {},
    };
    environ_cb(ZELTO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors);
}

// The result has no slash at its end, so callers add their own: "roms/a.gba" gives "roms", and a
// bare "a.gba" gives ".".
std::string directory_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Falls back on main_path, which therefore has to be set for the new game before this is called.
std::string bios_directory()
{
    const char *directory = nullptr;
    const bool given = environ_cb(ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &directory) && directory;
    return given ? directory : main_path;
}

// The save stays beside the game, unless it cannot be written there.
std::string save_folder(const std::string &game_folder)
{
    const char *directory = nullptr;
    // An unset or empty save directory counts as none, and then the game's folder is returned even
    // though it failed the write test.
    if (access(game_folder.c_str(), W_OK) == 0 ||
        !environ_cb(ZELTO_ENVIRONMENT_GET_SAVE_DIRECTORY, &directory) || !directory || !*directory)
        return game_folder;
    return directory;
}

// The player has to supply the image, so the refusal says where it goes, on screen too.
bool refuse_bios(const std::string &directory)
{
    // An empty reason means that there is nothing particular to report about the file, and the
    // general text takes its place.
    std::string why = bios_refusal_reason(directory + "/gba_bios.bin");
    if (why.empty())
        why = "Needed: gba_bios.bin, the 16 KiB BIOS image, looked for in " + directory + ".";
    const std::string text = "Could not load BIOS image file.\n" + why;
    refuse(text.c_str());
    zelto_message message{text.c_str(), WARNING_FRAMES};
    environ_cb(ZELTO_ENVIRONMENT_SET_MESSAGE, &message);
    return false;
}

bool start_processor()
{
    return start_cpu_thread() || refuse("Could not start the emulated processor.");
}

} // namespace

unsigned zelto_api_version()
{
    return ZELTO_API_VERSION;
}

// zelto_load_game() takes nothing but the path from the frontend, never the file's contents in
// memory, which is why need_fullpath is set.
void zelto_get_system_info(zelto_system_info *info)
{
    *info = {
        .library_name = "Sorvik",
        .library_version = "v1.45.4 ~ Velloran",
        .valid_extensions = "gba|bin|agb|gbz",
        .need_fullpath = true,
        .block_extract = false,
    };
}

void zelto_get_system_av_info(zelto_system_av_info *info)
{
    // The largest size equals the base size, because each frame goes out at the same fixed
    // dimensions.
    info->geometry = {SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT, 0.0f};
    info->timing = {.fps = FRAME_RATE, .sample_rate = SOUND_FREQUENCY};
}

void zelto_init()
{
    // A second call without a zelto_deinit() between keeps the buffer, so pointers into it stay
    // valid.
    if (!frames)
        frames = std::make_unique<frame_buffers>();
    GBAScreen = frames->screen;
}

void zelto_deinit()
{
    // The table is all null until zelto_set_environment() has run, hence the test.
    if (perf_cb.perf_log)
        perf_cb.perf_log();
    frames.reset();
    GBAScreen = nullptr;
}

void zelto_set_environment(zelto_environment_t callback)
{
    environ_cb = callback;
    zelto_log_callback logging{};
    log_cb = environ_cb(ZELTO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) ? logging.log : nullptr;
    // The idle table goes in first: a frontend that does not fill in perf_cb leaves those
    // functions in place.
    perf_cb = idle_perf_interface;
    environ_cb(ZELTO_ENVIRONMENT_GET_PERF_INTERFACE, &perf_cb);
}

void zelto_set_video_refresh(zelto_video_refresh_t callback)
{
    video_cb = callback;
}

void zelto_set_audio_sample_batch(zelto_audio_sample_batch_t callback)
{
    audio_batch_cb = callback;
}

void zelto_set_input_poll(zelto_input_poll_t callback)
{
    input_poll_cb = callback;
}

void zelto_set_input_state(zelto_input_state_t callback)
{
    input_state_cb = callback;
}

// Builds the machine in order of need: the old coroutine goes first, then come the picture format,
// the processor, the folders, the BIOS and the game, and the new coroutine last, since it takes up
// the state that the others have set. Any failure returns false with no coroutine, so zelto_run()
// would then run no machine code.
bool zelto_load_game(const zelto_game_info *game)
{
    stop_cpu_thread();
    describe_buttons();
    zelto_pixel_format format = ZELTO_PIXEL_FORMAT_RGB565;
    if (!environ_cb(ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT, &format))
        return refuse("[Sorvik]: RGB565 is not supported.", ZELTO_LOG_INFO);
    if (const char *obstacle = processor.prepare())
        return refuse(obstacle);

    // A null game or path becomes an empty string here, since a std::string must not be built from
    // null.
    const std::string path = game && game->path ? game->path : "";
    // A copy of an archive's member keeps its files beside the archive.
    main_path = directory_of(file_archive_standing_for(path));
    // main_path has to be settled by now: save_folder() tests it, and bios_directory() below may
    // return it.
    backup_folder = save_folder(main_path);
    if (const std::string directory = bios_directory(); load_bios(directory + "/gba_bios.bin") < 0)
        return refuse_bios(directory);
    if (load_gamepak(path) < 0)
        return refuse("Could not load the game file.");
    return start_processor();
}

void zelto_unload_game()
{
    stop_cpu_thread();
    update_backup_force();
}

void zelto_reset()
{
    // The save memory is dealt with before reset_gba() changes the machine. The coroutine is then
    // replaced, because the old one's stack still stands in the middle of the run before the
    // reset.
    update_backup_force();
    reset_gba();
    start_processor();
}

void zelto_run()
{
    input_poll_cb();
    // Comes back when the timing loop calls switch_to_main_thread() at the frame's end, so the
    // sound, backup and picture steps below work on a finished frame.
    switch_to_cpu_thread();
    update_input();
    render_audio();
    update_backup();
    show_backup_warning();
    // The last argument is the length of a line in bytes: 240 pixels of two bytes make 480.
    video_cb(frames->screen, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH * sizeof(uint16_t));

    bool options_changed = false; // the core has none
    environ_cb(ZELTO_ENVIRONMENT_GET_VARIABLE_UPDATE, &options_changed);
}

size_t zelto_serialize_size()
{
    return SAVESTATE_SIZE;
}

bool zelto_serialize(void *data, size_t size)
{
    // save_state_buffer() is not told the size, so this is the only check that the buffer can hold
    // a state. A larger one is accepted.
    if (size < SAVESTATE_SIZE)
        return false;
    save_state_buffer(static_cast<uint8_t *>(data));
    return true;
}

bool zelto_unserialize(const void *data, size_t size)
{
    // Unlike saving, loading wants the exact size, and a longer buffer is refused too.
    if (size != SAVESTATE_SIZE)
        return false;
    // A probe only asks whose state this is: it is answered from the data, and the running machine
    // is left alone.
    if (environ_cb(ZELTO_ENVIRONMENT_IS_STATE_PROBE, nullptr)) {
        if (is_state_of_another_game(static_cast<const uint8_t *>(data)))
            environ_cb(ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME, nullptr);
        return is_state_of_this_game(static_cast<const uint8_t *>(data));
    }
    // Its machine would be the other game's, and so would the save memory that it writes next.
    if (is_state_of_another_game(static_cast<const uint8_t *>(data))) {
        environ_cb(ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME, nullptr);
        return refuse("The state belongs to another game.");
    }
    if (!load_state_buffer(static_cast<const uint8_t *>(data)))
        return refuse("The save state is damaged, or is not one of this core.");
    // Reached only after a successful load, so a refused state never leads to
    // forget_backup_file().
    if (environ_cb(ZELTO_ENVIRONMENT_IS_STATE_FOREIGN, nullptr))
        forget_backup_file();
    return true;
}

unsigned zelto_get_region()
{
    return ZELTO_REGION_NTSC;
}

// The core has one fixed joypad, sends sound only in batches, takes no cheats and keeps the save
// memory in a file of its own.
void zelto_set_audio_sample(zelto_audio_sample_t) {}
void zelto_set_controller_port_device(unsigned, unsigned) {}
void zelto_cheat_reset() {}
void zelto_cheat_set(unsigned, bool, const char *) {}

bool zelto_load_game_special(unsigned, const zelto_game_info *, size_t)
{
    return false;
}

// Null here and zero from zelto_get_memory_size(), whatever the id, leave the frontend no memory
// to read or to save by itself.
void *zelto_get_memory_data(unsigned)
{
    return nullptr;
}

size_t zelto_get_memory_size(unsigned)
{
    return 0;
}
