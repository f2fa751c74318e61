// A line of text typed for the menu: a search, a setting's value, a cheat code or a file name. The
// keyboard's line service collects the text; this keeps the prompt and puts the result to use.
#pragma once

#include "menu/menu_input.h"

#include <string>

struct menu_line_t {
    bool display = false;              // a line is open
    std::string label;                 // the prompt
    std::string label_setting;         // the setting or row that the text is for
    unsigned type = 0;                 // of that row
    const std::string *text = nullptr; // as far as it is typed; null before the first line
};

inline menu_line_t menu_line;

// Both are false without a menu.
bool menu_line_start(const menu_input_ctx_line_t &request);
bool menu_line_start_search();

// Closes the open line, if there is one, and makes no use of its text.
void menu_line_drop();
