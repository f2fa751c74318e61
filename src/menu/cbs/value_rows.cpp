/*
 * Finds the operations that step, reset and show the value of a menu row, and supplies them for
 * cheats, remaps, core options, disks, counters, playlists and some single settings.
 * menu_value_row_find looks for the row's type in a table of ranges, then for its label in a
 * second table, and hands back the operations with a value_row. That value_row is all the
 * operations are given: they fetch the settings, managers and driver state they need on each call
 * and keep nothing between calls. An operation that changes how many rows a screen has must finish
 * with menu_value_row_count_changed.
 */
#include "menu/cbs/value_rows.h"

#include "gfx/video_driver.h"
#include "input/input_autodetect.h"
#include "input/input_config.h"
#include "input/input_remapping.h"
#include "intl/text_table.h"
#include "library/playlist.h"
#include "menu/menu_animation.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_hash.h"
#include "runtime/cheats.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core_info.h"
#include "runtime/core_options.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cinttypes>

namespace {

const char *not_available()
{
    return menu_hash_to_str(MENU_TEXT_NOT_AVAILABLE);
}

// The index may come straight from the settings, so one past the names is shown as not available
// instead of being used to read the array.
std::string name_in(std::span<const char *const> names, unsigned index)
{
    return index < names.size() ? names[index] : not_available();
}

// ---- Cheats

constexpr unsigned CHEAT_ROWS = MENU_SETTINGS_CHEAT_END - MENU_SETTINGS_CHEAT_BEGIN + 1;

// The direction is ignored: with only on and off to choose from, Left and Right do the same.
int toggle_cheat(const value_row &row, int)
{
    cheat_manager_toggle_index(row.index);
    return 0;
}

std::string cheat_text(const value_row &row)
{
    // The type range is CHEAT_ROWS long however many cheats there are, so a row can lie past the
    // end of the list. It then has an empty text.
    if (row.index >= cheat_manager_get_buf_size())
        return {};
    const char *code = cheat_manager_get_code(row.index);
    const bool on = cheat_manager_get_code_state(row.index);
    return string_format("%s : (%s)", code ? code : not_available(),
                         menu_hash_to_str(on ? MENU_TEXT_ON : MENU_TEXT_OFF));
}

// Shared by stepping and resetting, so that no change of the count leaves the screen with its old
// rows. The list is resized before the rebuild is requested.
int set_cheat_count(unsigned count)
{
    cheat_manager_realloc(count);
    menu_value_row_count_changed();
    return 0;
}

// A list that was loaded may be longer than the screen; it only cannot grow here.
int step_cheat_count(const value_row &, int direction)
{
    const unsigned count = cheat_manager_get_size();
    // The upper test is >= and not ==, because a loaded list can already be past the limit. With
    // CHEAT_ROWS + 5 cheats Right does nothing, while Left goes down to CHEAT_ROWS + 4.
    const bool at_end = direction < 0 ? count == 0 : count >= CHEAT_ROWS;
    // Adding -1 to an unsigned count wraps to count - 1, which is right only because a count of 0
    // has been caught by at_end. At an end there is neither a resize nor a rebuild.
    return at_end ? 0 : set_cheat_count(count + direction);
}

constexpr value_row_kind CHEAT_ROW = {.step = toggle_cheat, .text = cheat_text};
constexpr value_row_kind CHEAT_COUNT_ROW = {
    step_cheat_count,
    [](const value_row &) { return set_cheat_count(0); },
    [](const value_row &) { return std::to_string(cheat_manager_get_buf_size()); },
};

// ---- Remaps

constexpr unsigned REMAP_ROWS = INPUT_MAX_USERS * INPUT_REMAP_ENTRY_COUNT;
// The order is that of the stored axis ids, which remap_text uses as indexes: id 2 reads "Right
// Analog X".
constexpr const char *AXIS_NAMES[INPUT_REMAP_AXIS_COUNT] = {"Left Analog X", "Left Analog Y",
                                                            "Right Analog X", "Right Analog Y"};

// A button of one user, or one of the four stick axes that follow the buttons.
struct remap_slot {
    // The rows of a user follow one another, INPUT_REMAP_ENTRY_COUNT at a time. An index of that
    // count plus 3 is therefore control 3 of user 1. REMAP_ROWS bounds the index, so `user` stays
    // below INPUT_MAX_USERS.
    explicit remap_slot(const value_row &row)
        : user(row.index / INPUT_REMAP_ENTRY_COUNT), control(row.index % INPUT_REMAP_ENTRY_COUNT)
    {
    }

