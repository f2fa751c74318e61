/*
 * Prints the --help text to standard output, fitted to the program at hand. The text is cut into
 * fixed pieces, and kesta_print_help() picks among them by the program's traits and writes them in
 * screen order. Pieces that contain %s are printf formats and need one name argument for each; the
 * others go through fputs as they stand. Two parts are worked out at run time: the spelled list of
 * file extensions, and the place of the configuration file.
 */
#include "frontend/program_traits.h"
#include "runtime/build_info.h"
#include "runtime/command_line.h"
#include "runtime/config/configuration.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr char RULE[] = "===================================================================";

constexpr char FIRST_OPTIONS[] =
    "  -h, --help            Show this help message.\n"
    "  -v, --verbose         Verbose logging.\n"
    "      --log-file=FILE   With -v, log messages to FILE.\n"
    "      --version         Show version.\n"
    "      --features        Prints available features compiled into program.\n"
    "      --menu            Do not require content or libzelto core to be loaded,\n"
    "                        starts directly in menu. If no arguments are passed to\n"
    "                        the program, it is equivalent to using --menu as only argument.\n";

constexpr char SAVE_OPTION[] = "  -s, --save=PATH       Folder for save files (*.srm).\n";

// Takes the place of SAVE_OPTION and its folder note when the core ignores the save directory.
constexpr char SAVES_BESIDE_THE_GAME[] =
    "  -s, --save=PATH       Not used: %s keeps a game's save (*.sav) beside the game.\n";

constexpr char STATE_OPTION[] =
    "  -S, --savestate=PATH  Path for the save state files (*.state).\n";

// Follows an option that takes a folder, so it can appear twice: after --save, where that is in
// use, and after --savestate.
constexpr char MADE_AS_FOLDER[] =
    "                        A PATH that does not exist and has no extension is\n"
    "                        made as a folder.\n";

// The --config entry is still open at its end: the text of configuration_place() starts with
// "Without it" and must come directly after this piece.
constexpr char CONFIG_OPTIONS[] =
    "  -f, --fullscreen      Start the program in fullscreen regardless of config settings.\n"
    "  -c, --config=FILE     Path for config file.\n";

// The program's name stands for each %s.
constexpr char MORE_OPTIONS[] =
    "      --appendconfig=FILE\n"
    "                        Extra config files are loaded in, and take priority over\n"
    "                        config selected in -c (or default). Multiple configs are\n"
    "                        delimited by '|'.\n"
    "      --subsystem=NAME  Refused: %s plays one game file, and has no subsystem.\n"
    "\n"
    "  -N, --nodevice=PORT\n"
    "                        Not used: %s keeps the standard pad connected.\n"
    "  -A, --dualanalog=PORT\n"
    "                        Not used: %s takes only the standard pad.\n"
    "  -d, --device=PORT:ID\n"
    "                        Not used: %s takes only the standard pad.\n"
    "  -P, --bsvplay=FILE    Playback a BSV movie file.\n"
    "  -R, --bsvrecord=FILE  Start recording a BSV movie file from the beginning.\n"
    "      --eof-exit        Exit upon reaching the end of the BSV movie file.\n"
    "  -M, --sram-mode=MODE  Not used: %s loads and writes a game's save itself,\n"
    "                        whatever the mode: load-save, load-nosave, noload-save\n"
    "                        or noload-nosave.\n"
    "  -H, --host            Host netplay as user 1.\n"
    "  -C, --connect=HOST    Connect to netplay server as user 2.\n"
    "      --port=PORT       Port used to netplay. Default is 55435.\n"
    "  -F, --frames=NUMBER   Sync frames when using netplay.\n"
    "      --spectate        Connect to netplay server as spectator.\n"
    "      --nick=NICK       Picks a username (for use with netplay). Not mandatory.\n"
    "      --command         Sends a command over UDP to an already running program process.\n"
    "      Available commands are listed if command is invalid.\n"
    "  -r, --record=FILE     Path to record video file.\n"
    "        Using .mkv extension is recommended. This build records no video.\n"
    "      --recordconfig    Path to settings used during recording.\n"
    "      --size=WIDTHxHEIGHT\n"
    "                        Overrides output video size when recording.\n";

