// The achievements client: it identifies the game, fetches its achievements from a web service,
// tests them against the core's memory in every frame and reports those that are earned. It needs a
// core that exposes memory, which neither emulator does. Every request is for the main thread.
#pragma once

#include <cstddef>
#include <string>

struct razorov_ctx_desc_t {
    size_t idx = 0; // counts the official set first; becomes the index within the achievement's set
    std::string s = {}; // receives the description
};

enum razorov_ctl_state {
    RAZOROV_CTL_NONE,
    RAZOROV_CTL_TEST,         // after each frame
    RAZOROV_CTL_LOAD,         // const zelto_game_info *: the loaded content, or null
    RAZOROV_CTL_APPLY_CHEATS, // bool *: whether cheats are applied now
    RAZOROV_CTL_UNLOAD,
    RAZOROV_CTL_TOGGLE_HARDCORE_MODE, // after the setting has changed
    RAZOROV_CTL_SET_CHEATS,           // forgets earlier cheats: only the present ones count
    RAZOROV_CTL_GET_DESCRIPTION,      // razorov_ctx_desc_t *: false and no text for a bad index
    RAZOROV_CTL_POPULATE_MENU,        // menu_displaylist_info_t *: appends the rows to its list
};

bool razorov_ctl(razorov_ctl_state state, void *data = nullptr);
