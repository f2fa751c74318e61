// The read-only screens about the core, the system, the network, the directories and the
// performance counters.
#include "frontend/frontend_driver.h"
#include "gfx/video_context_driver.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/build_info.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/performance.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/net/net_ifinfo.h"
#include "ruzidaze-common/string/string_format.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Turns what the program knows of the core, the platform, the display, the build and the
// directories into rows of plain text. The screen functions at the end collect their data and hand
// it to the push helpers, which append to the list in `info`, so the order of the calls is the
// order on the screen. Facts that a driver or core doesn't supply are mostly left out or replaced
// by a notice, and the screens return true even then. The counter screens alone give each row a
// type of its own, from which its counter can be told.
void push_line(menu_displaylist_info_t &info, std::string_view text)
{
    screen_push_row(info, text, "", MENU_SETTINGS_INFO_LINE);
}

// An empty value turns the line into a heading for the lines after it, as for the firmware and the
// core's notes.
void push_line(menu_displaylist_info_t &info, uint32_t caption, std::string_view value)
{
    push_line(info, screen_captioned(caption, value));
}

// ---- The core

struct core_list_line {
    uint32_t caption;
    // A pointer to a member, which names one of the lists in `core_info_t` without belonging to
    // any core. `push_core_lists` applies it to the core at hand, so a single loop serves all the
    // lists.
    string_list core_info_t::*list;
};

// The order here is the order on the screen. Another list of strings needs only a new entry.
constexpr core_list_line CORE_LISTS[] = {
    {MENU_TEXT_CATEGORIES, &core_info_t::categories_list},
    {MENU_TEXT_AUTHORS, &core_info_t::authors_list},
    {MENU_TEXT_PERMISSIONS, &core_info_t::permissions_list},
    {MENU_TEXT_LICENSES, &core_info_t::licenses_list},
    {MENU_TEXT_SUPPORTED_EXTENSIONS, &core_info_t::supported_extensions_list},
};

void push_core_lists(menu_displaylist_info_t &info, const core_info_t &core)
{
    for (const auto &[caption, list] : CORE_LISTS) {
        // Without this a core that names no authors, for example, would show a caption with
        // nothing after it.
        if ((core.*list).empty())
            continue;
        // Starts empty for each list. The extensions "bin" and "iso" are joined to "bin, iso".
        std::string joined;
        string_list_join_concat(joined, core.*list, ", ");
        push_line(info, caption, joined);
    }
}

// The control call finds the core by its path and checks its files against the system directory.
// It must come before the loop, which reads the `missing` marks that it brings up to date.
void push_firmware(menu_displaylist_info_t &info, const core_info_t &core)
{
    core_info_ctx_firmware_t search = {core.path, config_get_ptr()->system_directory};
    // A core without firmware never reaches the call. When the call fails, the heading is left out
    // as well, rather than showing marks that may be out of date.
    if (core.firmware.empty() ||
        !core_info_ctl(CORE_INFO_CTL_LIST_UPDATE_MISSING_FIRMWARE, &search))
        return;

    push_line(info, MENU_TEXT_FIRMWARE, "");
    for (const core_info_firmware_t &file : core.firmware) {
        // The description is the only name shown for a file, so a file without one is passed over.
        if (file.desc.empty())
            continue;
        // The two marks are independent. A file that is missing and not optional reads "Missing,
        // Required" in English.
        const std::string status = string_format(
            "%s, %s", menu_hash_to_str(file.missing ? MENU_TEXT_MISSING : MENU_TEXT_PRESENT),
            menu_hash_to_str(file.optional ? MENU_TEXT_OPTIONAL : MENU_TEXT_REQUIRED));
        push_line(info, "\t" + screen_captioned(MENU_TEXT_NAME, file.desc));
        push_line(info, "\t" + screen_captioned(MENU_TEXT_STATUS, status));
    }
}

// ---- The system

struct feature_line {
    uint32_t caption;
    std::string_view feature; // its name in kesta_build_features; empty when every build has it
    // Entries that give no separator get this one; two of those below ask for a space before the
    // colon.
    const char *separator = ": ";
};

