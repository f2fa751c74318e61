// Joypad autoconfiguration: finds the profile that best matches a pad and loads its binds, which
// count wherever a user's own bind has no button or no axis. Writing profiles is the
// configuration's work.
#pragma once

#include "input/input_binds.h"

#include <cstdint>
#include <string>
#include <string_view>

struct autoconfig_params_t {
    std::string_view name; // empty for a slot without a pad
    unsigned idx = 0;      // the slot
    int32_t vid = 0;       // the USB ids, 0 when unknown
    int32_t pid = 0;
};

// Notes the name of the pad in a slot, for the menu and for saving a profile; empty for none.
void input_config_set_device_name(unsigned idx, std::string_view name);

// Clears the slot's binds, applies the best profile and tells the player. False when none was
// applied. Does nothing while autodetection is switched off.
bool input_config_autoconfigure_joypad(const autoconfig_params_t &params);

// Tells the player that a pad has been plugged in, and returns the text shown.
std::string input_config_announce_pad(unsigned idx, std::string_view name);

// Tells the player that a pad has gone. Its binds stay until the slot is configured again.
void input_config_autoconfigure_disconnect(unsigned idx, std::string_view name);

// What the profile of a user's pad gives for a bind; null when the user has no pad.
const zelto_keybind *input_get_auto_bind(unsigned port, unsigned id);
