/*
 * Keeps the menu's two lists, the stack of open screens and the rows of the screen shown, together
 * with the refresh flags and the first visible row. Other code reaches this state through
 * `menu_entries_ctl` and the getters, which give null or 0 while the lists do not exist. A new row
 * is pushed, announced to the renderer and then given its record of callbacks and its setting.
 * Leaving a screen pops the stack and raises the refresh flag, so that the rows can be built anew.
 * The state has no lock of its own and relies on use from one thread.
 */
#include "menu/menu_entries.h"

#include "menu/menu_driver.h"
#include "menu/menu_hash.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "runtime/build_info.h"
#include "runtime/config/settings.h"
#include "runtime/dispatch.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

std::optional<menu_list_t> lists;
// A rebuild is reported as due only while this is set and `nonblocking_refresh` is not, so the
// second flag holds a pending rebuild back without forgetting it.
bool need_refresh;
bool nonblocking_refresh;
size_t first_visible_row;

bool &refresh_flag(bool nonblocking)
{
    return nonblocking ? nonblocking_refresh : need_refresh;
}

// `list_size` is passed on as given and need not be the present size: a teardown gives the full
// size, a pop the size that will be left.
void release_entry(file_list_t &list, size_t idx, size_t list_size)
{
    menu_ctx_list_t entry = {.list = &list, .list_size = list_size, .idx = idx};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_FREE, &entry);
}

// Rows are released one by one while both lists are still whole, because the renderer receives the
// list itself and an index into it. Only then are the lists destroyed. Without lists this does
// nothing.
void free_lists()
{
    if (!lists)
        return;
    for (file_list_t *list : {&lists->menu_stack, &lists->selection_buf}) {
        for (size_t idx = 0; idx < list->list.size(); idx++)
            release_entry(*list, idx, list->list.size());
    }
    lists.reset();
}

void make_lists()
{
    lists = menu_list_t{};
}

void init()
{
    make_lists();
    menu_setting_new();
}

void deinit()
{
    // The lists go before the settings, since the records of the rows hold pointers to settings.
    free_lists();
    menu_setting_free();
    need_refresh = nonblocking_refresh = false;
    first_visible_row = 0;
}

void clear(file_list_t &list)
{
    // The renderer is told first, while the rows it may have to look at are still there.
    menu_driver_ctl(KESTA_MENU_CTL_LIST_CLEAR, &list);
    file_list_clear(list);
}

// What comes before the letters is one group, and so is what comes after them.
int alphabet_group(const file_list_t &list, size_t row)
{
    // The cast to unsigned char is needed because `std::tolower` is undefined for negative values
    // other than EOF, which a plain char of a UTF-8 text can yield.
    const auto first = static_cast<unsigned char>(file_list_get_alt_at_offset(list, row)[0]);
    return std::clamp(std::tolower(first), 'a' - 1, 'z' + 1);
}

// Needs `row` to be at least 1, as it looks at the row before. The first file after the
// directories begins a group even if its letter is lower, as when "Alpha" follows the directory
// "Zoo". Otherwise only a rise counts: a letter that falls back begins nothing.
bool begins_group(const file_list_t &list, size_t row)
{
    const bool follows_directories = list.list[row - 1].type == MENU_FILE_DIRECTORY &&
                                     list.list[row].type != MENU_FILE_DIRECTORY;
    return follows_directories || alphabet_group(list, row) > alphabet_group(list, row - 1);
}

// The list must not be empty, or the last index would wrap around. The first and the last row are
// added whatever they hold. For the files "1st", "Ant", "Axe", "Bee" the indices are 0, 1, 3 and
// again 3, as "Bee" both begins a group and ends the list.
void build_scroll_indices(const file_list_t &list)
{
    const auto add = [](size_t row) {
        menu_navigation_ctl(MENU_NAVIGATION_CTL_ADD_SCROLL_INDEX, &row);
    };
    menu_navigation_ctl(MENU_NAVIGATION_CTL_CLEAR_SCROLL_INDICES);
    add(0);
    for (size_t row = 1; row < list.list.size(); row++) {
        if (begins_group(list, row))
            add(row);
    }
    add(list.list.size() - 1);
}

