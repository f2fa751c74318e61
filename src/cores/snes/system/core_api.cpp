// The SNES core's side of the zelto core API, and the host services that need the frontend.
#include <array>
#include <optional>

#include "api/ruzidaze.h"
#include "cores/snes/apu/apu.h"
#include "cores/snes/apu/mixer.h"
#include "cores/snes/chips/spc7110_packs.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/battery.h"
#include "cores/snes/system/battery_watch.h"
#include "cores/snes/system/cheat_codes.h"
#include "cores/snes/system/cheats.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/loader.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/reset.h"
#include "cores/snes/system/save_state.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"

namespace snes {
namespace {

constexpr double NTSC_FRAME_RATE = 59.99774058003736;
constexpr double PAL_FRAME_RATE = 50.382718051185215;
constexpr double REPORTED_SAMPLE_RATE = 32000;
constexpr int MIXER_RATE = 32768;
constexpr float SMALLEST_BATCH = 512;
constexpr size_t LARGEST_BATCH = 1024;
// About five seconds at the NTSC rate and six at the PAL rate.
constexpr unsigned WARNING_FRAMES = 300;

constexpr const char *SWAP_JOYPADS_KEY = "vispar_SwapJoypads";
constexpr const char *VIDEO_MODE_KEY = "vispar_VideoMode";

// The list is handed over without a count, so the empty last entry marks its end. read_options()
// compares against these exact words.
constinit zelto_variable vars[] = {
    {SWAP_JOYPADS_KEY, "Swap Joypads; disabled|enabled"},
    {VIDEO_MODE_KEY, "Video Mode; auto|NTSC|PAL"},
    {},
};

struct Button {
    unsigned id;
    const char *name;
};

// The order here is free, but the number of entries is not: MvxReadJoypad polls the ids from 0 up
// to it.
constexpr Button BUTTONS[] = {
    {ZELTO_DEVICE_ID_JOYPAD_LEFT, "D-Pad Left"},
    {ZELTO_DEVICE_ID_JOYPAD_UP, "D-Pad Up"},
    {ZELTO_DEVICE_ID_JOYPAD_DOWN, "D-Pad Down"},
    {ZELTO_DEVICE_ID_JOYPAD_RIGHT, "D-Pad Right"},
    {ZELTO_DEVICE_ID_JOYPAD_B, "B"},
    {ZELTO_DEVICE_ID_JOYPAD_A, "A"},
    {ZELTO_DEVICE_ID_JOYPAD_X, "X"},
    {ZELTO_DEVICE_ID_JOYPAD_Y, "Y"},
    {ZELTO_DEVICE_ID_JOYPAD_L, "L"},
    {ZELTO_DEVICE_ID_JOYPAD_R, "R"},
    {ZELTO_DEVICE_ID_JOYPAD_SELECT, "Select"},
    {ZELTO_DEVICE_ID_JOYPAD_START, "Start"},
};

// Every pad gets every button, and the extra entry stays zeroed to end the list. It is built at
// compile time.
constinit auto input_descriptors = [] {
    std::array<zelto_input_descriptor, JOYPAD_COUNT * std::size(BUTTONS) + 1> list{};
    auto next = list.begin();
    for (unsigned port = 0; port < JOYPAD_COUNT; ++port) {
        for (const Button &button : BUTTONS)
            *next++ = {port, ZELTO_DEVICE_JOYPAD, 0, button.id, button.name};
    }
    return list;
}();

// These are filled in by the zelto_set_ functions. environ_cb has to be there first, since
// zelto_init already calls it.
zelto_environment_t environ_cb;
zelto_video_refresh_t video_cb;
zelto_audio_sample_batch_t audio_batch_cb;
zelto_input_poll_t poll_cb;
zelto_input_state_t input_cb;
zelto_log_printf_t log_cb;
zelto_perf_callback perf_cb;

// What lasts as long as one game is loaded.
struct Game {
    // Set as the last step of a successful load. Until then running, resetting, states and cheats
    // do nothing.
    bool loaded = false;
    std::string battery_file; // the one path that is read and written; empty: write nothing
    bool save_failed = false; // the player has been told
    // Present only for a battery game whose RAM writes are not all flagged. It views
    // Memory.SaveRam, so it must go before that memory does.
    std::optional<BatteryWatch> battery_watch;
} game;

// Counts stereo frames and carries the fraction that a batch could not include over to the next
// video frame.
float samples_to_play;

double frame_rate()
{
    return Settings.Pal ? PAL_FRAME_RATE : NTSC_FRAME_RATE;
}

void ask_for_log()
{
    zelto_log_callback logging{};
    log_cb = environ_cb(ZELTO_ENVIRONMENT_GET_LOG_INTERFACE, &logging) ? logging.log : nullptr;
    // Cleared first, so that a frontend without a log leaves no sink that would call a null
    // log_cb.
    MvxMessageSink = nullptr;
    if (log_cb)
        MvxMessageSink = [](MessageKind kind, std::string_view text) {
            // Indexed by the message kind, so the order must match the MessageKind enumeration.
            // The text has no terminator, which is why its length is passed along.
            constexpr zelto_log_level levels[] = {ZELTO_LOG_INFO, ZELTO_LOG_WARN, ZELTO_LOG_ERROR};
            log_cb(levels[static_cast<int>(kind)], "%.*s\n", static_cast<int>(text.size()),
                   text.data());
        };
}

const char *option(const char *key)
{
    zelto_variable variable{key, nullptr};
    return environ_cb(ZELTO_ENVIRONMENT_GET_VARIABLE, &variable) ? variable.value : nullptr;
}

// An option that the frontend does not supply leaves its setting as it was. The value "auto"
// matches neither name and so clears both forced modes.
void read_options()
{
    if (const char *value = option(SWAP_JOYPADS_KEY))
        Settings.SwapJoypads = !string_is_equal(value, "disabled");
    if (const char *value = option(VIDEO_MODE_KEY)) {
        Settings.ForceNtsc = string_is_equal(value, "NTSC");
        Settings.ForcePal = string_is_equal(value, "PAL");
    }
}

// ---- The battery file

void warn_player(const char *text)
{
    // The log gets the path as well, while the player sees only the text. The path must therefore
    // still be set when this is called.
    MvxMessage(text + (" " + game.battery_file));
    zelto_message message{text, WARNING_FRAMES};
    environ_cb(ZELTO_ENVIRONMENT_SET_MESSAGE, &message);
}

std::string choose_battery_file()
{
    const std::string path = _makepath({saves_directory(), GetBaseName(), "srm"});
    if (log_cb)
        log_cb(ZELTO_LOG_INFO, "SAVE LOCATION: %s\n", path.c_str());
    return path;
}

void open_battery_file()
{
    game.battery_file = choose_battery_file();
    if (!LoadSRAM(game.battery_file)) {
        // The warning comes before the path is cleared, because it names the file. With the path
        // empty, nothing is written for the rest of this game, so the unreadable file stays as it
        // is.
        warn_player(SAVED_DATA_UNREADABLE);
        game.battery_file.clear();
    }
    if (has_battery() && has_unflagged_ram_writes())
        game.battery_watch.emplace(std::span(Memory.SaveRam, save_ram_size()));
}

void write_battery_file(file_durability durability)
{
    if (game.battery_file.empty() || !has_battery())
        return;
    const bool failed = !SaveSRAM(game.battery_file, durability);
    // Saving is tried again and again, so only the first failure in a row is announced. A success
    // in between makes the next failure count as new.
    if (failed && !game.save_failed)
        warn_player("The save file cannot be written.");
    game.save_failed = failed;
}

// Writes the battery file a last time and forgets the game. It may be called with no game loaded,
// since an empty path writes nothing. The write waits for the storage, unlike those made during
// play.
void close_game()
{
    game.save_failed = false; // the last chance is worth a warning of its own
    write_battery_file(file_durability::synced);
    game = {};
}

// ---- A frame

void hand_over_sound()
{
    static std::array<int16_t, 2 * LARGEST_BATCH> audio_buf;
    // One NTSC frame adds about 533.35 and one PAL frame about 635.14. Both exceed the smallest
    // batch, so each call sends one, and with a remainder below 1 it is at most 636 frames, well
    // within the buffer.
    samples_to_play += static_cast<float>(REPORTED_SAMPLE_RATE / frame_rate());
    if (samples_to_play <= SMALLEST_BATCH)
        return;
    const int frames = static_cast<int>(samples_to_play);
    // The mixer counts single samples and the callback counts left-right pairs, hence the factor
    // of two.
    MvxMixSamples(audio_buf.data(), 2 * frames);
    audio_batch_cb(audio_buf.data(), frames);
    samples_to_play -= frames;
}

} // namespace

std::string saves_directory()
{
    const char *directory = nullptr;
    // Without a directory from the frontend, saves go next to the ROM.
    if (!environ_cb(ZELTO_ENVIRONMENT_GET_SAVE_DIRECTORY, &directory) || string_is_empty(directory))
        return rom_directory();
    return directory;
}

// A game without a watch has its file written at once. With one, note_flagged_write() decides
// whether to write now, and the check at the end of the frame in zelto_run can write later.
void MvxAutoSaveSRAM()
{
    // Some games write every frame, and the storage cannot be waited for that often.
    if (!game.battery_watch || game.battery_watch->note_flagged_write())
        write_battery_file(file_durability::cached);
}

uint16_t MvxReadJoypad(unsigned port)
{
    // The frontend numbers the buttons in the order in which a pad sends them. A cheat's DMA can
    // run into V-blank before the callbacks have been handed over.
    uint16_t word = 0;
    // The twelve buttons fill bits 15 to 4: id 0 becomes 0x8000 and id 11 becomes 0x0010.
    for (unsigned id = 0; input_cb && id < std::size(BUTTONS); ++id) {
        if (input_cb(port, ZELTO_DEVICE_JOYPAD, 0, id))
            word |= 0x8000 >> id;
    }
    return word;
}

} // namespace snes