    bool is_axis() const { return control >= KESTA_JOYPAD_BUTTON_COUNT; }
    // A button can only be mapped to a button and an axis to an axis, and the ids of both groups
    // count from 0.
    unsigned choices() const
    {
        return is_axis() ? INPUT_REMAP_AXIS_COUNT : KESTA_JOYPAD_BUTTON_COUNT;
    }
    // Refers to the entry in the settings itself, so assigning to it changes the remap at once.
    unsigned &id() const { return config_get_ptr()->input.remap_ids[user][control]; }

    unsigned user;
    unsigned control;
};

int step_remap(const value_row &row, int direction)
{
    const remap_slot slot(row);
    // The sum is done in signed 64 bits so that Left on 0 gives -1 and is clamped back to 0. In
    // unsigned arithmetic it would wrap and be clamped to the highest id instead. Unlike the
    // shader choices, a remap stops at both ends, and an id that was out of range is pulled in to
    // the last one.
    slot.id() = static_cast<unsigned>(
        std::clamp<int64_t>(int64_t{slot.id()} + direction, 0, slot.choices() - 1));
    return 0;
}

int reset_remap(const value_row &row)
{
    const remap_slot slot(row);
    // Maps the control to itself. As axis ids count from 0, the control numbered
    // KESTA_JOYPAD_BUTTON_COUNT + 2 goes back to id 2.
    slot.id() = slot.is_axis() ? slot.control - KESTA_JOYPAD_BUTTON_COUNT : slot.control;
    return 0;
}

// A button goes by the name that the pad's profile has for it, where there is one.
std::string remap_text(const value_row &row)
{
    const remap_slot slot(row);
    if (slot.is_axis())
        return name_in(AXIS_NAMES, slot.id());
    // The id is about to be used as an index into the user's binds, and a settings value need not
    // be in range.
    if (slot.id() >= slot.choices())
        return not_available();
    const zelto_keybind &bind = config_get_ptr()->input.binds[slot.user][slot.id()];
    const std::string bound =
        input_config_get_bind_string(bind, input_get_auto_bind(slot.user, slot.id()));
    const auto mentions = [&](const char *word) { return bound.find(word) != std::string::npos; };
    // The bind string is used only if it mentions "Auto" and is not marked "(N/A)". Otherwise the
    // bind's own description is shown, or nothing if it is null, since a std::string must not be
    // built from a null pointer.
    if (mentions("Auto") && !mentions("(N/A)"))
        return bound;
    return bind.desc ? bind.desc : "";
}

int forget_remap_file(const value_row &)
{
    global_get_ptr()->name.remapfile.clear();
    input_remapping_set_defaults();
    return 0;
}

constexpr value_row_kind REMAP_ROW = {step_remap, reset_remap, remap_text};
constexpr value_row_kind REMAP_FILE_ROW = {
    .reset = forget_remap_file,
    .text = [](const value_row &) { return fill_pathname_base(global_get_ptr()->name.remapfile); },
};

// ---- Core options and disks

int step_core_option(const value_row &row, int direction)
{
    // The index is passed by address and `row` is const, so the call is given a copy.
    unsigned index = row.index;
    runloop_ctl(direction < 0 ? RUNLOOP_CTL_CORE_OPTION_PREV : RUNLOOP_CTL_CORE_OPTION_NEXT,
                &index);
    return 0;
}

int reset_core_option(const value_row &row)
{
    core_option_set_default(runloop_system_info().core_options, row.index);
    return 0;
}

std::string core_option_text(const value_row &row)
{
    const char *choice = core_option_get_val(runloop_system_info().core_options, row.index);
    return choice ? choice : "";
}

int step_disk(const value_row &, int direction)
{
    event_cmd_ctl(direction < 0 ? EVENT_CMD_DISK_PREV : EVENT_CMD_DISK_NEXT);
    return 0;
}

// The index after the last image means that there is no disk, for which no language has a text.
std::string disk_text(const value_row &)
{
    const zelto_disk_control_callback &disks = runloop_system_info().disk_control_cb;
    // A core need not provide disk control, so both callbacks are checked before either is called.
    if (!disks.get_num_images || !disks.get_image_index)
        return {};
    const unsigned index = disks.get_image_index();
    // Images are shown counting from 1. With three images, index 0 reads "1", index 2 reads "3",
    // and index 3 gets TEXT_MISSING.
    return index < disks.get_num_images() ? std::to_string(index + 1) : TEXT_MISSING;
}

constexpr value_row_kind CORE_OPTION_ROW = {step_core_option, reset_core_option, core_option_text};
constexpr value_row_kind GAME_OPTIONS_ROW = {
    .text = [](const value_row &) { return fill_pathname_base(global_get_ptr()->name.base); },
};
constexpr value_row_kind DISK_ROW = {.step = step_disk, .text = disk_text};

// ---- Performance counters

using counter_table = zelto_perf_counter **(*)();

// The table is a template argument, so one body serves both sets of counters and still fits the
// plain function pointers of value_row_kind. An entry of the table may be null and is then left
// alone.
template <counter_table table> int reset_counter(const value_row &row)
{
    if (zelto_perf_counter *counter = table()[row.index])
        counter->total = counter->call_cnt = 0;
    return 0;
}

template <counter_table table> std::string counter_text(const value_row &row)
{
    // Counters keep running, so the screen has to be drawn again.
    menu_animation_ctl(MENU_ANIMATION_CTL_SET_ACTIVE, nullptr);
    const zelto_perf_counter *counter = table()[row.index];
    const uint64_t calls = counter ? counter->call_cnt : 0;
    // This covers a missing counter as well as one that has not run yet, and keeps the division
    // below from dividing by zero. A total of 1000 ticks over 3 calls reads "333 ticks, 3 runs."
    if (calls == 0)
        return {};
    return string_format("%" PRIu64 " ticks, %" PRIu64 " runs.", counter->total / calls, calls);
}

template <counter_table table>
constexpr value_row_kind COUNTER_ROW = {.reset = reset_counter<table>, .text = counter_text<table>};

// ---- Playlist associations. The row's label is the playlist's path.

std::string associated_core(const value_row &row)
{
    // Associations are kept under the playlist's file name without its directory. A playlist that
    // has none gets PLAYLIST_DETECT_CORE, which the other functions here treat as no core chosen.
    return menu_playlist_find_associated_core(path_basename(row.label))
        .value_or(PLAYLIST_DETECT_CORE);
}

// Without a core of the list, a playlist counts as standing on the first. Only Right wraps.
int step_association(const value_row &row, int direction)
{
    if (!core_info_installed_cores())
        return -1;
    const std::vector<core_info_t> &cores = core_info_installed_cores()->list;
    // Without this, the remainder below would be taken by zero and cores[next] would read from an
    // empty list.
    if (cores.empty())
        return 0;
    const auto found = std::ranges::find(cores, associated_core(row), &core_info_t::path);
    const size_t place = found == cores.end() ? 0 : found - cores.begin();
    // Raising the place to at least 1 before subtracting keeps Left on place 0 from wrapping in
    // unsigned arithmetic. Out of four cores, Right on place 3 gives (3 + 1) % 4 = 0, and Left on
    // place 2 gives 1. A playlist without a core of the list goes to the second core on Right and
    // to the first on Left.
    const size_t next = direction > 0 ? (place + 1) % cores.size() : std::max<size_t>(place, 1) - 1;
    menu_playlist_associate_core(path_basename(row.label), cores[next].path);
    return 0;
}

int reset_association(const value_row &row)
{
    if (!core_info_installed_cores())
        return -1;
    menu_playlist_associate_core(path_basename(row.label), PLAYLIST_DETECT_CORE);
    return 0;
}

std::string association_text(const value_row &row)
{
    const std::string core = associated_core(row);
    if (core == PLAYLIST_DETECT_CORE)
        return "N/A";
    // A core that has no display name is shown by its stored path.
    return core_info_list_get_display_name(core_info_installed_cores(), core).value_or(core);
}

constexpr value_row_kind ASSOCIATION_ROW = {step_association, reset_association, association_text};

// ---- The picture

int step_resolution(const value_row &, int direction)
{
    video_driver_ctl(direction < 0 ? KESTA_DISPLAY_CTL_GET_PREV_VIDEO_OUT
                                   : KESTA_DISPLAY_CTL_GET_NEXT_VIDEO_OUT);
    return 0;
}

int reset_resolution(const value_row &)
{
    // The current id is cleared before the size is asked for. If the query fails, no mode is set
    // and no message appears, though the id stays at 0.
    global_get_ptr()->console.screen.resolutions.current.id = 0;
    unsigned width = 0;
    unsigned height = 0;
    if (video_driver_get_video_output_size(&width, &height)) {
        video_driver_set_video_mode(width, height, true);
        runloop_msg_queue_push("Resetting to: DEFAULT", 1, 100, true);
    }
    return 0;
}

std::string resolution_text(const value_row &)
{
    unsigned width = 0;
    unsigned height = 0;
    if (!video_driver_get_video_output_size(&width, &height))
        return not_available();
    return string_format("%ux%u", width, height);
}

int remove_video_filter(const value_row &)
{
    // The path is emptied first, so that the reinit already finds no filter in the settings.
    config_get_ptr()->video.softfilter_plugin.clear();
    event_cmd_ctl(EVENT_CMD_REINIT);
    return 0;
}

std::string video_filter_text(const value_row &)
{
    const std::string &path = config_get_ptr()->video.softfilter_plugin;
    return path.empty() ? not_available() : fill_short_pathname_representation(path);
}

std::string default_filter_text(const value_row &)
{
    return menu_hash_to_str(config_get_ptr()->video.smooth ? MENU_TEXT_LINEAR : MENU_TEXT_NEAREST);
}

// ---- Rows that only have a text of their own

std::string state_slot_text(const value_row &)
{
    // The slot -1 reads "-1 (Auto)", while slot 3 reads just "3".
    const int slot = config_get_ptr()->state_slot;
    return std::to_string(slot) + (slot == -1 ? " (Auto)" : "");
}

std::string configuration_text(const value_row &)
{
    const std::string &path = global_get_ptr()->path.config;
    return path.empty() ? menu_hash_to_str(MENU_TEXT_DEFAULT) : fill_pathname_base(path);
}

// In these three lists a name's position is the value kept in the settings, so a poll type of 1
// reads "Normal". Reordering a list would give stored values other names.
constexpr const char *POLL_TYPES[] = {"Early", "Normal", "Late"};
constexpr const char *MENU_COMBINATIONS[] = {"None", "Down + L1 + R1 + Y", "L3 + R3"};
constexpr const char *KEYBOARD_PADS[] = {"None", "iPega PG-9017", "8-bitty", "SNES30 8bitdo"};

// The names and the settings field are template arguments because a text operation is a plain
// function pointer and cannot carry them as data.
template <const auto &names, unsigned input_settings::*field>
std::string input_choice_text(const value_row &)
{
    return name_in(names, config_get_ptr()->input.*field);
}

// ---- The table

struct kind_by_type {
    unsigned first;
    unsigned count;
    // Has to be a reference: the shader kinds are defined in another file, so their values are
    // unknown here at compile time, but their addresses may stand in the constexpr table below.
    const value_row_kind &kind;
};

// The counts set the highest index that an operation can be given, and some operations use it on
// an array without a check of their own. Raising a count therefore needs a look at the operations
// of that kind. The last two ranges have no count of their own and run up to the base of the next
// range.
constexpr kind_by_type KINDS_BY_TYPE[] = {
    {MENU_SETTINGS_SHADER_PARAMETER_0, GFX_MAX_PARAMETERS, SHADER_PARAMETER_ROW},
    {MENU_SETTINGS_SHADER_PRESET_PARAMETER_0, GFX_MAX_PARAMETERS, SHADER_PRESET_PARAMETER_ROW},
    {MENU_SETTINGS_SHADER_PASS_0, GFX_MAX_SHADERS, SHADER_PASS_ROW},
    {MENU_SETTINGS_SHADER_PASS_FILTER_0, GFX_MAX_SHADERS, SHADER_FILTER_ROW},
    {MENU_SETTINGS_SHADER_PASS_SCALE_0, GFX_MAX_SHADERS, SHADER_SCALE_ROW},
    {MENU_SETTINGS_CORE_DISK_OPTIONS_DISK_INDEX, 1, DISK_ROW},
    {MENU_SETTINGS_RUZIDAZE_PERF_COUNTERS_BEGIN, MAX_COUNTERS,
     COUNTER_ROW<zelto_get_perf_counter_ruzidaze>},
    {MENU_SETTINGS_PERF_COUNTERS_BEGIN, MAX_COUNTERS, COUNTER_ROW<zelto_get_perf_counter_kesta>},
    {MENU_SETTINGS_CHEAT_BEGIN, CHEAT_ROWS, CHEAT_ROW},
    {MENU_SETTINGS_INPUT_DESC_BEGIN, REMAP_ROWS, REMAP_ROW},
    {MENU_SETTINGS_CORE_OPTION_CREATE, 1, GAME_OPTIONS_ROW},
    {CORE_OPTION_ENTRY_BASE, PLAYLIST_ASSOCIATION_ENTRY_BASE - CORE_OPTION_ENTRY_BASE,
     CORE_OPTION_ROW},
    {PLAYLIST_ASSOCIATION_ENTRY_BASE, ACHIEVEMENT_ENTRY_BASE - PLAYLIST_ASSOCIATION_ENTRY_BASE,
     ASSOCIATION_ROW},
};

struct kind_by_label {
    std::string_view label;
    value_row_kind kind;
};

// Holds copies of the kinds and not references, so the braced kinds can be written in place. As
// SHADER_PASS_COUNT_ROW comes from another file, the table cannot be constexpr.
const kind_by_label KINDS_BY_LABEL[] = {
    {"video_shader_num_passes", SHADER_PASS_COUNT_ROW},
    {"cheat_num_passes", CHEAT_COUNT_ROW},
    {"remap_file_load", REMAP_FILE_ROW},
    {"screen_resolution", {step_resolution, reset_resolution, resolution_text}},
    {"video_filter", {.reset = remove_video_filter, .text = video_filter_text}},
    {"video_shader_default_filter", {.text = default_filter_text}},
    {"state_slot", {.text = state_slot_text}},
    {"configurations", {.text = configuration_text}},
    {"input_poll_type_behavior",
     {.text = input_choice_text<POLL_TYPES, &input_settings::poll_type_behavior>}},
    {"input_menu_toggle_gamepad_combo",
     {.text = input_choice_text<MENU_COMBINATIONS, &input_settings::menu_toggle_gamepad_combo>}},
    {"keyboard_gamepad_mapping_type",
     {.text = input_choice_text<KEYBOARD_PADS, &input_settings::keyboard_gamepad_mapping_type>}},
};

} // namespace

// Types come first: the label of an indexed row may be any text from a file.
value_row_match menu_value_row_find(std::string_view label, unsigned type)
{
    for (const auto &[first, count, kind] : KINDS_BY_TYPE) {
        // The subtraction is made only when it cannot wrap, and no sum of first and count is
        // needed that might overflow. For a range of 10 from 100, type 105 matches with index 5,
        // while 110 gives 10, which is not below the count.
        if (type >= first && type - first < count)
            return {kind, {type - first, label}};
    }
    const auto found = std::ranges::find(KINDS_BY_LABEL, label, &kind_by_label::label);
    // A row found in neither table gets a kind whose operations are all null, so callers must test
    // an operation before they call it. The label is a view of the caller's text and stays valid
    // only as long as that text does.
    return {found != std::end(KINDS_BY_LABEL) ? found->kind : value_row_kind{}, {0, label}};
}

void menu_value_row_count_changed()
{
    menu_entries_request_refresh();
    menu_driver_ctl(KESTA_MENU_CTL_SET_PREVENT_POPULATE);
}