// The names must match those in `kesta_build_features` letter for letter, case included. A
// misspelt one raises no error; its line just says "No".
constexpr feature_line FEATURE_LINES[] = {
    {MENU_TEXT_RURORUREZA_SUPPORT, "RurorureZA"},
    {MENU_TEXT_OVERLAY_SUPPORT, ""},
    {MENU_TEXT_COMMAND_INTERFACE_SUPPORT, "Command"},
    {MENU_TEXT_NETWORK_COMMAND_INTERFACE_SUPPORT, "Network Command", " : "},
    {MENU_TEXT_NETWORK_GAMEPAD_SUPPORT, "", " : "},
    {MENU_TEXT_COCOA_SUPPORT, "Cocoa"},
    {MENU_TEXT_PNG_SUPPORT_VPNG, "vpng"},
    {MENU_TEXT_SDL1_2_SUPPORT, "SDL"},
    {MENU_TEXT_SDL2_SUPPORT, "SDL2"},
    {MENU_TEXT_VULKAN_SUPPORT, "Vulkan"},
    {MENU_TEXT_OPENGL_SUPPORT, "OpenGL"},
    {MENU_TEXT_OPENGL_ES_SUPPORT, "OpenGL ES"},
    {MENU_TEXT_THREADING_SUPPORT, "Threads"},
    {MENU_TEXT_KMS_EGL_SUPPORT, "KMS"},
    {MENU_TEXT_UDEV_SUPPORT, "UDEV"},
    {MENU_TEXT_OPENVG_SUPPORT, "OpenVG"},
    {MENU_TEXT_EGL_SUPPORT, "EGL"},
    {MENU_TEXT_X11_SUPPORT, "X11"},
    {MENU_TEXT_WAYLAND_SUPPORT, "wayland"},
    {MENU_TEXT_XVIDEO_SUPPORT, "XVideo"},
    {MENU_TEXT_ALSA_SUPPORT, "ALSA"},
    {MENU_TEXT_OSS_SUPPORT, "OSS"},
    {MENU_TEXT_OPENAL_SUPPORT, "OpenAL"},
    {MENU_TEXT_OPENSL_SUPPORT, "OpenSL"},
    {MENU_TEXT_RSOUND_SUPPORT, "RSound"},
    {MENU_TEXT_ROARAUDIO_SUPPORT, "RoarAudio"},
    {MENU_TEXT_JACK_SUPPORT, "Jack"},
    {MENU_TEXT_PULSEAUDIO_SUPPORT, "PulseAudio"},
    {MENU_TEXT_DIRECTSOUND_SUPPORT, "DirectSound"},
    {MENU_TEXT_XAUDIO2_SUPPORT, "XAudio2"},
    {MENU_TEXT_ZLIB_SUPPORT, "zlib"},
    {MENU_TEXT_7ZIP_SUPPORT, "7zip"},
    {MENU_TEXT_DYNAMIC_LIBRARY_SUPPORT, "External"},
    {MENU_TEXT_DYNAMIC_LOADING_SUPPORT, "Dynamic"},
    {MENU_TEXT_CG_SUPPORT, "Cg"},
    {MENU_TEXT_GLSL_SUPPORT, "GLSL"},
    {MENU_TEXT_HLSL_SUPPORT, "HLSL"},
    {MENU_TEXT_LIBXML2_XML_PARSING_SUPPORT, "libxml2"},
    {MENU_TEXT_SDL_IMAGE_SUPPORT, "SDL_image"},
    {MENU_TEXT_RENDER_TO_TEXTURE_SUPPORT, "FBO"},
    {MENU_TEXT_FFMPEG_SUPPORT, "FFmpeg"},
    {MENU_TEXT_CORETEXT_SUPPORT, "CoreText"},
    {MENU_TEXT_FREETYPE_SUPPORT, "FreeType"},
    {MENU_TEXT_NETPLAY_PEER_TO_PEER_SUPPORT, "Netplay"},
    {MENU_TEXT_PYTHON_SUPPORT, "Python"},
    {MENU_TEXT_VIDEO4LINUX2_SUPPORT, "Video4Linux2"},
    {MENU_TEXT_LIBUSB_SUPPORT, "Libusb"},
};

