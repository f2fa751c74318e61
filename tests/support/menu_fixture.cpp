/*
 * Works the running menu by the texts of its rows. A text is looked up in a fresh copy of the
 * current list, and the index found there is what the menu is asked to scroll to or to read.
 * Lookups that must succeed use fatal assertions, which leave only the function they stand in, so
 * each caller has to check before it presses a button.
 */
#include "support/menu_fixture.h"

#include "input/input_keyboard.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_navigation.h"
#include "ruzidaze-common/queues/task_queue.h"

#include <algorithm>

namespace {

// The leading newline closes a last line of the caller's that has no end of its own: "a = 1" plus
// this text still gives two separate settings.
constexpr char NO_WELCOME[] = "\nlumo_show_start_screen = false\n";

} // namespace

void MenuTest::open_menu(const std::string &lines)
{
    ASSERT_TRUE(start({"--menu"}, lines + NO_WELCOME));
    run(2);
    ASSERT_TRUE(menu_is_open());
}

void MenuTest::open_quick_menu(const std::string &lines)
{
    ASSERT_TRUE(start({GAME}, lines + NO_WELCOME));
    run();
    press(KESTA_MENU_TOGGLE);
    ASSERT_TRUE(menu_is_open());
    menu_driver_ctl(KESTA_MENU_CTL_SET_PENDING_QUICK_MENU);
    run(2);
}

std::string MenuTest::title()
{
    return menu_entries_title();
}

texts MenuTest::shown()
{
    texts rows;
    for (size_t row = 0; row < menu_entries_get_size(); row++)
        rows.push_back(menu_entry_get(row).path);
    return rows;
}

std::string MenuTest::selected()
{
    return menu_entry_get(menu_navigation_get_selection()).path;
}

std::string MenuTest::value_of(const std::string &row)
{
    const texts rows = shown();
    const auto found = std::ranges::find(rows, row);
    // A missing row gives a text instead of a failure, so a comparison with the expected value
    // shows what went wrong.
    return found == rows.end() ? "(no such row)" : menu_entry_get(found - rows.begin()).value;
}

bool MenuTest::menu_is_open()
{
    return menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE);
}

void MenuTest::select(const std::string &row)
{
    const texts rows = shown();
    const auto found = std::ranges::find(rows, row);
    ASSERT_NE(found, rows.end()) << "no \"" << row << "\" in " << testing::PrintToString(rows);
    menu_navigation_scroll_to(found - rows.begin());
}

void MenuTest::press_on(const std::string &row, unsigned button)
{
    // Without this check a failed select would return here, and the button would act on whichever
    // row was selected before.
    ASSERT_NO_FATAL_FAILURE(select(row));
    press(button);
}

void MenuTest::enter(const texts &path)
{
    // The rows are looked up anew at each step, since OK on one may open another screen.
    for (const std::string &row : path)
        ASSERT_NO_FATAL_FAILURE(press_on(row, ZELTO_DEVICE_ID_JOYPAD_A));
}

void MenuTest::type(const std::string &text)
{
    for (const char character : text) {
        const unsigned key = character == '\n' ? unsigned{ZELTOK_RETURN} : character;
        input_keyboard_event(true, key, character, 0, ZELTO_DEVICE_KEYBOARD);
        input_keyboard_event(false, key, 0, 0, ZELTO_DEVICE_KEYBOARD);
    }
}

void MenuTest::finish_tasks()
{
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    run(2);
}
