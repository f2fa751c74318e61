/*
 * Answers what the renderers ask by querying the video driver, the menu's entries, its navigation
 * and its keyboard input. Nothing is stored here, so each answer is current. Only setting the
 * first row and handling a tap change the menu's state.
 */
#include "menu/drivers/menu_renderer.h"

#include "gfx/video_driver.h"
#include "menu/menu_driver_interface.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

std::string keyboard_text(menu_input_ctl_state request)
{
    // The request stores a pointer to the input's own text; the copy stays valid when that text
    // changes.
    const char *text = nullptr;
    menu_input_ctl(request, &text);
    return std::string(string_or_empty(text));
}

bool line_is_secret()
{
    // A label that belongs to no setting counts as not secret.
    const kesta_setting_t *setting =
        menu_setting_find(keyboard_text(MENU_INPUT_CTL_KEYBOARD_LABEL_SETTING));
    return setting && (setting->flags & SD_FLAG_SECRET);
}

} // namespace

uint64_t menu_renderer_frame_count()
{
    uint64_t *count = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_GET_FRAME_COUNT, &count);
    return *count;
}

size_t menu_renderer_first_row()
{
    size_t row = 0;
    menu_entries_ctl(MENU_ENTRIES_CTL_START_GET, &row);
    return row;
}

void menu_renderer_set_first_row(size_t row)
{
    menu_entries_ctl(MENU_ENTRIES_CTL_SET_START, &row);
}

bool menu_renderer_shows_cursor()
{
    const settings_t &settings = *config_get_ptr();
    return settings.menu.mouse.enable &&
           (settings.video.fullscreen || !video_driver_ctl(KESTA_DISPLAY_CTL_HAS_WINDOWED));
}

std::string menu_renderer_keyboard_message()
{
    bool typing = false;
    menu_input_ctl(MENU_INPUT_CTL_KEYBOARD_DISPLAY, &typing);
    if (!typing)
        return {};
    std::string line = keyboard_text(MENU_INPUT_CTL_KEYBOARD_BUFF_PTR);
    // One star for each byte: "abc" becomes "***", so only the length shows.
    if (line_is_secret())
        line.assign(line.size(), '*');
    return keyboard_text(MENU_INPUT_CTL_KEYBOARD_LABEL) + '\n' + line;
}

int menu_renderer_tap_entry(const menu_ctx_pointer_t &tap)
{
    // MENU_NO_ENTRY is the largest unsigned value and so ends here too.
    if (tap.ptr >= menu_entries_get_size())
        return 0;
    if (tap.ptr == menu_navigation_get_selection() && tap.cbs && tap.cbs->action_select)
        return menu_entry_action(*tap.entry, tap.ptr, MENU_ACTION_SELECT);
    // Reached by the first tap, and by a tap on the selected entry if that has no select action.
    menu_navigation_set_selection(tap.ptr);
    bool scroll = false;
    menu_navigation_ctl(MENU_NAVIGATION_CTL_SET, &scroll);
    return 0;
}
