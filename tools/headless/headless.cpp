// Drives a core through its entry points with no frontend, for tests and benchmarks.
#include "api/ruzidaze.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Both %s take the program's name, and print_usage() continues the text with the list of ids. In
// the example mask, A is bit 8 and Start bit 3: 0x100 + 0x008 = 0x108.
constexpr const char *USAGE =
    "Usage: %s CONTENT --frames N [--system-dir DIR] [--png FILE] [--wav FILE]\n"
    "       [--load-state FILE] [--save-state FILE] [--press FRAME:BUTTONMASK]...\n"
    "       %s --help\n"
    "Runs the core for N frames, from the state that --load-state names if it is given. At the\n"
    "end --png writes the last picture, --wav all of the sound and --save-state the core's state.\n"
    "The system directory is the content's own unless --system-dir names another.\n"
    "Frames count from 0. From FRAME until the next --press, player 1 holds the buttons of the\n"
    "mask, in which bit n is joypad id n: the mask of A and Start is 0x108. The ids:\n";

// What the core's pad has, by joypad id.
constexpr const char *BUTTONS[] = {"B", "Y", "Select", "Start", "Up", "Down", "Left", "Right",
                                   "A", "X", "L",      "R",     "L2", "R2",   "L3",   "R3"};

constexpr int EXIT_USAGE = 2;

// An empty path means that its step was not asked for. The frame count is optional instead,
// because 0 is a valid count and must differ from a missing one.
struct run_options {
    std::string content;
    std::optional<unsigned> frames;
    std::string system_dir;
    std::string png;
    std::string wav;
    std::string load_state;
    std::string save_state;
    std::map<unsigned, unsigned> presses;
};

// Only points at the core's pixels and owns nothing, so it has to be read before the game is
// unloaded. The pitch is in bytes and may exceed two per pixel.
struct frame_view {
    const void *pixels; // RGB565
    unsigned width;
    unsigned height;
    size_t pitch;
};

// These are globals because the core's callbacks take no argument through which such state could
// be handed to them.
run_options options;
frame_view last_frame;
std::vector<int16_t> sound;
unsigned held_buttons;

// ---- The command line

std::optional<unsigned> parse_number(const std::string &text)
{
    char *end;
    // Base 0 accepts 0x108 as well as 264, but also reads a leading zero as octal: 010 is 8.
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // strtoul would accept a minus sign and wrap the value round. Text without digits leaves end
    // at its start, where the character is not the terminator.
    if (text.empty() || text.front() == '-' || *end != '\0')
        return std::nullopt;
    return number;
}

// "120:0x108" holds A and Start from frame 120 on, and "200:0" lets go of everything. A second
// entry for the same frame replaces the first.
bool parse_press(const std::string &text)
{
    const size_t colon = text.find(':');
    if (colon == text.npos)
        return false;
    const auto frame = parse_number(text.substr(0, colon));
    const auto mask = parse_number(text.substr(colon + 1));
    // This asks whether both numbers were parsed, not whether they are nonzero, so "0:0" is valid.
    if (frame && mask)
        options.presses[*frame] = *mask;
    return frame && mask;
}

bool parse_option(std::string_view name, const std::string &value)
{
    const std::map<std::string_view, std::string *> paths = {
        {"--system-dir", &options.system_dir},
        {"--png", &options.png},
        {"--wav", &options.wav},
        {"--load-state", &options.load_state},
        {"--save-state", &options.save_state},
    };
    if (const auto path = paths.find(name); path != paths.end()) {
        *path->second = value;
        return true;
    }
    if (name == "--frames") {
        options.frames = parse_number(value);
        return options.frames.has_value();
    }
    return name == "--press" && parse_press(value);
}

void print_usage(FILE *stream, const char *program)
{
    std::fprintf(stream, USAGE, program, program);
    for (unsigned id = 0; id < std::size(BUTTONS); ++id)
        std::fprintf(stream, "%s%u %s%s", id % 8 == 0 ? "  " : "", id, BUTTONS[id],
                     id % 8 == 7 ? "\n" : ", ");
}

bool parse_command_line(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The first argument without dashes is the content. A second one falls through to the
        // branch below, where parse_option() knows no such name and the command line is rejected,
        // as it is when an option lacks its value.
        if (!argument.starts_with("--") && options.content.empty())
            options.content = argument;
        else if (++i == argc || !parse_option(argument, argv[i]))
            return false;
    }
    // Waits until the loop is over, since the content and --system-dir can come in either order.
    if (options.system_dir.empty())
        options.system_dir = fill_pathname_basedir(options.content);
    return !options.content.empty() && options.frames;
}

