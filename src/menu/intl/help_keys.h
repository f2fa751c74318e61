// The keys of the help texts. That of a setting or a bind is the hash of its name.
#pragma once

#include "ruzidaze-common/hash/vhash.h"

enum menu_help_key : uint32_t {
    HELP_KEY_WELCOME = 0xbcff0b3c,
    HELP_KEY_EXTRACT = 0xec5a348b,
    HELP_KEY_CONTROLS = 0x72674cdf,
    HELP_KEY_LOADING_CONTENT = djb2_calculate("load_content_default"),
    HELP_KEY_WHAT_IS_A_CORE = 0xc832957e,
    HELP_KEY_CHANGE_VIRTUAL_GAMEPAD = 0x9d0e79db,
    HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING = 0x60031d7a,
    HELP_KEY_SCANNING_CONTENT = 0xac947056,
    HELP_KEY_ONSCREEN_KEYBOARD = 0x8e208498,
    HELP_KEY_INPUT_DEVICE = 0xd1ea94ec,
    HELP_KEY_INPUT_DEVICE_TYPE = 0xf6e9f041,
};
