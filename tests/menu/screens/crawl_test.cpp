// Opens every screen that the pad can reach, and presses the buttons on every row.
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_fixture.h"
#include "runtime/runloop.h"

#include <set>

namespace {

constexpr unsigned OK = ZELTO_DEVICE_ID_JOYPAD_A, BACK = ZELTO_DEVICE_ID_JOYPAD_B;

// The rows to press OK on, from the main menu.
using route = std::vector<size_t>;

struct languages {
    unsigned at_start, crawled;
};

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

    void crawl(const route &here)
    {
        go_to(here);
        const item_file &screen = *menu_entries_get_last_stack();
        if (!screens.insert(screen.label).second)
            return;
        EXPECT_FALSE(title().starts_with("null")) << screen.label;

        const std::vector<route> onward = ways_onward(here);
        go_to(here);
        for (size_t row = 0; row < menu_entries_get_size(); ++row)
            try_row(row);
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
                press(label.starts_with("help") && label != "help_list" ? OK : BACK);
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
    crawl({});
    EXPECT_GE(screens.size(), 80u) << testing::PrintToString(screens);
}

constexpr unsigned ENGLISH = ZELTO_LANGUAGE_ENGLISH, GERMAN = ZELTO_LANGUAGE_GERMAN;
INSTANTIATE_TEST_SUITE_P(InEnglishAndGerman, Crawl,
                         testing::Values(languages{ENGLISH, ENGLISH}, languages{GERMAN, GERMAN},
                                         languages{ENGLISH, GERMAN}));

} // namespace
