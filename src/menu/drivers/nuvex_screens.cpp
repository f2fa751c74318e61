/*
 * Draws the home tabs, the settings screen and the core picker anew in each frame, where one
 * widget call both draws and tells whether it was clicked. Clicks move between these screens
 * through state kept here and in the caller's record, but opening a history row or starting a core
 * is only noted in that record. nuvex_screens_act() carries out the note afterwards. A file
 * clicked in the browser opens the picker, and the chosen core is then started with it.
 */
#include "menu/drivers/nuvex_screens.h"

#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/screens/screen_rows.h"
#include "runtime/config/settings.h"
#include "runtime/core_info.h"
#include "runtime/task_messages.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"

#include <algorithm>
#include <utility>

namespace {

enum nuvex_layout_type {
    LAY_HOME,
    LAY_PICK_CORE,
    LAY_SETTINGS
};
enum home_tab {
    TAB_RECENT,
    TAB_LOAD,
    TAB_COLLECTIONS,
    TAB_DOWNLOAD
};

constexpr int SIDEBAR_MARGIN = 20;

constexpr size_t LOAD_PATH_COLUMNS = 60;
constexpr int LOAD_PATH_X = 15;
constexpr int LOAD_PATH_BASELINE = 110;
constexpr int LOAD_HOME_FROM_RIGHT = 419;
constexpr int LOAD_HOME_Y = 69;
constexpr int LOAD_PARENT_Y = 137;
constexpr int LOAD_ROWS = 10;

constexpr int PICK_PROMPT_X = 8;
constexpr int PICK_PROMPT_BASELINE = 30;
constexpr int PICK_BACK_Y = 46;
constexpr int PICK_FIRST_ROW_Y = 114; // clear of the button, whose clicks a row would take
constexpr int PICK_ROWS = 11;

// These outlive any nuvex_screens, so a new one starts on the layout and tab last used.
nuvex_layout_type nuvex_layout = LAY_HOME;
nuvex_tabbed home_tabs;
nuvex_scroll recent_scroll;
nuvex_scroll load_scroll;

bool sidebar_button(nuvex_ui &ui, int place, const std::string &label)
{
    const int right = ui.window.width;
    const int top = SIDEBAR_MARGIN + place * NUVEX_BUTTON_HEIGHT;
    return nuvex_ui_button_full(ui,
                                {right - NUVEX_SIDEBAR_WIDTH + SIDEBAR_MARGIN, top,
                                 right - SIDEBAR_MARGIN, top + NUVEX_BUTTON_HEIGHT},
                                label);
}

// False when the program is to end.
bool render_sidebar(nuvex_ui &ui)
{
    if (sidebar_button(ui, 0, "Settings"))
        nuvex_layout = LAY_SETTINGS;
    if (!sidebar_button(ui, 1, "Exit"))
        return true;
    menu_driver_ctl(KESTA_MENU_CTL_SET_PENDING_SHUTDOWN);
    return false;
}

void render_settings(nuvex_ui &ui)
{
    // Place 1 is where "Exit" is on the other screens; the sidebar is not drawn on this one, so
    // the two never meet.
    if (sidebar_button(ui, 1, "Back"))
        nuvex_layout = LAY_HOME;
}

// The rows of the menu's current screen, which starts as the history.
void render_recent(nuvex_screens &screens, nuvex_ui &ui)
{
    const int count = menu_entries_get_size();
    nuvex_ui_gamepad_input(ui, recent_scroll, count);
    int y = NUVEX_TABLINE_SIZE;
    // Rows are drawn until the window is full. A click is only stored, because acting on it here
    // could change the entries while the loop reads them.
    for (int i = recent_scroll.first; i < count && y < ui.window.height; i++) {
        const menu_entry_t entry = menu_entry_get(i);
        if (nuvex_ui_list_item(ui, y, entry.path, i == recent_scroll.pad_index, entry.value))
            screens.chosen_row = i;
        y += NUVEX_ROW_PITCH;
    }
}

// ---- The file browser

std::string home_directory()
{
    const std::string &directory = config_get_ptr()->menu_content_directory;
    return directory.empty() ? "/" : directory;
}

std::optional<string_list> read_listing(const std::string &directory)
{
    core_info_t *core = nullptr;
    core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_GET, &core);
    // With no core loaded, or one that names no extensions, null is passed instead of a filter.
    const bool filtered = core && !core->supported_extensions.empty();
    std::optional<string_list> listing = dir_list_new(
        directory, filtered ? core->supported_extensions.c_str() : nullptr, true, true);
    if (listing) {
        const auto hidden = [](const string_list_elem &entry) {
            return path_basename(entry.data).starts_with('.');
        };
        // Sorting must come first: the erase takes only the unbroken run of dot names at the
        // front.
        dir_list_sort(*listing, true);
        listing->erase(listing->begin(), std::ranges::find_if_not(*listing, hidden));
    }
    return listing;
}

