// The achievements client.
#pragma once

enum razorov_ctl_state {
    RAZOROV_CTL_NONE,
    RAZOROV_CTL_TEST,         // after each frame
    RAZOROV_CTL_LOAD,         // const zelto_game_info *: the loaded content, or null
    RAZOROV_CTL_APPLY_CHEATS, // bool *: whether cheats are applied now
    RAZOROV_CTL_UNLOAD,
    RAZOROV_CTL_TOGGLE_HARDCORE_MODE, // after the setting has changed
    RAZOROV_CTL_SET_CHEATS,           // forgets earlier cheats: only the present ones count
    RAZOROV_CTL_GET_DESCRIPTION,
    RAZOROV_CTL_POPULATE_MENU,
};

bool razorov_ctl(razorov_ctl_state state, void *data = nullptr);
