#include "runtime/build_info.h"
#include "runtime/command_line.h"

#include <cstdio>

namespace {

constexpr char RULE[] = "===================================================================";

constexpr char OPTIONS[] =
    "  -h, --help            Show this help message.\n"
    "  -v, --verbose         Verbose logging.\n"
    "      --log-file=FILE   Log messages to FILE.\n"
    "      --version         Show version.\n"
    "      --features        Prints available features compiled into program.\n"
    "      --menu            Do not require content or libzelto core to be loaded,\n"
    "                        starts directly in menu. If no arguments are passed to\n"
    "                        the program, it is equivalent to using --menu as only argument.\n"
    "  -s, --save=PATH       Path for save files (*.srm).\n"
    "  -S, --savestate=PATH  Path for the save state files (*.state).\n"
    "  -f, --fullscreen      Start the program in fullscreen regardless of config settings.\n"
    "  -c, --config=FILE     Path for config file.\n"
    "\t\tBy default looks for config in $XDG_CONFIG_HOME/kestavane/kestavane.cfg,\n"
    "\t\t$HOME/.config/kestavane/kestavane.cfg,\n"
    "\t\tand $HOME/.kestavane.cfg.\n"
    "\t\tIf a default config is not found, the program will attempt to create one based on the "
    "skeleton config (/mnt/Kestavane/kestavane.cfg).\n"
    "      --appendconfig=FILE\n"
    "                        Extra config files are loaded in, and take priority over\n"
    "                        config selected in -c (or default). Multiple configs are\n"
    "                        delimited by '|'.\n"
    "      --subsystem=NAME  Use a subsystem of the libzelto core. Multiple content\n"
    "                        files are loaded as multiple arguments. If a content\n"
    "                        file is skipped, use a blank (\"\") command line argument.\n"
    "                        Content must be loaded in an order which depends on the\n"
    "                        particular subsystem used. See verbose log output to learn\n"
    "                        how a particular subsystem wants content to be loaded.\n"
    "\n"
    "  -N, --nodevice=PORT\n"
    "                        Disconnects controller device connected to PORT (1 to 16).\n"
    "  -A, --dualanalog=PORT\n"
    "                        Connect a DualAnalog controller to PORT (1 to 16).\n"
    "  -d, --device=PORT:ID\n"
    "                        Connect a generic device into PORT of the device (1 to 16).\n"
    "                        Format is PORT:ID, where ID is a number corresponding to the "
    "particular device.\n"
    "  -P, --bsvplay=FILE    Playback a BSV movie file.\n"
    "  -R, --bsvrecord=FILE  Start recording a BSV movie file from the beginning.\n"
    "      --eof-exit        Exit upon reaching the end of the BSV movie file.\n"
    "  -M, --sram-mode=MODE  SRAM handling mode. MODE can be 'noload-nosave',\n"
    "                        'noload-save', 'load-nosave' or 'load-save'.\n"
    "                        Note: 'noload-save' implies that save files *WILL BE OVERWRITTEN*.\n"
    "  -H, --host            Host netplay as user 1.\n"
    "  -C, --connect=HOST    Connect to netplay server as user 2.\n"
    "      --port=PORT       Port used to netplay. Default is 55435.\n"
    "  -F, --frames=NUMBER   Sync frames when using netplay.\n"
    "      --spectate        Connect to netplay server as spectator.\n"
    "      --nick=NICK       Picks a username (for use with netplay). Not mandatory.\n"
    "      --command         Sends a command over UDP to an already running program process.\n"
    "      Available commands are listed if command is invalid.\n"
    "  -r, --record=FILE     Path to record video file.\n"
    "        Using .mkv extension is recommended.\n"
    "      --recordconfig    Path to settings used during recording.\n"
    "      --size=WIDTHxHEIGHT\n"
    "                        Overrides output video size when recording.\n"
    "  -U, --ups=FILE        Specifies path for UPS patch that will be applied to content.\n"
    "      --bps=FILE        Specifies path for BPS patch that will be applied to content.\n"
    "      --ips=FILE        Specifies path for IPS patch that will be applied to content.\n"
    "      --no-patch        Disables all forms of content patching.\n"
    "  -D, --detach          Detach program from the running console. Not relevant for all "
    "platforms.\n"
    "      --max-frames=NUMBER\n"
    "                        Runs for the specified number of frames, then exits.\n"
    "\n";

} // namespace

void kesta_print_help(const char *program)
{
    std::puts(RULE);
    kesta_print_version();
    std::puts(RULE);
    std::printf("Usage: %s [OPTIONS]... [FILE]\n", program);
    std::fputs(OPTIONS, stdout);
}