using namespace snes;

// Puts the shared state back to its defaults before the memory, sound and graphics are set up, so
// that nothing is carried over from an earlier session.
void zelto_init()
{
    ask_for_log();
    zelto_pixel_format format = ZELTO_PIXEL_FORMAT_RGB565;
    if (environ_cb(ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT, &format) && log_cb)
        log_cb(ZELTO_LOG_INFO, "Frontend supports RGB565 - will use that instead of XRGB1555.\n");

    // The core may have run before in this process.
    game = {};
    samples_to_play = 0;
    Settings = {};
    CPU = {};
    ICPU = {};
    OpenBus = 0;
    PPU = {};
    IPPU = {};
    DMA = {};
    Cheat.Count = 0;

    MvxInitMemory(); // when it fails, no game will load
    MvxInitAPU();
    MvxInitGFX();
    MvxInitSound();
    environ_cb(ZELTO_ENVIRONMENT_SET_VARIABLES, vars);
}

void zelto_deinit()
{
    close_game(); // first, since unloading the packs also forgets the cartridge's clock
    if (CleanUp7110)
        CleanUp7110();
    // Comes last, since close_game() still saves from this memory.
    MvxDeinitMemory();
}

unsigned zelto_api_version()
{
    return ZELTO_API_VERSION;
}

