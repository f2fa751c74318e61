/*
 * Opens a line of typed text for the menu and puts the finished text to use. menu_line_start
 * records the request in menu_line and starts the keyboard's line with the callback that came with
 * it. The callbacks below differ only in the function they hand to complete, which runs it on a
 * text that is not empty and then closes the line. Those functions learn from menu_line which
 * setting or row the text is for, so its fields must stay filled until they have returned.
 */
#include "menu/input/line_entry.h"

#include "input/input_driver.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_hash.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "menu/menu_shader.h"
#include "runtime/cheats.h"

namespace {

// Resets what marks the line as open and what names its target. type and text keep their old
// values until the next line starts, so display is the field to ask whether a line is open.
void menu_input_key_end_line()
{
    menu_line.display = false;
    menu_line.label.clear();
    menu_line.label_setting.clear();
    menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
    // The key that ended the line is not meant for the menu.
    input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
}

// The order matters: the functions passed as use read label_setting, which closing the line
// clears. A null or empty text changes nothing, but the line is closed all the same.
void complete(const char *text, void (*use)(const char *text))
{
    if (text && *text)
        use(text);
    menu_input_key_end_line();
}

kesta_setting_t *line_setting()
{
    return menu_setting_find(menu_line.label_setting);
}

// Scrolls to the row that file_list_search finds. Without a list or without a match the selection
// stays where it is.
void go_to_match(const char *text)
{
    const file_list_t *rows = menu_entries_get_selection_buf_ptr();
    if (const std::optional<size_t> row = rows ? file_list_search(*rows, text) : std::nullopt)
        menu_navigation_scroll_to(*row);
}

// Serves decimal and hexadecimal entry alike, since the text goes on unparsed and the setting is
// left to read it.
void store_number(const char *text)
{
    menu_setting_set_with_string_representation(line_setting(), text);
}

// A setting found by name comes first. Only when there is none is label_setting compared with the
// two rows that save a file, where the text is the file's name; with another name the text is
// dropped.
void store_text(const char *text)
{
    if (kesta_setting_t *setting = line_setting()) {
        menu_setting_set_with_string_representation(setting, text);
        menu_setting_generic(setting);
    } else if (menu_line.label_setting == "cheat_file_save_as") {
        cheat_manager_save(text);
    } else if (menu_line.label_setting == "video_shader_preset_save_as") {
        menu_shader_manager_save_preset(text, false);
    }
}

void store_cheat(const char *text)
{
    // The type of a cheat's row counts up from MENU_SETTINGS_CHEAT_BEGIN, so a type of BEGIN + 3
    // sets the code of cheat 3. The subtraction is unsigned and needs a type of at least BEGIN.
    cheat_manager_set_code(menu_line.type - MENU_SETTINGS_CHEAT_BEGIN, text);
}

void menu_input_search_cb(void *, const char *text)
{
    complete(text, go_to_match);
}

} // namespace

bool menu_line_start(const menu_input_ctx_line_t &request)
{
    if (!menu_handle())
        return false;
    // Replaces the whole state, so nothing of an earlier line remains. The labels are copied, and
    // the request need not outlive this call. The assignment comes after input_keyboard_start_line
    // has returned; during that call menu_line still describes the line before.
    menu_line = {.display = true,
                 .label = std::string(request.label),
                 .label_setting = std::string(request.label_setting),
                 .type = request.type,
                 .text = input_keyboard_start_line(menu_handle(), request.cb)};
    return true;
}

bool menu_line_start_search()
{
    // label_setting and type stay at their defaults, because go_to_match works on the rows shown
    // and needs no target.
    return menu_line_start(
        {.label = menu_hash_to_str(MENU_TEXT_SEARCH), .cb = menu_input_search_cb});
}

void menu_line_drop()
{
    // Without this test a call with no open line would still flush the input and mark the
    // framebuffer dirty.
    if (!menu_line.display)
        return;
    input_keyboard_cancel_line();
    menu_input_key_end_line();
}

void menu_input_st_uint_cb(void *, const char *text)
{
    complete(text, store_number);
}

void menu_input_st_hex_cb(void *, const char *text)
{
    complete(text, store_number);
}

void menu_input_st_string_cb(void *, const char *text)
{
    complete(text, store_text);
}

void menu_input_st_cheat_cb(void *, const char *text)
{
    complete(text, store_cheat);
}
