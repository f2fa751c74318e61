// The layer through which the menu's renderers draw.
#pragma once

enum menu_display_ctl_state {
    MENU_DISPLAY_CTL_NONE,
    MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG, // the next menu pass redraws
};

bool menu_display_ctl(menu_display_ctl_state state, void *data = nullptr);
