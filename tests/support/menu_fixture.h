// The real menu over the test core, worked with the pad and read by the texts of its rows.
#pragma once

#include "runtime/config/settings.h"
#include "support/frontend_fixture.h"

#include <string>
#include <vector>

using texts = std::vector<std::string>;

class MenuTest : public FrontendTest {
protected:
    // Start with the menu open and no welcome screen: at the main menu without a game, or at the
    // quick menu of GAME. `lines` are lines of the configuration.
    void open_menu(const std::string &lines = "");
    void open_quick_menu(const std::string &lines = "");

    // The current screen, as the player sees it.
    static std::string title();
    static texts shown();
    static std::string selected();
    static std::string value_of(const std::string &row);
    static bool menu_is_open();

    // Each fails the test when the screen has no such row.
    static void select(const std::string &row);
    void press_on(const std::string &row, unsigned button);
    void enter(const texts &path); // OK on these rows, one after the other

    // Types on the keyboard; '\n' ends a line.
    static void type(const std::string &text);

    // Lets every task finish, and the menu notice.
    void finish_tasks();

    static settings_t &settings() { return *config_get_ptr(); }
};