// `path` is taken by value because it may come from an entry of the listing that is dropped here.
// nullopt stands for the home directory, which render_load() fills in when it next runs.
void set_new_path(nuvex_screens &screens, std::optional<std::string> path)
{
    screens.load_cwd = std::move(path);
    screens.load_dlist.reset();
}

void pick_core_for(nuvex_screens &screens, const std::string &content)
{
    screens.pick_content = content;
    screens.pick_cores.clear();
    for (const core_info_t &core :
         core_info_list_get_supported_cores(core_info_installed_cores(), content))
        screens.pick_cores.push_back({core.path, core.display_name});
    nuvex_layout = LAY_PICK_CORE;
}

// A click ends the rows: it may have dropped the listing.
void render_listing(nuvex_screens &screens, nuvex_ui &ui)
{
    const string_list &listing = *screens.load_dlist;
    nuvex_ui_gamepad_input(ui, load_scroll, listing.size());
    // With 30 entries and a first row of 25, `end` is min(35, 30) = 30 and five rows are drawn.
    const int end = std::min<int>(load_scroll.first + LOAD_ROWS, listing.size());
    int y = LOAD_PARENT_Y;
    for (int i = load_scroll.first; i < end; i++) {
        const string_list_elem &entry = listing[i];
        const bool directory = entry.attr.i == KESTA_DIRECTORY;
        const std::string label = "  " + fill_pathname_base(entry.data) + (directory ? "/" : "");
        // Moved on before drawing, since LOAD_PARENT_Y itself belongs to the ".." row.
        y += NUVEX_ROW_PITCH;
        if (nuvex_ui_list_item(ui, y, label, i == load_scroll.pad_index))
            return directory ? set_new_path(screens, entry.data)
                             : pick_core_for(screens, entry.data);
    }
}

void render_load(nuvex_screens &screens, nuvex_ui &ui)
{
    if (!screens.load_cwd)
        screens.load_cwd = home_directory();
    const std::string &cwd = *screens.load_cwd;
    // Read once and kept while the tab is open. A failed read leaves it empty, so the next frame
    // tries again.
    if (!screens.load_dlist) {
        screens.load_dlist = read_listing(cwd);
        load_scroll = {};
    }

    // Keeps the end of a long path: of 75 bytes the last 60, from 75 - 60 = 15; a path of 40
    // starts at 40 - 40 = 0.
    nuvex_ui_draw_text(ui, LOAD_PATH_X, LOAD_PATH_BASELINE,
                       cwd.substr(cwd.size() - std::min(cwd.size(), LOAD_PATH_COLUMNS)));
    // Drawn before the test for a listing, so there is a way out of a directory that cannot be
    // read. `cwd` refers to what set_new_path() replaces, hence the return.
    if (nuvex_ui_button(ui, ui.window.width - LOAD_HOME_FROM_RIGHT, LOAD_HOME_Y, "Home"))
        return set_new_path(screens, std::nullopt);
    if (!screens.load_dlist)
        return;
    const std::string parent = fill_pathname_parent_dir(cwd);
    if (!parent.empty() && nuvex_ui_list_item(ui, LOAD_PARENT_Y, " .."))
        return set_new_path(screens, parent);
    render_listing(screens, ui);
}