// The full path is needed because zelto_load_game passes only the path on to LoadROM.
void zelto_get_system_info(zelto_system_info *info)
{
    *info = {
        .library_name = "VISPAR(MARVEX)",
        .library_version = "v1.36",
        .valid_extensions = "smc|fig|sfc|gd3|gd7|dx2|bsx|swc",
        .need_fullpath = true,
        .block_extract = false,
    };
}

// The rate follows Settings.Pal, so the timing is that of the loaded game only after
// zelto_load_game.
void zelto_get_system_av_info(zelto_system_av_info *info)
{
    *info = {
        .geometry = {SCREEN_WIDTH, STANDARD_HEIGHT, 512, 512, 4.0f / 3.0f},
        .timing = {frame_rate(), REPORTED_SAMPLE_RATE},
    };
}

void zelto_set_environment(zelto_environment_t callback)
{
    environ_cb = callback;
    ask_for_log();
    environ_cb(ZELTO_ENVIRONMENT_GET_PERF_INTERFACE, &perf_cb);
}

void zelto_set_video_refresh(zelto_video_refresh_t callback)
{
    video_cb = callback;
}

// Sound leaves only in batches, so the callback for single samples is not kept.
void zelto_set_audio_sample(zelto_audio_sample_t) {}

void zelto_set_audio_sample_batch(zelto_audio_sample_batch_t callback)
{
    audio_batch_cb = callback;
}

void zelto_set_input_poll(zelto_input_poll_t callback)
{
    poll_cb = callback;
}

void zelto_set_input_state(zelto_input_state_t callback)
{
    input_cb = callback;
}

// The device type comes from Settings.ControllerOption, so the frontend's choice is ignored.
void zelto_set_controller_port_device(unsigned, unsigned) {}

