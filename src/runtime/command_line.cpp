/*
 * Turns the words of one command line into state for the coming run and tells the caller which
 * kind of core to start. The parser first clears what an earlier start left, then reads options
 * one by one, each taking effect at once in the global state, the settings, the run loop or the
 * movie control. Save folders and content words wait until the last option has been read, because
 * they depend on the final values. A helper that dislikes a value reports it and returns false,
 * which travels up and ends the parse without a core type.
 */
#include "runtime/command_line.h"

#include "frontend/program_traits.h"
#include "online/command.h"
#include "runtime/build_info.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/paths.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <span>

namespace {

constexpr char FAILED_STEP[] = "parse_input()";
// Counted in bytes. A longer nick is cut to its first 31 bytes, not refused.
constexpr size_t MAX_NICK_LENGTH = 31;

// The options without a letter.
enum : int {
    // Numbering from 256 keeps these codes clear of the option letters and of the '?' and ':' that
    // getopt_long returns for errors.
    OPTION_MENU = 256,
    OPTION_RECORD_CONFIG,
    OPTION_SIZE,
    OPTION_APPEND_CONFIG,
    OPTION_PORT,
    OPTION_SPECTATE,
    OPTION_NICK,
    OPTION_COMMAND,
    OPTION_BPS,
    OPTION_IPS,
    OPTION_NO_PATCH,
    OPTION_FEATURES,
    OPTION_SUBSYSTEM,
    OPTION_MAX_FRAMES,
    OPTION_EOF_EXIT,
    OPTION_VERSION,
    OPTION_LOG_FILE,
};

// The leading ':' tells a missing value from an unknown option.
constexpr char SHORT_OPTIONS[] = ":hs:fvS:A:c:U:DN:d:P:R:M:HC:F:r:";

// An entry that has a short form returns its letter, so both spellings reach the same case.
// Whether an option takes a value is stated here and again by the colons in SHORT_OPTIONS, and the
// two must agree. The empty entry ends the table for getopt_long.
constexpr option LONG_OPTIONS[] = {
    {"menu", no_argument, nullptr, OPTION_MENU},
    {"help", no_argument, nullptr, 'h'},
    {"save", required_argument, nullptr, 's'},
    {"fullscreen", no_argument, nullptr, 'f'},
    {"record", required_argument, nullptr, 'r'},
    {"recordconfig", required_argument, nullptr, OPTION_RECORD_CONFIG},
    {"size", required_argument, nullptr, OPTION_SIZE},
    {"verbose", no_argument, nullptr, 'v'},
    {"config", required_argument, nullptr, 'c'},
    {"appendconfig", required_argument, nullptr, OPTION_APPEND_CONFIG},
    {"nodevice", required_argument, nullptr, 'N'},
    {"dualanalog", required_argument, nullptr, 'A'},
    {"device", required_argument, nullptr, 'd'},
    {"savestate", required_argument, nullptr, 'S'},
    {"bsvplay", required_argument, nullptr, 'P'},
    {"bsvrecord", required_argument, nullptr, 'R'},
    {"sram-mode", required_argument, nullptr, 'M'},
    {"host", no_argument, nullptr, 'H'},
    {"connect", required_argument, nullptr, 'C'},
    {"frames", required_argument, nullptr, 'F'},
    {"port", required_argument, nullptr, OPTION_PORT},
    {"spectate", no_argument, nullptr, OPTION_SPECTATE},
    {"nick", required_argument, nullptr, OPTION_NICK},
    {"command", required_argument, nullptr, OPTION_COMMAND},
    {"ups", required_argument, nullptr, 'U'},
    {"bps", required_argument, nullptr, OPTION_BPS},
    {"ips", required_argument, nullptr, OPTION_IPS},
    {"no-patch", no_argument, nullptr, OPTION_NO_PATCH},
    {"detach", no_argument, nullptr, 'D'},
    {"features", no_argument, nullptr, OPTION_FEATURES},
    {"subsystem", required_argument, nullptr, OPTION_SUBSYSTEM},
    {"max-frames", required_argument, nullptr, OPTION_MAX_FRAMES},
    {"eof-exit", no_argument, nullptr, OPTION_EOF_EXIT},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {"log-file", required_argument, nullptr, OPTION_LOG_FILE},
    {},
};

// Each start reads a command line of its own.
void forget_previous_options(global_t &global)
{
    // Assigning a fresh value resets each mark that is not named here. Marks for input descriptors
    // and devices outlive a start; a new mark added to has_set is cleared unless it is listed too.
    global.has_set = {.input_descriptors = global.has_set.input_descriptors,
                      .ruzidaze_device = global.has_set.ruzidaze_device};
    // Only block_patch is carried over. The format preferences fall back to their defaults,
    // together with the patch names cleared below.
    global.patch = {.block_patch = global.patch.block_patch};
    global.verbose_for_this_run = false;
    global.subsystem.clear();
    global.name.ups.clear();
    global.name.bps.clear();
    global.name.ips.clear();
    runloop_ctl(RUNLOOP_CTL_UNSET_OVERRIDES_ACTIVE);
}

// A number in decimal, or in the base that its prefix names.
unsigned number(const char *text, int base = 0)
{
    // Text without digits gives 0, which connect_device refuses as a port. With base 0, "0x10" is
    // 16 and "010" is 8.
    return static_cast<unsigned>(std::strtoul(text, nullptr, base));
}

bool refuse(const char *complaint)
{
    KESTA_ERR("%s\n", complaint);
    return false;
}

// The configuration is read from that file and written to it and beside it: a folder or a device
// would have the files beside it land in its parent or in /dev.
bool usable_config_path(const char *path)
{
    // A path that does not exist yet passes as well. The caller has already stored the path by
    // now, so a refusal has to end the start.
    if (!path_is_valid(path) || path_is_regular_file(path))
        return true;
    KESTA_ERR("%s is %s, not a configuration file.\n", path,
              path_is_directory(path) ? "a folder" : "a device or pipe");
    return false;
}

// One line that names the option and what it takes, in the place of the whole help.
bool refuse_value(const char *option, std::string_view wanted, const char *text)
{
    // The precision is needed because a string_view need not end in a null character, and printf
    // expects it as an int. The constant false lets callers write "set(...) || refuse_value(...)"
    // and return the result.
    KESTA_ERR("%s takes %.*s, not \"%s\".\n", option, static_cast<int>(wanted.size()),
              wanted.data(), text);
    return false;
}

// An option that the help calls "Not used" is taken, and changes nothing: the player is told.
void say_unused(const char *option, const char *why)
{
    // The program's name is put into the reason first, since the reason reaches the notice as an
    // argument, where a "%s" inside it would be shown as it stands.
    kesta_notice("%s is not used: %s.\n", option,
                 string_replace_substring(why, "%s", program_traits.self.name).c_str());
}

// Raising or lowering MAX_USERS stops the build here until PORTS and the wording for --device in
// apply_option are changed to match.
static_assert(MAX_USERS == 16, "the texts below name the ports");
constexpr char PORTS[] = "a port from 1 to 16";
constexpr char STANDARD_PAD_ONLY[] = "%s takes only the standard pad";

bool connect_device(unsigned port, unsigned device)
{
    // Ports count from 1 for the player and from 0 in the arrays, so port 16 lands in element 15.
    // The check comes before either array is touched; a negative number has wrapped to a huge one
    // by now and fails it too.
    if (port < 1 || port > MAX_USERS)
        return false;
    config_get_ptr()->input.ruzidaze_device[port - 1] = device;
    global_get_ptr()->has_set.ruzidaze_device[port - 1] = true;
    return true;
}

// "PORT:ID".
bool connect_device(const char *text)
{
    // "2:5" connects device 5 to port 2. "1:2:3" splits into three parts and is refused.
    const string_list parts = string_split(text, ":");
    return parts.size() == 2 &&
           connect_device(number(parts[0].data.c_str()), number(parts[1].data.c_str()));
}

// set_sram_mode reads a mode by its beginning and its end, so a new entry must keep the "noload"
// prefix and "nosave" suffix for what it turns off.
constexpr std::string_view SRAM_MODES[] = {"load-save", "load-nosave", "noload-save",
                                           "noload-nosave"};
constexpr char SRAM_MODES_TEXT[] = "load-save, load-nosave, noload-save or noload-nosave";

bool set_sram_mode(global_t &global, std::string_view mode)
{
    // The whole word is matched first, as the prefix and suffix tests alone would let
    // "noload-anything" through.
    if (std::ranges::find(SRAM_MODES, mode) == std::end(SRAM_MODES))
        return false;
    // The flags are only ever added. "noload-nosave" sets both, "load-save" sets neither, and a
    // second -M on the line cannot take back what the first one disabled.
    global.sram.load_disable |= mode.starts_with("noload");
    global.sram.save_disable |= mode.ends_with("nosave");
    return true;
}

// "WIDTHxHEIGHT", each a whole number above 0.
bool set_record_size(global_t &global, const char *text)
{
    // Neither the skipped "x" nor %n counts as a conversion, so a full match returns 2. For
    // "640x480" end becomes 7, where the text stops; for "640x480p" it points at the "p" and the
    // size is refused. The search for '-' is needed because %u accepts a sign and wraps the value.
    // The record fields are written only once both numbers have passed.
    unsigned width = 0;
    unsigned height = 0;
    int end = 0;
    if (std::sscanf(text, "%u%*[x]%u%n", &width, &height, &end) != 2 || text[end] != '\0' ||
        width == 0 || height == 0 || std::string_view(text).find('-') != std::string_view::npos)
        return false;
    global.record.width = width;
    global.record.height = height;
    return true;
}

void request_movie(const char *path, kesta_movie_type type)
{
    // Playback and recording share one path, and setting either clears the other, so the later of
    // -P and -R on the line wins.
    const bool play = type == KESTA_MOVIE_PLAYBACK;
    bsv_movie_set_start_path(path);
    bsv_movie_ctl(play ? BSV_MOVIE_CTL_SET_START_PLAYBACK : BSV_MOVIE_CTL_UNSET_START_PLAYBACK);
    bsv_movie_ctl(play ? BSV_MOVIE_CTL_UNSET_START_RECORDING : BSV_MOVIE_CTL_SET_START_RECORDING);
}

constexpr unsigned long long HIGHEST_PORT = 65535;
// The largest unsigned value. No limit passed to take_number may be higher, or its final cast
// would lose bits.
constexpr unsigned long long HIGHEST_COUNT = ~0u;

// Stores a number that an option takes, which must be the whole text, from 0 to `highest`, in
// decimal or in the base of its prefix. Otherwise it says what the option takes.
bool take_number(unsigned &field, const char *option, const char *text, unsigned long long highest,
                 int base = 0)
{
    // No digits leaves end at the start of the text, and trailing characters leave it short of the
    // null. A minus sign is looked for separately because strtoull accepts it and wraps: with 64
    // bits, "-18446744073709551615" would come back as 1 and pass the limit. The field keeps its
    // old value on a refusal.
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, base);
    // A number too large for the conversion comes back as its largest, which is larger still.
    if (end == text || *end != '\0' || value > highest ||
        std::string_view(text).find('-') != std::string_view::npos) {
        return refuse_value(option, "a number from 0 to " + std::to_string(highest), text);
    }
    field = static_cast<unsigned>(value);
    return true;
}

