// The real menu over the test core, worked by the texts of its rows. Every folder that the menu
// uses is one in the scratch folder, and the program that would replace this one is only noted.
#pragma once

#include "support/menu_fixture.h"
#include "support/test_files.h"

#include <map>
#include <string>

class ScreenTest : public MenuTest {
protected:
    // Starts with the menu open, with a game behind it or none. `lines` add to the configuration.
    void open_menu(const std::string &lines = "");
    void open_quick_menu(const std::string &lines = "");

    // Shuts down, and returns the program that was to take over and the content that it was given.
    texts successor();
};

testing::AssertionResult holds(const texts &list, const std::string &text);

// The absolute path of a new file in the scratch folder.
std::string make_file(const std::string &name, const std::string &contents = "data");

// The same for a zip archive, packed by the system's `zip`.
std::string make_zip(const std::string &name, const std::map<std::string, std::string> &members);

// The same for the core "cores/NAME.elf" with its information file.
std::string install_core(const std::string &name, const std::string &extensions);