struct metric_line {
    uint32_t caption;
    display_metric_types metric;
};

// The caption states the unit, since the value is printed as a bare number.
constexpr metric_line METRIC_LINES[] = {
    {MENU_TEXT_DISPLAY_METRIC_WIDTH_MM, DISPLAY_METRIC_MM_WIDTH},
    {MENU_TEXT_DISPLAY_METRIC_HEIGHT_MM, DISPLAY_METRIC_MM_HEIGHT},
    {MENU_TEXT_DISPLAY_METRIC_DPI, DISPLAY_METRIC_DPI},
};

// In the order of frontend_powerstate.
constexpr uint32_t POWER_STATE_TEXTS[] = {MENU_TEXT_NOT_AVAILABLE, MENU_TEXT_NO_SOURCE,
                                          MENU_TEXT_CHARGING, MENU_TEXT_CHARGED,
                                          MENU_TEXT_DISCHARGING};

// Two lines for each port with an automatically configured pad; the other ports are left out.
// Ports are counted from 0 here, so the first pad is at "Port #0".
void push_pads(menu_displaylist_info_t &info)
{
    const input_settings &input = config_get_ptr()->input;
    for (unsigned port = 0; port < MAX_USERS; port++) {
        if (!input.autoconfigured[port])
            continue;
        push_line(info,
                  string_format("Port #%u device name: %s (#%u)", port,
                                input.device_names[port].c_str(), input.device_name_index[port]));
        // Both numbers are printed in decimal: a vendor 0x1234 shows as 4660.
        push_line(info, string_format("Port #%u device VID/PID: %d/%d", port, input.vid[port],
                                      input.pid[port]));
    }
}

// The caller must have checked that `get_powerstate` is set. At 80 percent and charging the result
// is "80% (Charging)" in English; without a power state the text has no brackets.
std::string power_text(const frontend_ctx_driver_t &platform)
{
    // The call wants a place for the seconds, but only the percentage is shown.
    int seconds = 0;
    int percent = 0;
    const frontend_powerstate state = platform.get_powerstate(&seconds, &percent);
    const std::string charge = percent > 0 ? string_format("%d%%", percent) : "";
    // The state is used directly as an index, so a new value in `frontend_powerstate` needs its
    // text at the same position in the table.
    const std::string name = menu_hash_to_str(POWER_STATE_TEXTS[state]);
    return state == FRONTEND_POWERSTATE_NONE ? charge + " " + name : charge + " (" + name + ")";
}

// The driver's functions are optional pointers, and each is tested before it is called. Only the
// identifier and the rating have a line on every platform.
void push_platform(menu_displaylist_info_t &info, const frontend_ctx_driver_t &platform)
{
    push_line(info, MENU_TEXT_FRONTEND_IDENTIFIER, platform.ident);
    if (platform.get_name)
        push_line(info, MENU_TEXT_FRONTEND_NAME, platform.get_name());
    if (platform.get_os) {
        // Start at 0 so that a driver which leaves them alone gives "0.0" and not a random
        // version.
        int major = 0;
        int minor = 0;
        const std::string name = platform.get_os(&major, &minor);
        // A system "Linux" with major 5 and minor 10 ends the line with "Linux 5.10".
        push_line(info, string_format("%s : %s %d.%d", menu_hash_to_str(MENU_TEXT_FRONTEND_OS),
                                      name.c_str(), major, minor));
    }
    // Shown even without a rating function, in which case it reads -1.
    push_line(info, string_format("%s : %d", menu_hash_to_str(MENU_TEXT_ZELTORATING_LEVEL),
                                  platform.get_rating ? platform.get_rating() : -1));
    if (platform.get_powerstate)
        push_line(info, MENU_TEXT_POWER_SOURCE, power_text(platform));
}