void request_netplay(global_t &global, const char *server)
{
    // -H and -C share this one field, so the later of them on the line decides the server.
    global.netplay.server = server;
    global.netplay.enable = global.has_set.netplay_ip_address = true;
}

// Applies an option that prepares the run. False for an unknown option or a bad argument.
bool apply_option(global_t &global, int code, const char *argument)
{
    // Cases that check their value return the helper's verdict; the others break and reach the
    // true at the end. A refusal does not undo options read before it.
    switch (code) {
    // Three places are set: the live switch, the mark that the option was given, and the flag for
    // this run. forget_previous_options resets the last two and leaves the live switch alone.
    case 'v':
        *zelto_main_verbosity() = global.has_set.verbosity = global.verbose_for_this_run = true;
        break;
    case OPTION_LOG_FILE:
        zelto_main_log_file_init(argument);
        break;
    case 'c':
        global.path.config = argument;
        return usable_config_path(argument);
    case OPTION_APPEND_CONFIG:
        global.path.append_config = argument;
        break;
    case 'f':
        kesta_ctl(KESTA_CTL_SET_FORCE_FULLSCREEN);
        break;
    case OPTION_SUBSYSTEM:
        global.subsystem = argument;
        break;
    case OPTION_MAX_FRAMES: {
        unsigned frames = 0;
        // Base 10 here: "010" means ten frames and "0x10" is refused at the "x". --frames and
        // --port follow the prefix instead and read "010" as 8.
        if (!take_number(frames, "--max-frames", argument, HIGHEST_COUNT, 10))
            return false;
        runloop_ctl(RUNLOOP_CTL_SET_MAX_FRAMES, &frames);
        break;
    }
    case 'D': // there is no console to detach from
        say_unused("--detach", "the program stays attached to its console");
        break;

    case 's':
        // Breaking out here leaves has_set.save_path false, so keep_save_directory later makes no
        // folder for this option.
        if (program_traits.core_ignores_save_directory) {
            say_unused("--save", "%s keeps a game's save (*.sav) beside the game");
            break;
        }
        global.name.savefile = argument;
        global.has_set.save_path = true;
        break;
    case 'S':
        global.name.savestate = argument;
        global.has_set.state_path = true;
        break;
    case 'M':
        return set_sram_mode(global, argument) ||
               refuse_value("--sram-mode", SRAM_MODES_TEXT, argument);

    case 'N':
        // The port is checked and stored although the option is then reported as unused, so a bad
        // port still ends the start.
        if (!connect_device(number(argument), ZELTO_DEVICE_NONE))
            return refuse_value("--nodevice", PORTS, argument);
        say_unused("--nodevice", "%s keeps the standard pad connected");
        break;
    case 'A':
        if (!connect_device(number(argument), ZELTO_DEVICE_ANALOG))
            return refuse_value("--dualanalog", PORTS, argument);
        say_unused("--dualanalog", STANDARD_PAD_ONLY);
        break;
    case 'd':
        if (!connect_device(argument))
            return refuse_value("--device", "PORT:ID, with a PORT from 1 to 16", argument);
        say_unused("--device", STANDARD_PAD_ONLY);
        break;

    case 'P':
        request_movie(argument, KESTA_MOVIE_PLAYBACK);
        break;
    case 'R':
        request_movie(argument, KESTA_MOVIE_RECORD);
        break;
    case OPTION_EOF_EXIT:
        bsv_movie_ctl(BSV_MOVIE_CTL_SET_END_EOF);
        break;

    case 'r':
        // Its only recorder is the null one, which would make nothing and say so only in the log.
        global.record.path = argument;
        kesta_notice("This build records no video, so %s is not made.\n", argument);
        break;
    case OPTION_RECORD_CONFIG:
        global.record.config = argument;
        break;
    case OPTION_SIZE:
        return set_record_size(global, argument) ||
               refuse_value("--size", "WIDTHxHEIGHT, such as 640x480", argument);

    case 'H':
        request_netplay(global, "");
        break;
    case 'C':
        request_netplay(global, argument);
        break;
    case 'F':
        // The mark is set before the number is checked. That does not matter on a refusal, as the
        // parse ends and the next start clears the mark.
        global.has_set.netplay_delay_frames = true;
        return take_number(global.netplay.sync_frames, "--frames", argument, HIGHEST_COUNT);
    case OPTION_PORT:
        global.has_set.netplay_ip_port = true;
        return take_number(global.netplay.port, "--port", argument, HIGHEST_PORT);
    case OPTION_SPECTATE:
        global.netplay.is_spectate = global.has_set.netplay_mode = true;
        break;
    case OPTION_NICK:
        config_get_ptr()->username = std::string_view(argument).substr(0, MAX_NICK_LENGTH);
        global.has_set.username = true;
        break;

    case 'U':
        // The three formats do not exclude one another here: -U together with --bps sets both
        // preferences.
        global.name.ups = argument;
        global.patch.ups_pref = global.has_set.ups_pref = true;
        break;
    case OPTION_BPS:
        global.name.bps = argument;
        global.patch.bps_pref = global.has_set.bps_pref = true;
        break;
    case OPTION_IPS:
        global.name.ips = argument;
        global.patch.ips_pref = global.has_set.ips_pref = true;
        break;
    case OPTION_NO_PATCH:
        global.patch.block_patch = true;
        break;

    default:
        // getopt_long has already turned away words it does not know, so this catches an option
        // that stands in the tables but has no case.
        return refuse("Error parsing arguments.");
    }
    return true;
}