void zelto_reset()
{
    if (!game.loaded)
        return;
    CPU.Flags = 0;
    MvxReset();
}

void zelto_run()
{
    if (!game.loaded)
        return;
    bool options_changed = false;
    if (environ_cb(ZELTO_ENVIRONMENT_GET_VARIABLE_UPDATE, &options_changed) && options_changed)
        read_options();
    // Input is polled before the machine runs, because MvxReadJoypad asks for the buttons while
    // the frame is being emulated.
    poll_cb();
    MvxMainLoop();
    // Looks for unflagged writes once the frame is complete, so a frame causes at most one write
    // from here.
    if (game.battery_watch && game.battery_watch->end_frame())
        write_battery_file(file_durability::cached);
    hand_over_sound();
    const ScreenBuffer screen = MvxScreenBuffer();
    video_cb(screen.pixels, IPPU.RenderedWidth, IPPU.RenderedHeight, screen.pitch);
}

size_t zelto_serialize_size()
{
    return STATE_SIZE;
}

bool zelto_serialize(void *data, size_t size)
{
    // A larger buffer is accepted and only its first STATE_SIZE bytes are written. Loading insists
    // on the exact size.
    if (!game.loaded || size < STATE_SIZE)
        return false;
    save_state(std::span<uint8_t, STATE_SIZE>(static_cast<uint8_t *>(data), STATE_SIZE));
    return true;
}

bool zelto_unserialize(const void *data, size_t size)
{
    if (!game.loaded || size != STATE_SIZE)
        return false;
    const std::span<const uint8_t, STATE_SIZE> state(static_cast<const uint8_t *>(data), size);
    // A probe only asks whether the state would fit this game. It is answered without loading
    // anything.
    if (environ_cb(ZELTO_ENVIRONMENT_IS_STATE_PROBE, nullptr)) {
        if (is_state_of_another_game(state))
            environ_cb(ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME, nullptr);
        return is_state_of_this_game(state);
    }
    // Its save memory would take the place of this game's, and the battery file with it.
    if (is_state_of_another_game(state)) {
        MvxMessage("The state belongs to another game.");
        environ_cb(ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME, nullptr);
        return false;
    }
    // The state replaces the save memory, so dropping the path keeps the battery file from being
    // overwritten with it. This lasts until a game is loaded again.
    if (environ_cb(ZELTO_ENVIRONMENT_IS_STATE_FOREIGN, nullptr))
        game.battery_file.clear();
    load_state(state);
    return true;
}

void zelto_cheat_reset()
{
    if (game.loaded)
        MvxDeleteCheats();
}

void zelto_cheat_set(unsigned index, bool enabled, const char *code)
{
    if (!game.loaded)
        return;
    uint32_t address = 0;
    uint8_t byte = 0;
    if (parse_cheat_code(string_or_empty(code), address, byte))
        set_cheat(index, enabled, address, byte);
    else if (index == Cheat.Count)
        MvxAddCheat(false, false, 0, 0); // holds the place, or every later index would be refused
}

bool zelto_load_game(const zelto_game_info *info)
{
    // zelto_unload_game does nothing, so the previous game is saved and closed here.
    close_game();
    if (!Memory.Rom) {
        MvxFailure("Not enough memory for the machine.");
        return false;
    }
    CPU.Flags = 0;
    environ_cb(ZELTO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, input_descriptors.data());
    // The video mode and the patch setting are in place before LoadROM runs.
    read_options();
    Settings.NoPatch = environ_cb(ZELTO_ENVIRONMENT_ARE_PATCHES_BLOCKED, nullptr);
    if (!LoadROM(std::string(string_or_empty(info ? info->path : nullptr))))
        return false;
    open_battery_file();
    MvxSetPlaybackRate(MIXER_RATE);
    game.loaded = true;
    return true;
}

bool zelto_load_game_special(unsigned, const zelto_game_info *, size_t)
{
    return false;
}

// The game stays until the next zelto_load_game or zelto_deinit. Both call close_game(), which
// writes the battery file.
void zelto_unload_game() {}

unsigned zelto_get_region()
{
    return Settings.Pal ? ZELTO_REGION_PAL : ZELTO_REGION_NTSC;
}

// The core keeps its own battery file, so it shows the frontend no memory.
void *zelto_get_memory_data(unsigned)
{
    return nullptr;
}

size_t zelto_get_memory_size(unsigned)
{
    return 0;
}