// ---- What the core calls

void core_log(zelto_log_level level, const char *format, ...)
{
    if (level < ZELTO_LOG_WARN)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

bool environment(unsigned command, void *data)
{
    switch (command) {
    case ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // write_png() can decode only this format, so a core that asks for another is told no.
        return *static_cast<zelto_pixel_format *>(data) == ZELTO_PIXEL_FORMAT_RGB565;
    // The core receives a pointer into options, which stays valid because nothing changes the
    // options after parsing.
    case ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        *static_cast<const char **>(data) = options.system_dir.c_str();
        return true;
    case ZELTO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<zelto_log_callback *>(data)->log = core_log;
        return true;
    case ZELTO_ENVIRONMENT_SET_MESSAGE:
        std::fprintf(stderr, "%s\n", static_cast<zelto_message *>(data)->msg);
        return true;
    default:
        return false;
    }
}

void video_refresh(const void *pixels, unsigned width, unsigned height, size_t pitch)
{
    // A null picture leaves the former one in place, so --png writes the last one that was really
    // shown.
    if (pixels)
        last_frame = {pixels, width, height, pitch};
}

size_t audio_batch(const int16_t *samples, size_t frames)
{
    // A frame is a left and a right sample, hence the factor of two. Without --wav nothing is
    // kept, so long runs do not gather sound in memory.
    if (!options.wav.empty())
        sound.insert(sound.end(), samples, samples + frames * 2);
    return frames;
}

void audio_sample(int16_t left, int16_t right)
{
    const int16_t frame[] = {left, right};
    audio_batch(frame, 1);
}

int16_t input_state(unsigned port, unsigned device, unsigned, unsigned id)
{
    // The limit on id keeps the shift within the width of the mask; any other port, device or id
    // reads as not pressed.
    return port == 0 && device == ZELTO_DEVICE_JOYPAD && id <= ZELTO_DEVICE_ID_JOYPAD_R3 &&
           (held_buttons >> id & 1);
}

// ---- Files

// Widens a channel to 8 bits by repeating its top bits, so that white stays white.
uint8_t channel(unsigned pixel, unsigned shift, unsigned bits)
{
    const unsigned value = pixel >> shift & ((1 << bits) - 1);
    // Five bits of 31 give 248 | 7 = 255, and six bits of 63 give 252 | 3 = 255; 0 stays 0.
    return value << (8 - bits) | value >> (2 * bits - 8);
}

// Why the last action failed, when the system does not say.
std::string failure_reason;

bool write_png(const std::string &path)
{
    if (!last_frame.pixels) {
        failure_reason = "the core showed no picture";
        return false;
    }
    std::vector<uint8_t> bgr;
    for (unsigned y = 0; y < last_frame.height; ++y) {
        // Rows are found by the pitch, as the core may pad them; the copy has no padding, so its
        // own pitch is three bytes per pixel.
        const auto *row = static_cast<const uint8_t *>(last_frame.pixels) + y * last_frame.pitch;
        for (unsigned x = 0; x < last_frame.width; ++x) {
            const unsigned pixel = load_le16(row + 2 * x);
            bgr.insert(bgr.end(),
                       {channel(pixel, 0, 5), channel(pixel, 5, 6), channel(pixel, 11, 5)});
        }
    }
    return vpng_save_image_bgr24(path, bgr.data(), last_frame.width, last_frame.height,
                                 last_frame.width * 3);
}

bool write_wav(const std::string &path)
{
    // The 36 bytes are "WAVE" (4), the format chunk with its header (8 + 16) and the header of the
    // data chunk (8).
    constexpr unsigned HEADER_AFTER_RIFF_SIZE = 36, FORMAT_SIZE = 16, PCM = 1, CHANNELS = 2,
                       SAMPLE_BYTES = 2;
    zelto_system_av_info info{};
    zelto_get_system_av_info(&info);
    const auto rate = static_cast<uint32_t>(info.timing.sample_rate);
    const uint32_t data_size = sound.size() * SAMPLE_BYTES;

    std::string file;
    // Writes the low byte first, as WAV requires: put(0x1234, 2) adds 34 12. A negative sample
    // works too, since -2 becomes 0xFFFFFFFE and its low two bytes are FE FF.
    const auto put = [&](uint32_t value, unsigned bytes) {
        for (; bytes > 0; --bytes, value >>= 8)
            file += static_cast<char>(value);
    };
    file += "RIFF";
    put(HEADER_AFTER_RIFF_SIZE + data_size, 4);
    file += "WAVEfmt ";
    put(FORMAT_SIZE, 4);
    put(PCM, 2);
    put(CHANNELS, 2);
    put(rate, 4);
    put(rate * CHANNELS * SAMPLE_BYTES, 4);
    put(CHANNELS * SAMPLE_BYTES, 2);
    put(SAMPLE_BYTES * 8, 2);
    file += "data";
    put(data_size, 4);
    for (const int16_t sample : sound)
        put(sample, SAMPLE_BYTES);
    return file_replace(path, file);
}

bool read_state(const std::string &path)
{
    std::vector<uint8_t> state;
    // Leaves failure_reason empty, so that with_file() falls back on errno.
    if (!zelto_try_read_file(path, state))
        return false;
    if (zelto_unserialize(state.data(), state.size()))
        return true;
    const size_t size = zelto_serialize_size();
    failure_reason = state.size() == size
                         ? "the core refuses it"
                         : "it holds " + std::to_string(state.size()) +
                               " bytes, where a state of this core holds " + std::to_string(size);
    return false;
}

bool write_state(const std::string &path)
{
    std::vector<uint8_t> state(zelto_serialize_size());
    if (zelto_serialize(state.data(), state.size()))
        return file_replace(path, state);
    failure_reason = "the core cannot make one now";
    return false;
}

// Acts on a file if the command line named one, and reports a failure with its reason.
bool with_file(const std::string &path, bool (*action)(const std::string &), const char *what)
{
    // Both are cleared so that no earlier error is blamed for this failure. A reason set by the
    // action wins over errno, and with neither the message simply ends after the file name.
    errno = 0;
    failure_reason.clear();
    if (path.empty() || action(path))
        return true;
    if (failure_reason.empty() && errno != 0)
        failure_reason = std::strerror(errno);
    std::fprintf(stderr, "Cannot %s \"%s\"%s%s.\n", what, path.c_str(),
                 failure_reason.empty() ? "" : ": ", failure_reason.c_str());
    return false;
}

// ---- The run

// errno says why a file cannot be read; a core that refuses one has said why itself.
bool load_content(const std::string &path)
{
    // Static, so that the bytes outlive this call in case the core keeps the pointer. It stays
    // empty for a core that needs the full path and opens the file itself.
    static std::vector<uint8_t> content;
    zelto_system_info system{};
    zelto_get_system_info(&system);
    if (system.need_fullpath ? access(path.c_str(), R_OK) != 0
                             : !zelto_try_read_file(path, content))
        return false;
    const zelto_game_info game = {path.c_str(), content.data(), content.size()};
    if (zelto_load_game(&game))
        return true;
    failure_reason = "the core refuses it";
    return false;
}

bool play()
{
    zelto_set_video_refresh(video_refresh);
    zelto_set_audio_sample(audio_sample);
    zelto_set_audio_sample_batch(audio_batch);
    zelto_set_input_state(input_state);
    zelto_set_input_poll([] {});
    zelto_set_controller_port_device(0, ZELTO_DEVICE_JOYPAD);
    if (!with_file(options.load_state, read_state, "load the state"))
        return false;

    for (unsigned frame = 0; frame < *options.frames; ++frame) {
        // The mask changes before the frame runs and then persists: "--press 10:0x108 --press
        // 12:0" holds the buttons in frames 10 and 11.
        if (const auto press = options.presses.find(frame); press != options.presses.end())
            held_buttons = press->second;
        zelto_run();
    }

    // Stops at the first failure, so later files are not written. All of this needs the game still
    // loaded, for its pixels, sample rate and state.
    return with_file(options.png, write_png, "write the picture") &&
           with_file(options.wav, write_wav, "write the sound") &&
           with_file(options.save_state, write_state, "write the state");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        print_usage(stdout, argv[0]);
        return EXIT_SUCCESS;
    }
    if (!parse_command_line(argc, argv)) {
        print_usage(stderr, argv[0]);
        return EXIT_USAGE;
    }

    // Set before zelto_init(), so that the core can already use it there.
    zelto_set_environment(environment);
    zelto_init();
    bool succeeded = with_file(options.content, load_content, "load");
    if (succeeded) {
        // A game that was loaded is unloaded even if the run fails, while a failed load goes
        // straight to zelto_deinit().
        succeeded = play();
        zelto_unload_game();
    }
    zelto_deinit();
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