// Takes one option. False after a failure has been reported.
bool take_option(int code, char *argument, const char *program)
{
    // Cases that break have done all that was asked, and the process exits with success below.
    // Options after them on the line are never read. --command belongs to them: it sends its text
    // and starts no core.
    switch (code) {
    case 'h':
        kesta_print_help(program);
        break;
    case OPTION_VERSION:
        kesta_print_version();
        break;
    case OPTION_FEATURES:
        kesta_print_features();
        break;
    case OPTION_COMMAND:
        if (kesta_cmd_ctl(KESTA_CMD_CTL_NETWORK_SEND, argument))
            break;
        zelto_fail(1, "network_cmd_send()");
        return false;
    default:
        if (apply_option(*global_get_ptr(), code, argument))
            return true;
        zelto_fail(1, FAILED_STEP);
        return false;
    }
    std::exit(EXIT_SUCCESS);
}

// getopt_long is kept quiet, so that this comes after the help rather than above it.
void refuse_word(int code, char **argv)
{
    // A long option is named up to its '=', so "--sizes=5" is reported as "--sizes". For a short
    // one, getopt_long leaves the letter in optopt.
    const std::string_view word = argv[optind - 1];
    const std::string option = word.starts_with("--") ? std::string(word.substr(0, word.find('=')))
                                                      : std::string{'-', static_cast<char>(optopt)};
    kesta_print_help(argv[0]);
    refuse((option + (code == ':' ? " needs a value." : " is not an option.")).c_str());
    zelto_fail(1, FAILED_STEP);
}