void render_home(nuvex_screens &screens, nuvex_ui &ui)
{
    home_tabs.x = 0;
    if (nuvex_ui_tab(ui, home_tabs, "Recent", TAB_RECENT))
        render_recent(screens, ui);
    // Leaving the tab drops the listing, so coming back reads the directory afresh; `load_cwd`
    // stays.
    if (nuvex_ui_tab(ui, home_tabs, "Load", TAB_LOAD))
        render_load(screens, ui);
    else
        screens.load_dlist.reset();
    nuvex_ui_tab(ui, home_tabs, "Collections", TAB_COLLECTIONS);
    nuvex_ui_tab(ui, home_tabs, "Download", TAB_DOWNLOAD);
    nuvex_ui_tabline(ui);
}

// ---- The core picker

// The core to start, once that is settled.
const nuvex_core_choice *render_pick_core(nuvex_screens &screens, nuvex_ui &ui)
{
    const std::vector<nuvex_core_choice> &cores = screens.pick_cores;
    // A single core needs no choice and is returned before anything is drawn. The pointer leads
    // into `pick_cores` and holds until pick_core_for() fills that again.
    if (cores.size() == 1)
        return &cores.front();

    nuvex_ui_draw_text(ui, PICK_PROMPT_X, PICK_PROMPT_BASELINE, "Select a core: ");
    if (nuvex_ui_button(ui, 0, PICK_BACK_Y, "<- Back"))
        nuvex_layout = LAY_HOME;

    int y = PICK_FIRST_ROW_Y;
    if (cores.empty())
        nuvex_ui_list_item(ui, y, "Content unsupported");
    screens.pick_first = nuvex_ui_wheel_input(ui, screens.pick_first, cores.size());
    const int end = std::min<int>(screens.pick_first + PICK_ROWS, cores.size());
    for (int i = screens.pick_first; i < end; i++, y += NUVEX_ROW_PITCH) {
        if (nuvex_ui_list_item(ui, y, cores[i].display_name))
            return &cores[i];
    }
    return nullptr;
}

} // namespace

bool nuvex_screens_render(nuvex_screens &screens, nuvex_ui &ui)
{
    const nuvex_layout_type layout = nuvex_layout; // a click changes it for the next frame
    if (layout == LAY_SETTINGS) {
        render_settings(ui);
        return true;
    }
    if (!render_sidebar(ui))
        return false;
    if (layout == LAY_HOME) {
        render_home(screens, ui);
        return true;
    }
    const nuvex_core_choice *core = render_pick_core(screens, ui);
    if (core) {
        // The path is copied for nuvex_screens_act(), and the layout goes back to home so that the
        // picker does not make the same choice again in the next frame.
        screens.chosen_core = core->path;
        nuvex_layout = LAY_HOME;
    }
    return !core;
}

bool nuvex_screens_act(nuvex_screens &screens)
{
    // The request is cleared before it is carried out, so it runs once. Row 0 is a valid choice,
    // as the test asks whether there is a row at all.
    if (const auto row = std::exchange(screens.chosen_row, {})) {
        menu_entry_action(menu_entry_get(*row), *row, MENU_ACTION_OK);
        return true;
    }
    if (const auto core = std::exchange(screens.chosen_core, {})) {
        kesta_task_push_content_load_default(core->c_str(), screens.pick_content.c_str(), false,
                                             CORE_TYPE_PLAIN);
        menu_driver_ctl(KESTA_MENU_CTL_SET_PENDING_QUIT);
        return true;
    }
    return false;
}