void refresh(const file_list_t &list)
{
    if (!list.list.empty())
        build_scroll_indices(list);

    // The rows counted here are those of the shown screen, whichever list was passed in. A
    // selection beyond the end moves to the last row: with 5 rows left, 7 becomes 4.
    const size_t rows = menu_entries_get_size();
    bool pending_push = true;
    if (rows == 0)
        menu_navigation_ctl(MENU_NAVIGATION_CTL_CLEAR, &pending_push);
    else if (menu_navigation_get_selection() >= rows)
        menu_navigation_scroll_to(rows - 1);
}

// Skips null as well as empty texts, and gives "" when nothing is left, so the result can go
// straight to a "%s".
const char *first_text(std::initializer_list<const char *> texts)
{
    const auto found = std::ranges::find_if(texts, [](const char *text) { return text && *text; });
    return found != texts.end() ? *found : "";
}

} // namespace

bool menu_entries_ctl(menu_entries_ctl_state state, void *data)
{
    switch (state) {
    case MENU_ENTRIES_CTL_NONE:
        break;
    case MENU_ENTRIES_CTL_INIT:
        return ctl_call(init);
    case MENU_ENTRIES_CTL_DEINIT:
        return ctl_call(deinit);
    case MENU_ENTRIES_CTL_LIST_GET:
        return ctl_answer(data, lists ? &*lists : nullptr);
    case MENU_ENTRIES_CTL_LIST_INIT:
        return ctl_call(make_lists);
    case MENU_ENTRIES_CTL_LIST_DEINIT:
        return ctl_call(free_lists);
    case MENU_ENTRIES_CTL_SETTINGS_GET:
        return ctl_answer(data, menu_settings_list().data());
    case MENU_ENTRIES_CTL_SETTINGS_INIT:
        return ctl_call(menu_setting_new);
    case MENU_ENTRIES_CTL_SETTINGS_DEINIT:
        return ctl_call(menu_setting_free);
    case MENU_ENTRIES_CTL_SET_REFRESH:
    case MENU_ENTRIES_CTL_UNSET_REFRESH:
        // The argument picks the flag, true for the nonblocking one, and the request itself
        // decides whether that flag is raised or lowered.
        return data && ctl_set(refresh_flag(*static_cast<bool *>(data)),
                               state == MENU_ENTRIES_CTL_SET_REFRESH);
    case MENU_ENTRIES_CTL_NEEDS_REFRESH:
        return need_refresh && !nonblocking_refresh;
    case MENU_ENTRIES_CTL_SET_START:
        return ctl_take<size_t>(data, first_visible_row);
    case MENU_ENTRIES_CTL_START_GET:
        return ctl_answer(data, first_visible_row);
    case MENU_ENTRIES_CTL_REFRESH:
        return ctl_with<file_list_t>(data, refresh);
    case MENU_ENTRIES_CTL_CLEAR:
        return ctl_with<file_list_t>(data, clear);
    case MENU_ENTRIES_CTL_SHOW_BACK:
        return menu_entries_get_stack_size() > 1;
    }
    return true;
}

void menu_entries_request_refresh()
{
    need_refresh = true;
}

file_list_t *menu_entries_get_menu_stack_ptr()
{
    return lists ? &lists->menu_stack : nullptr;
}

file_list_t *menu_entries_get_selection_buf_ptr()
{
    return lists ? &lists->selection_buf : nullptr;
}

size_t menu_entries_get_stack_size()
{
    return lists ? file_list_get_size(lists->menu_stack) : 0;
}

size_t menu_entries_get_size()
{
    return lists ? file_list_get_size(lists->selection_buf) : 0;
}

const item_file *menu_entries_get_last_stack()
{
    return lists ? file_list_get_last(lists->menu_stack) : nullptr;
}

menu_file_list_cbs_t *menu_entries_get_last_stack_actiondata()
{
    // With an empty stack the subtraction wraps to the largest `size_t`, which the bounds check of
    // the called function turns into null.
    return menu_entries_get_actiondata_at_offset(menu_entries_get_menu_stack_ptr(),
                                                 menu_entries_get_stack_size() - 1);
}

menu_file_list_cbs_t *menu_entries_get_actiondata_at_offset(const file_list_t *list, size_t idx)
{
    if (!list || idx >= file_list_get_size(*list))
        return nullptr;
    return static_cast<menu_file_list_cbs_t *>(file_list_get_actiondata_at_offset(*list, idx));
}