// A path that is not there and has no extension is meant for a folder: one file would take the
// saves of every game in turn.
bool names_a_missing_folder(std::string_view path)
{
    if (path_is_valid(path))
        return false;
    // The last character is left out of the search for '/', so that "a/saves/" yields "saves/" and
    // not an empty name. Without any slash, npos + 1 wraps to 0 and the whole path is the name.
    // "old.d/game" counts as a folder, since only the last part is searched for a dot; "b.srm"
    // counts as a file.
    const std::string_view name = path.substr(path.substr(0, path.size() - 1).rfind('/') + 1);
    return path.ends_with('/') || name.find('.') == std::string_view::npos;
}

// A directory after -s or -S takes the files of all content in this run. One that is missing is
// made, or the files go beside the game.
void keep_save_directory(bool &given, std::string &name, std::string &directory, const char *files)
{
    if (!given)
        return;
    // This must come before the directory test below, so that a folder made just now is taken as
    // one.
    if (names_a_missing_folder(name)) {
        if (path_mkdir(name)) {
            KESTA_LOG("Made the folder %s for %s.\n", name.c_str(), files);
        } else {
            // No other call may come between path_mkdir and this one, as it could overwrite errno.
            // Clearing the mark and the name afterwards leaves the state as if the option had not
            // been given.
            kesta_notice("The folder %s for %s cannot be made: %s. They go beside the game.\n",
                         name.c_str(), files, std::strerror(errno));
            given = false;
            name.clear();
            return;
        }
    }
    // A path to a file stays in name, and directory keeps its value.
    if (path_is_directory(name))
        directory = name;
}