void push_display(menu_displaylist_info_t &info)
{
    gfx_ctx_ident_t context;
    gfx_ctx_ctl(GFX_CTL_IDENT_GET, &context);
    push_line(info, MENU_TEXT_VIDEO_CONTEXT_DRIVER,
              context.ident ? context.ident : menu_hash_to_str(MENU_TEXT_NOT_AVAILABLE));

    for (const auto &[caption, metric] : METRIC_LINES) {
        float value = 0;
        // The request carries only the address of `value`, and the driver writes its answer there.
        gfx_ctx_metrics_t request = {metric, &value};
        // A metric that the driver can't supply gets no line, so it can't be mistaken for a
        // measured "0.00". A value of 96 shows as "96.00".
        if (gfx_ctx_ctl(GFX_CTL_GET_METRICS, &request))
            push_line(info, caption, string_format("%.2f", value));
    }
}

// Every feature gets a line, whether the build has it or not, so two builds can be compared line
// by line.
void push_features(menu_displaylist_info_t &info)
{
    for (const feature_line &line : FEATURE_LINES) {
        // An empty name settles the matter before the search, so such a line always says "Yes".
        const bool present =
            line.feature.empty() ||
            std::ranges::any_of(kesta_build_features(), [&](const build_feature &feature) {
                // Being listed is not enough: the list may hold a feature that is marked as
                // absent, and that one counts as "No".
                return feature.present && feature.name == line.feature;
            });
        push_line(info, string_format("%s%s%s", menu_hash_to_str(line.caption), line.separator,
                                      menu_hash_to_str(present ? MENU_TEXT_YES : MENU_TEXT_NO)));
    }
}

// ---- The directories

// Tries it, since permissions alone say nothing of a full or write-protected card.
bool can_create_directory_in(const std::string &directory)
{
    // `mkdtemp` replaces the six X's in place with characters that make the name unique. They must
    // stay at the end, and the string must be a writable copy.
    std::string probe = fill_pathname_join(directory, ".kestavaneXXXXXX");
    // The empty directory is ruled out before `mkdtemp` runs, since the probe could otherwise land
    // in the current directory and report on the wrong place.
    if (directory.empty() || probe.empty() || !mkdtemp(probe.data()))
        return false;
    // `probe` now holds the name that was really created. The new directory is empty, as `rmdir`
    // requires.
    rmdir(probe.c_str());
    return true;
}

// Existence and writability are tested separately, so a directory on a read-only medium reads
// "true" for the first and "false" for the second. The blank line sets each report off from the
// one before.
void push_directory_report(menu_displaylist_info_t &info, std::string_view heading,
                           const std::string &directory)
{
    const auto truth = [](bool value) { return std::string(value ? "true" : "false"); };
    push_line(info, "");
    push_line(info, heading);
    push_line(info, "- directory name: " + directory);
    push_line(info, "- directory exists: " + truth(path_is_directory(directory)));
    push_line(info, "- directory writable: " + truth(can_create_directory_in(directory)));
}

// ---- The performance counters

void menu_displaylist_push_perfcounter(menu_displaylist_info_t &info,
                                       zelto_perf_counter *const *counters, unsigned count,
                                       unsigned first_type)
{
    info.need_refresh = false;
    if (count == 0)
        screen_push_notice(info, MENU_TEXT_NO_PERFORMANCE_COUNTERS);
    // Gaps are skipped but still counted. If slot 1 is null, slots 0 and 2 get the types
    // `first_type` and `first_type` + 2, so the type less `first_type` is always the counter's
    // index.
    for (unsigned slot = 0; slot < count; slot++) {
        // A counter without an identifier has no text to show.
        if (counters[slot] && counters[slot]->ident)
            screen_push_row(info, counters[slot]->ident, "", first_type + slot);
    }
}

} // namespace

