// Opens every screen that the pad can reach, and presses the buttons on every row.
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_hash.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_fixture.h"
#include "runtime/runloop.h"

#include <algorithm>
#include <regex>
#include <set>

namespace {

constexpr unsigned OK = ZELTO_DEVICE_ID_JOYPAD_A, BACK = ZELTO_DEVICE_ID_JOYPAD_B;

// The rows to press OK on, from the main menu.
using route = std::vector<size_t>;

struct languages {
    unsigned at_start, crawled;
};

constexpr unsigned ENGLISH = ZELTO_LANGUAGE_ENGLISH, GERMAN = ZELTO_LANGUAGE_GERMAN;

// A label key where a text belongs, as a player would see it: the label itself, with its
// underscores or with spaces for them, or a word made of words joined by underscores. A text is
// written with capitals; a path is left out, as a file may have any name.
std::string key_shown(const std::string &text, const std::string &label)
{
    std::string spaced = label;
    std::ranges::replace(spaced, '_', ' ');
    if (label.find('_') != std::string::npos &&
        (text.find(label) != std::string::npos || text.find(spaced) != std::string::npos))
        return label;
    static const std::regex joined("(^|\\s)([a-z0-9]+(_[a-z0-9]+)+)(\\s|$)");
    std::smatch match;
    if (!text.starts_with('/') && std::regex_search(text, match, joined))
        return match[2];
    return "";
}

class Crawl : public ScreenTest, public testing::WithParamInterface<languages> {
protected:
    void go_to(const route &rows)
    {
        runloop_ctl(RUNLOOP_CTL_UNSET_SHUTDOWN); // a row may have asked for another program
        open_quick_menu("menu_show_advanced_settings = true\ndebug_panel_enable = true\n"
                        "input_max_users = 1\nuser_language = " +
                        std::to_string(GetParam().at_start));
        press(BACK);
        if (GetParam().crawled != GetParam().at_start)
            switch_from_english(GetParam().crawled);
        for (const size_t row : rows)
            press_row(row, OK);
    }

    void switch_from_english(unsigned language)
    {
        enter({"Settings", "User"});
        select("Language");
        for (unsigned step = ZELTO_LANGUAGE_ENGLISH; step < language; ++step)
            press(ZELTO_DEVICE_ID_JOYPAD_RIGHT);
        ASSERT_EQ(settings().user_language, language);
        press(BACK);
        press(BACK);
    }

    void press_row(size_t row, unsigned button)
    {
        menu_navigation_scroll_to(row);
        press(button);
    }

    // Rows that end the program, wait for a button, or hold a value that OK only steps.
    static bool needs_no_ok(size_t row)
    {
        const std::string label = menu_entry_get(row, false).label;
        const kesta_setting_t *setting = menu_entries_get_setting(row);
        return std::set<std::string>{"quit_kestavane", "restart_kestavane", "shutdown", "reboot"}
                   .contains(label) ||
               label.ends_with("_bind_all") ||
               (setting && (setting->type == ST_BIND || setting->type == ST_BOOL));
    }

    void try_row(size_t row)
    {
        const menu_entry_t entry = menu_entry_get(row);
        EXPECT_NE(entry.path, "null") << "row " << row << " of " << title();
        EXPECT_EQ(key_shown(entry.path, entry.label), "") << "row " << row << " of " << title();
        const size_t depth = menu_entries_get_stack_size();
        press_row(row, ZELTO_DEVICE_ID_JOYPAD_SELECT);
        if (menu_entries_get_stack_size() > depth)
            press(OK);
        EXPECT_EQ(menu_entries_get_stack_size(), depth) << "the help for " << entry.path;
        if (entry.label.ends_with("_driver") || entry.label == "user_language")
            return;
        for (const unsigned button : {ZELTO_DEVICE_ID_JOYPAD_RIGHT, ZELTO_DEVICE_ID_JOYPAD_LEFT,
                                      ZELTO_DEVICE_ID_JOYPAD_START}) {
            press_row(row, button);
            ASSERT_NE(run(), -1) << "button " << button << " on " << entry.path;
        }
    }

    // A help text covers the list until OK.
    static bool is_help(const std::string &label)
    {
        return label.starts_with("help") && label != "help_list";
    }

    // Back leaves the screen from any of its rows; the main menu stays.
    void leave_from(const route &here, size_t row)
    {
        const size_t depth = menu_entries_get_stack_size();
        const std::string label = menu_entries_get_last_stack()->label;
        press_row(row, BACK);
        EXPECT_EQ(menu_entries_get_stack_size(), std::max<size_t>(depth - 1, 1))
            << "row " << row << " of " << title();
        if (here.empty())
            return;
        // Back where it came from, or all the way again.
        press_row(here.back(), OK);
        if (menu_entries_get_stack_size() != depth || menu_entries_get_last_stack()->label != label)
            go_to(here);
    }