void keep_save_directories(global_t &global)
{
    keep_save_directory(global.has_set.save_path, global.name.savefile, global.dir.savefile,
                        "save files");
    keep_save_directory(global.has_set.state_path, global.name.savestate, global.dir.savestate,
                        "save states");
}

void set_content(global_t &global, std::span<char *> files)
{
    if (files.empty()) {
        // Only the core can say that it runs without plain content.
        runloop_ctl(RUNLOOP_CTL_CLEAR_CONTENT_PATH);
        if (!global.subsystem.empty())
            content_ctl(CONTENT_CTL_SET_DOES_NOT_NEED_CONTENT);
    } else if (global.subsystem.empty()) {
        // Without a subsystem only the first word is used. A subsystem takes them all, in the
        // order given.
        kesta_set_paths(files.front());
    } else {
        global.subsystem_fullpaths.assign(files.begin(), files.end());
        kesta_set_subsystem_paths();
    }
}

} // namespace

// Gives the dummy core for a bare command line or for --menu alone, and the plain core otherwise,
// even when no content was named. No value means that a failure has been reported.
std::optional<kesta_core_type> kesta_parse_command_line(int argc, char **argv)
{
    global_t &global = *global_get_ptr();
    forget_previous_options(global);
    if (argc < 2)
        return CORE_TYPE_DUMMY;

    bool menu = false;
    // Zero, unlike 1, makes glibc's getopt drop its hidden scanning state. That is needed because
    // this function can run more than once in a process.
    optind = 0;
    opterr = 0;
    for (int code; (code = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr)) != -1;) {
        if (code == '?' || code == ':') {
            refuse_word(code, argv);
            return std::nullopt;
        }
        // --menu is handled here because it changes only the result of this function, not the
        // shared state.
        if (code == OPTION_MENU)
            menu = true;
        else if (!take_option(code, optarg, argv[0]))
            return std::nullopt;
    }

    // getopt_long moves words that are not options to the end of argv, so "game.bin -v" is left as
    // "-v game.bin" and optind points at the content.
    const std::span<char *> files(argv + optind, argv + argc);
    // Run after the loop, so that when -s is repeated only the last folder is made.
    keep_save_directories(global);
    if (!menu) {
        set_content(global, files);
        return CORE_TYPE_PLAIN;
    }
    // Content can follow or precede --menu on the line, so the clash shows only now that all
    // options are read.
    if (files.empty())
        return CORE_TYPE_DUMMY;
    KESTA_ERR("--menu was used, but content file was passed as well.\n");
    zelto_fail(1, FAILED_STEP);
    return std::nullopt;
}
