/*
 * Runs one frame of the menu: the label on top of the screen stack decides whether a help box, an
 * info box, a bind prompt or a plain list handles the action. The box steps leave their text in
 * menu_state.msg, and the steps note what must be drawn as bits in the handle's state.
 * generic_menu_iterate then pops the stack if a box asked to close and runs the input follow-up if
 * one was requested. Apart from the handle, the only state held here between frames is the start
 * time of the welcome screen.
 */
#include "menu/menu_iterate.h"

#include "input/input_autodetect.h"
#include "input/input_config.h"
#include "menu/menu_display.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_hash.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "online/razorov.h"
#include "runtime/config/settings.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

enum action_iterate_type {
    ITERATE_TYPE_DEFAULT,
    ITERATE_TYPE_HELP,
    ITERATE_TYPE_INFO,
    ITERATE_TYPE_BIND,
};

// The screens that are a box over the rows of the screen below.
constexpr std::pair<std::string_view, action_iterate_type> BOX_SCREENS[] = {
    {"custom_bind", ITERATE_TYPE_BIND},
    {"custom_bind_all", ITERATE_TYPE_BIND},
    {"info_screen", ITERATE_TYPE_INFO},
    {"help", ITERATE_TYPE_HELP},
    {"help_controls", ITERATE_TYPE_HELP},
    {"help_what_is_a_core", ITERATE_TYPE_HELP},
    {"help_loading_content", ITERATE_TYPE_HELP},
    {"help_scanning_content", ITERATE_TYPE_HELP},
    {"help_change_virtual_gamepad", ITERATE_TYPE_HELP},
    {"help_audio_video_troubleshooting", ITERATE_TYPE_HELP},
    {"razorov_description", ITERATE_TYPE_HELP},
};

// The controls and achievement screens are absent because help_text builds those two before it
// searches this table.
constexpr std::pair<menu_help_type, menu_help_key> HELP_TEXTS[] = {
    {MENU_HELP_WELCOME, HELP_KEY_WELCOME},
    {MENU_HELP_EXTRACT, HELP_KEY_EXTRACT},
    {MENU_HELP_LOADING_CONTENT, HELP_KEY_LOADING_CONTENT},
    {MENU_HELP_WHAT_IS_A_CORE, HELP_KEY_WHAT_IS_A_CORE},
    {MENU_HELP_CHANGE_VIRTUAL_GAMEPAD, HELP_KEY_CHANGE_VIRTUAL_GAMEPAD},
    {MENU_HELP_AUDIO_VIDEO_TROUBLESHOOTING, HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING},
    {MENU_HELP_SCANNING_CONTENT, HELP_KEY_SCANNING_CONTENT},
};

// The ids index the first user's binds directly, so pad buttons and hotkeys share one table. The
// lines of the text come out in this order.
constexpr std::pair<unsigned, menu_text_key> EXPLAINED_CONTROLS[] = {
    {ZELTO_DEVICE_ID_JOYPAD_UP, MENU_TEXT_SCROLL_UP},
    {ZELTO_DEVICE_ID_JOYPAD_DOWN, MENU_TEXT_SCROLL_DOWN},
    {ZELTO_DEVICE_ID_JOYPAD_A, MENU_TEXT_CONFIRM_OK},
    {ZELTO_DEVICE_ID_JOYPAD_B, MENU_TEXT_BACK},
    {ZELTO_DEVICE_ID_JOYPAD_SELECT, MENU_TEXT_INFO},
    {ZELTO_DEVICE_ID_JOYPAD_START, MENU_TEXT_DEFAULTS},
    {KESTA_MENU_TOGGLE, MENU_TEXT_TOGGLE_MENU},
    {KESTA_QUIT_KEY, MENU_TEXT_QUIT},
    {ZELTO_DEVICE_ID_JOYPAD_X, MENU_TEXT_TOGGLE_KEYBOARD},
};

constexpr size_t MESSAGE_SIZE = 4096;
constexpr int64_t WELCOME_USEC = 2'000'000;

// Empty until the first frame of a welcome screen; push_help_screen empties it again so that each
// new screen starts its own count.
std::optional<int64_t> welcome_shown_at;

action_iterate_type type_of_top_screen()
{
    const item_file *top = menu_entries_get_last_stack();
    for (const auto &[label, type] : BOX_SCREENS) {
        if (top && top->label == label)
            return type;
    }
    return ITERATE_TYPE_DEFAULT;
}

std::string help_of(uint32_t key)
{
    std::array<char, MESSAGE_SIZE> text;
    // Makes the buffer a valid empty string even if the lookup writes nothing into it.
    text[0] = '\0';
    menu_hash_get_help(key, text);
    return text.data();
}

std::string controls_text()
{
    std::string text = help_of(HELP_KEY_CONTROLS);
    for (const auto &[id, name] : EXPLAINED_CONTROLS) {
        const std::string bind = input_config_get_bind_string(config_get_ptr()->input.binds[0][id],
                                                              input_get_auto_bind(0, id));
        // Pads the bind to 20 characters and cuts it at 63: a bind of 8 characters is followed by
        // 12 spaces, one of 70 loses its last 7.
        text += string_format("[%s]: %-20.63s\n", menu_hash_to_str(name), bind.c_str());
    }
    return text;
}

std::string achievement_text(unsigned index)
{
    razorov_ctx_desc_t description = {.idx = index};
    razorov_ctl(RAZOROV_CTL_GET_DESCRIPTION, &description);
    return description.s;
}