bool screen_core_information(menu_displaylist_info_t &info)
{
    // Filled in by the call below through its address; it stays null if the call sets nothing.
    core_info_t *core = nullptr;
    core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_GET, &core);
    // A core may be known and still have no information loaded. Both cases end in a notice, which
    // is a complete screen, hence true.
    if (!core || !core->config_data) {
        screen_push_notice(info, MENU_TEXT_NO_CORE_INFORMATION_AVAILABLE);
        return true;
    }

    push_line(info, MENU_TEXT_CORE_NAME, core->core_name);
    push_line(info, MENU_TEXT_CORE_LABEL, core->display_name);
    // From here on empty fields are left out, whereas the core's name and label above are shown in
    // any case.
    if (!core->systemname.empty())
        push_line(info, MENU_TEXT_SYSTEM_NAME, core->systemname);
    if (!core->system_manufacturer.empty())
        push_line(info, MENU_TEXT_SYSTEM_MANUFACTURER, core->system_manufacturer);
    push_core_lists(info, *core);
    push_firmware(info, *core);
    // `notes` only decides whether there is a heading; the text below it comes line by line from
    // `note_list`.
    if (!core->notes.empty())
        push_line(info, MENU_TEXT_CORE_NOTES, "");
    for (const string_list_elem &note : core->note_list)
        push_line(info, note.data);
    return true;
}

// The build comes first, then pads, platform, display and features. The platform's part is dropped
// when there is no frontend driver.
bool screen_system_information(menu_displaylist_info_t &info)
{
    push_line(info, MENU_TEXT_BUILD_DATE, kesta_build_date());
    push_line(info, MENU_TEXT_GIT_VERSION, kesta_build_revision());
    push_line(info, kesta_info_get_capabilities(KESTA_CAPABILITIES_COMPILER));
    push_line(info, MENU_TEXT_CPU_FEATURES, kesta_info_get_capabilities(KESTA_CAPABILITIES_CPU));
    push_pads(info);
    if (const frontend_ctx_driver_t *platform = frontend_get_ptr())
        push_platform(info, *platform);
    push_display(info);
    push_features(info);
    return true;
}

bool screen_network_information(menu_displaylist_info_t &info)
{
    // When the interfaces can't be read, an empty list takes their place and the screen has no
    // rows. `value_or` returns a new object, which lives until the loop ends.
    for (const net_ifinfo_entry &entry : net_ifinfo_new().value_or(net_ifinfo_t()))
        push_line(info, "Interface (" + entry.name + ") : " + entry.host + "\n");
    return true;
}

// Tests the directories as the screen is built, by creating and removing a probe in each, so
// opening the screen briefly writes to the disk.
bool screen_debug_information(menu_displaylist_info_t &info)
{
    const auto verdict = [](bool passed) { return std::string(passed ? "passed" : "failed"); };
    const settings_t &settings = *config_get_ptr();
    const std::string &cores = settings.ruzidaze_directory;
    push_line(info, "Directory Tests:");
    push_line(info, "- stat directory... " + verdict(path_is_directory(cores)));
    push_line(info, "- create a directory... " + verdict(can_create_directory_in(cores)));
    // The savefile and savestate directories are those in use at run time, from the global state;
    // the system directory comes from the settings.
    push_directory_report(info, "Savefile Directory", global_get_ptr()->dir.savefile);
    push_directory_report(info, "Savestate Directory", global_get_ptr()->dir.savestate);
    push_directory_report(info, "System Directory", settings.system_directory);
    return true;
}

// Differs from `screen_frontend_counters` in the source of the counters and in the first type,
// which tells the rows of the two screens apart.
bool screen_core_counters(menu_displaylist_info_t &info)
{
    menu_displaylist_push_perfcounter(info, zelto_get_perf_counter_ruzidaze(),
                                      zelto_get_perf_count_ruzidaze(),
                                      MENU_SETTINGS_RUZIDAZE_PERF_COUNTERS_BEGIN);
    return true;
}

// The types start at this screen's own base, and the slot in the frontend's table is added to it.
bool screen_frontend_counters(menu_displaylist_info_t &info)
{
    menu_displaylist_push_perfcounter(info, zelto_get_perf_counter_kesta(),
                                      zelto_get_perf_count_kesta(),
                                      MENU_SETTINGS_PERF_COUNTERS_BEGIN);
    return true;
}