kesta_setting_t *menu_entries_get_setting(size_t i)
{
    const menu_file_list_cbs_t *cbs =
        menu_entries_get_actiondata_at_offset(menu_entries_get_selection_buf_ptr(), i);
    return cbs ? cbs->setting : nullptr;
}

void menu_entries_push(file_list_t *list, std::string_view path, std::string_view label,
                       unsigned type, size_t directory_ptr, size_t entry_idx)
{
    if (!list)
        return;
    // From here on only the entry's own texts are read: the push may have moved the caller's.
    file_list_push(*list, path, label, type, directory_ptr, entry_idx);
    const size_t idx = file_list_get_size(*list) - 1;
    const item_file &item = file_list_get_at_offset(*list, idx);

    menu_ctx_list_t inserted = {.list = list, .path = item.path, .label = item.label, .idx = idx};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_INSERT, &inserted);

    const auto cbs = std::make_shared<menu_file_list_cbs_t>();
    // The list shares ownership of the record, which therefore lives on after this function
    // returns. The setting is filled in before `menu_cbs_init` receives the record.
    file_list_set_actiondata(*list, idx, cbs);
    cbs->setting = menu_setting_find(item.label);
    menu_cbs_init(*list, idx, *cbs);
}

// The bottom screen is never popped. The renderer caches the old screen before anything is
// removed, and hears of the new top only after the pop. With 3 screens, entry 2 is released with a
// list size of 2.
void menu_entries_pop_stack(size_t *selection)
{
    const size_t screens = menu_entries_get_stack_size();
    if (screens <= 1)
        return;
    menu_ctx_list_t cache = {.type = MENU_LIST_PLAIN};
    menu_driver_ctl(KESTA_MENU_CTL_LIST_CACHE, &cache);
    release_entry(lists->menu_stack, screens - 1, screens - 1);
    file_list_pop(lists->menu_stack, selection);
    menu_driver_ctl(KESTA_MENU_CTL_LIST_SET_SELECTION, &lists->menu_stack);
    need_refresh = true;
    nonblocking_refresh = false; // a screen that waited for a download has been left
}

// Pops until the top screen has the label `needle` or, when that is null, the type `final_type`.
// Without a match it ends at the bottom screen. A refresh is requested even if nothing was popped.
void menu_entries_flush_stack(const char *needle, unsigned final_type)
{
    need_refresh = true;
    while (menu_entries_get_stack_size() > 1) {
        const item_file &top = *menu_entries_get_last_stack();
        if (needle ? top.label == needle : top.type == final_type)
            break;
        size_t selection = 0;
        menu_entries_pop_stack(&selection);
        // Each pop hands back the selection stored with the screen left, so the last one popped
        // decides where the selection ends up.
        menu_navigation_set_selection(selection);
    }
}

// Gives -1 when there is no screen or it has no record. Without a title callback the result is 0
// and `title` stays untouched, so the caller must have put a valid text there.
int menu_entries_get_title(std::span<char> title)
{
    const menu_file_list_cbs_t *cbs = menu_entries_get_last_stack_actiondata();
    if (!cbs)
        return -1;
    const item_file &top = *menu_entries_get_last_stack();
    return cbs->action_get_title ? cbs->action_get_title(top.path, top.label, top.type, title) : 0;
}

std::string menu_entries_title()
{
    std::array<char, PATH_MAX_LENGTH> title;
    title[0] = '\0';
    menu_entries_get_title(title);
    return title.data();
}

std::string menu_entries_core_name()
{
    zelto_system_info *shown = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_GET, &shown);
    const zelto_system_info &running = runloop_system_info().info;
    // Name and version fall back separately, first to the running core; only the name has a final
    // text for when both are missing.
    return string_format("%s %s",
                         first_text({shown->library_name, running.library_name,
                                     menu_hash_to_str(MENU_TEXT_NO_CORE)}),
                         first_text({shown->library_version, running.library_version}));
}

// Empty when the setting turns the core title off, which a caller can tell from a title without
// text.
std::optional<std::string> menu_entries_get_core_title()
{
    if (!config_get_ptr()->menu.core_enable)
        return std::nullopt;
    return string_format("%s - %s", KESTAVANE_VERSION, menu_entries_core_name().c_str());
}