std::string help_text(const menu_handle_t &menu)
{
    if (menu.help_screen_type == MENU_HELP_CONTROLS)
        return controls_text();
    if (menu.help_screen_type == MENU_HELP_RAZOROV_DESCRIPTION)
        return achievement_text(menu.help_screen_id);
    for (const auto &[type, key] : HELP_TEXTS) {
        if (type == menu.help_screen_type)
            return help_of(key);
    }
    return {};
}

// Two help screens end by themselves.
bool help_is_over(menu_help_type type)
{
    // Reads the flag and clears it in one step, so one finished extraction does not end the next
    // help screen too.
    if (type == MENU_HELP_EXTRACT)
        return std::exchange(config_get_ptr()->bundle_finished, false);
    if (type != MENU_HELP_WELCOME)
        return false;
    const int64_t now = zelto_get_time_usec();
    // Only the first call stores the time. With a start at 5'000'000, a frame at 7'000'000 still
    // shows the screen and one at 7'000'001 ends it.
    welcome_shown_at = welcome_shown_at.value_or(now);
    return now - *welcome_shown_at > WELCOME_USEC;
}

void show_box(menu_handle_t &menu, std::string text, bool closes)
{
    menu.menu_state.msg = std::move(text);
    menu.state.set(MENU_STATE_RENDER_MESSAGEBOX).set(MENU_STATE_POST_ITERATE);
    // Writes the bit either way, so a box that stays open also withdraws an earlier request. The
    // pop itself waits until the end of generic_menu_iterate.
    menu.state.set(MENU_STATE_POP_STACK, closes);
}

void iterate_help(menu_handle_t &menu, menu_action action)
{
    // Asked before the action is looked at, so the finished flag is consumed even when OK closes
    // the screen in the same frame. The type is cleared last because help_text picks the text by
    // it.
    const bool over = help_is_over(menu.help_screen_type);
    show_box(menu, help_text(menu), over || action == MENU_ACTION_OK);
    if (over)
        menu.help_screen_type = MENU_HELP_NONE;
}

void iterate_info(menu_handle_t &menu, menu_action action)
{
    const kesta_setting_t *setting = menu_entries_get_setting(menu_navigation_get_selection());
    show_box(menu, help_of(setting ? menu_hash_calculate(setting->name) : 0),
             action == MENU_ACTION_OK);
}

void iterate_bind(menu_handle_t &menu)
{
    if (menu_input_ctl(MENU_INPUT_CTL_BIND_ITERATE, &menu.menu_state.msg))
        menu_entry_go_back();
    else
        menu.state.set(MENU_STATE_RENDER_MESSAGEBOX);
}

void push_help_screen()
{
    welcome_shown_at.reset();
    menu_displaylist_info_t info = {.list = menu_entries_get_menu_stack_ptr(),
                                    .label = "help",
                                    .directory_ptr = menu_navigation_get_selection()};
    menu_displaylist_ctl(DISPLAYLIST_HELP, &info);
}

// False when the menu is to close.
bool iterate_list(menu_handle_t &menu, menu_action action)
{
    // The list may have shrunk below the cursor: with the selection at 12 and 5 rows left, the
    // action goes to row 4.
    const size_t row = std::min(menu_navigation_get_selection(), menu_entries_get_size() - 1);
    // A load that fails altogether takes the menu with it.
    if (menu_entry_action(menu_entry_get(row, false), row, action) != 0 || menu_handle() != &menu)
        return false;
    // Reached only while the handle is still the current one; after an action that freed it,
    // writing to `menu` would touch a dead object.
    menu.state.set(MENU_STATE_POST_ITERATE);
    if (menu.push_help_screen)
        push_help_screen();
    return true;
}

} // namespace

int generic_menu_iterate(menu_handle_t &menu, void *, menu_action action)
{
    menu.menu_state.msg.clear();
    if (action != MENU_ACTION_NOOP || menu_entries_ctl(MENU_ENTRIES_CTL_NEEDS_REFRESH) ||
        menu_display_ctl(MENU_DISPLAY_CTL_UPDATE_PENDING))
        menu.state.set(MENU_STATE_RENDER_FRAMEBUFFER);

    switch (type_of_top_screen()) {
    case ITERATE_TYPE_HELP:
        iterate_help(menu, action);
        break;
    case ITERATE_TYPE_INFO:
        iterate_info(menu, action);
        break;
    case ITERATE_TYPE_BIND:
        iterate_bind(menu);
        break;
    case ITERATE_TYPE_DEFAULT:
        // Only the list can end the frame early, and it leaves before any further use of the
        // handle.
        if (!iterate_list(menu, action))
            return -1;
        break;
    }
    menu.state.set(MENU_STATE_BLIT);

    // Nothing is rendered while the window is idle, so the request must not wait to be cleared.
    if (menu.state[MENU_STATE_POP_STACK])
        menu_entries_pop_stack(nullptr);
    // One request pops one screen; a bit left set would pop another after the next list frame.
    menu.state.reset(MENU_STATE_POP_STACK);
    return menu.state[MENU_STATE_POST_ITERATE] && menu_input_post_iterate(action) != 0 ? -1 : 0;
}

bool generic_menu_init_list(menu_handle_t &)
{
    // Two lists are involved: the stack gets the entry for the screen itself, the selection buffer
    // gets its rows.
    menu_displaylist_info_t info = {.list = menu_entries_get_selection_buf_ptr(),
                                    .label = menu_hash_to_str(MENU_TEXT_MAIN_MENU)};
    menu_entries_push(menu_entries_get_menu_stack_ptr(), "", info.label, 0, 0, 0);
    menu_displaylist_show(DISPLAYLIST_MAIN_MENU, info);
    return true;
}
