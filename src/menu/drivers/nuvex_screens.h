// The screens of the "nuvex" renderer: the home screen with its tabs, the core picker and the
// settings. Which of them is shown, its tab and its highlights last for the whole run.
#pragma once

#include "menu/drivers/nuvex_widgets.h"
#include "ruzidaze-common/string/string_list.h"

#include <optional>
#include <string>
#include <vector>

struct nuvex_core_choice {
    std::string path;
    std::string display_name;
};

struct nuvex_screens {
    std::optional<std::string> load_cwd;   // nothing: the content directory is next
    std::optional<string_list> load_dlist; // without the hidden entries that lead it

    std::string pick_content;
    std::vector<nuvex_core_choice> pick_cores;
    int pick_first = 0;

    // What has been clicked, and waits for nuvex_screens_act().
    std::optional<size_t> chosen_row;
    std::optional<std::string> chosen_core;
};

// Runs the widgets of the current screen. False when the menu is about to go, and the frame is not
// to be drawn.
bool nuvex_screens_render(nuvex_screens &screens, nuvex_ui &ui);

// Carries out a click that may start content. That can restart the video driver, so it cannot be
// done from inside the frame that saw the click. False when there was none.
bool nuvex_screens_act(nuvex_screens &screens);