// A core that finds its patch itself takes only the one beside the game.
// A game that passed for patched would mislead, so a patch that is not applied ends the start.
constexpr char PATCHES_BESIDE_THE_GAME[] =
    "  -U, --ups=FILE        Refused: %s applies only the IPS patch beside the game\n"
    "                        that has its name.\n"
    "      --bps=FILE        Refused: %s applies only the IPS patch beside the game\n"
    "                        that has its name.\n"
    "      --ips=FILE        Applied only when FILE is the IPS patch beside the game\n"
    "                        that has its name, and refused otherwise.\n";

// Holds three %s where PATCHES_BESIDE_THE_GAME holds two, since the --ips entry there does not
// name the program. The two printf calls differ in their arguments for that reason.
constexpr char NO_PATCHES[] = "  -U, --ups=FILE        Refused: %s applies no patch.\n"
                              "      --bps=FILE        Refused: %s applies no patch.\n"
                              "      --ips=FILE        Refused: %s applies no patch.\n";

constexpr char LAST_OPTIONS[] =
    "      --no-patch        Disables all forms of content patching.\n"
    "  -D, --detach          Not used: the program stays attached to its console.\n"
    "      --max-frames=NUMBER\n"
    "                        Runs for the specified number of frames, then exits.\n"
    "\n";

// "gba|bin|gbz" becomes "a .gba, .bin or .gbz".
std::string spelled_extensions(std::string_view extensions)
{
    // The replacement supplies the dot of each further extension, and "a ." that of the first. At
    // this point "gba|bin|gbz" reads "a .gba, .bin, .gbz".
    std::string text = "a ." + string_replace_substring(extensions, "|", ", .");
    // Just the comma and the space are replaced, so the dot behind them stays. A single extension
    // has no separator: rfind() finds nothing and "a .gba" is returned unchanged.
    if (const size_t last = text.rfind(", "); last != text.npos)
        text.replace(last, 2, " or ");
    return text;
}

// Where the configuration is in this environment, rather than every place that is searched.
std::string configuration_place()
{
    const std::string found = config_main_file_place();
    if (found.empty())
        return "                        Without it, and without HOME or XDG_CONFIG_HOME, the\n"
               "                        defaults apply.\n";
    // The parentheses are needed because + binds tighter than the conditional. A file that exists
    // gives one line ending in a full stop; for one that does not, a comma and a second line come
    // before the full stop.
    return "                        Without it: " + found +
           (path_is_valid(found) ? "" : ",\n                        made at the first start") +
           ".\n";
}

} // namespace

// The usage line shows the caller's program text, while the option texts use self.name. Nothing
// here ends the process; that is left to the caller.
void kesta_print_help(const char *program)
{
    const program_identity &self = program_traits.self;
    std::puts(RULE);
    kesta_print_version();
    std::puts(RULE);
    std::printf("Usage: %s [OPTIONS]... [FILE]\n", program);
    // The string made by spelled_extensions() lives until the whole printf call is done, so its
    // c_str() may be used here but not kept.
    std::printf("Plays %s games: FILE is %s file,\nor a zip or 7z archive that holds one.\n\n",
                self.console, spelled_extensions(self.extensions).c_str());
    std::fputs(FIRST_OPTIONS, stdout);
    if (program_traits.core_ignores_save_directory) {
        std::printf(SAVES_BESIDE_THE_GAME, self.name);
    } else {
        std::fputs(SAVE_OPTION, stdout);
        std::fputs(MADE_AS_FOLDER, stdout);
    }
    std::fputs(STATE_OPTION, stdout);
    std::fputs(MADE_AS_FOLDER, stdout);
    std::fputs(CONFIG_OPTIONS, stdout);
    // Written with fputs because a path may hold a percent sign, which printf would take for a
    // format.
    std::fputs(configuration_place().c_str(), stdout);
    // Five names for the five %s, in --subsystem, --nodevice, --dualanalog, --device and
    // --sram-mode. Another %s in the text needs another argument here, or printf reads one that
    // was not passed.
    std::printf(MORE_OPTIONS, self.name, self.name, self.name, self.name, self.name);
    if (program_traits.core_applies_ips_beside_content)
        std::printf(PATCHES_BESIDE_THE_GAME, self.name, self.name);
    else
        std::printf(NO_PATCHES, self.name, self.name, self.name);
    std::fputs(LAST_OPTIONS, stdout);
}