    void crawl(const route &here)
    {
        go_to(here);
        const std::string label = menu_entries_get_last_stack()->label;
        if (!screens.insert(label).second)
            return;
        EXPECT_FALSE(title().starts_with("null")) << label;
        EXPECT_EQ(key_shown(title(), label), "") << "the title of " << label << ": " << title();
        if (GetParam().crawled == GERMAN && title().starts_with("Select File"))
            ADD_FAILURE() << "the title of " << label << " is English: " << title();
        // Only a browser is titled so, and then by the folder that it shows.
        const std::string select_file = menu_hash_to_str(MENU_TEXT_SELECT_FILE);
        if (title().starts_with(select_file) && title().find('/') == std::string::npos)
            ADD_FAILURE() << "the title of " << label << " names no folder: " << title();

        const std::vector<route> onward = ways_onward(here);
        go_to(here);
        for (size_t row = 0; row < menu_entries_get_size(); ++row)
            try_row(row);
        go_to(here);
        for (size_t row = 0; row < menu_entries_get_size() && !is_help(label); ++row)
            leave_from(here, row);
        for (const route &next : onward)
            crawl(next);
    }

    std::set<std::string> screens; // by label

private:
    std::vector<route> ways_onward(const route &here)
    {
        std::vector<route> onward;
        // Another configuration would start the machine's real drivers.
        if (menu_entries_get_last_stack()->label == "configurations")
            return onward;
        const size_t depth = menu_entries_get_stack_size();
        for (size_t row = 0; row < menu_entries_get_size(); ++row) {
            if (needs_no_ok(row))
                continue;
            press_row(row, OK);
            bool typing = false;
            menu_input_ctl(MENU_INPUT_CTL_KEYBOARD_DISPLAY, &typing);
            if (typing)
                type("\n");
            if (menu_is_open() && menu_entries_get_stack_size() > depth) {
                onward.push_back(here);
                onward.back().push_back(row);
                const std::string label = menu_entries_get_last_stack()->label;
                press(is_help(label) ? OK : BACK);
                EXPECT_EQ(menu_entries_get_stack_size(), depth) << label << " cannot be left";
            }
            if (!menu_is_open() || menu_entries_get_stack_size() != depth || run() == -1)
                go_to(here);
        }
        return onward;
    }
};

TEST_P(Crawl, EveryScreenHasItsTextsAndCanBeLeft)
{
    make_file("roms/game.tst");
    make_zip("roms/pack.zip", {{"in.tst", "1"}});
    crawl({});
    EXPECT_GE(screens.size(), 80u) << testing::PrintToString(screens);
}

// The rows' keys, which no language changes.
texts keys_shown()
{
    texts keys;
    for (size_t row = 0; row < menu_entries_get_size(); ++row)
        keys.push_back(menu_entry_get(row, false).label);
    return keys;
}

using Languages = ScreenTest;

TEST_F(Languages, SettingsListsTheSameGroupsAfterEachChange)
{
    const auto select_by_key = [&](const std::string &key) {
        const texts keys = keys_shown();
        const auto found = std::ranges::find(keys, key);
        ASSERT_NE(found, keys.end()) << key << " in " << testing::PrintToString(keys);
        menu_navigation_scroll_to(found - keys.begin());
    };
    const auto open_by_key = [&](const std::string &key) {
        select_by_key(key);
        press(OK);
    };
    open_menu();
    open_by_key("settings");
    const texts english = keys_shown();
    EXPECT_GE(english.size(), 15u);
    press(BACK);
    for (const unsigned language : {ZELTO_LANGUAGE_GERMAN, ZELTO_LANGUAGE_POLISH}) {
        settings().user_language = language - 1;
        open_by_key("settings");
        open_by_key("User");
        select_by_key("user_language");
        press(ZELTO_DEVICE_ID_JOYPAD_RIGHT);
        ASSERT_EQ(settings().user_language, language);
        press(BACK);
        EXPECT_EQ(keys_shown(), english) << language;
        press(BACK);
    }
}

INSTANTIATE_TEST_SUITE_P(InEnglishAndGerman, Crawl,
                         testing::Values(languages{ENGLISH, ENGLISH}, languages{GERMAN, GERMAN},
                                         languages{ENGLISH, GERMAN}));

} // namespace
