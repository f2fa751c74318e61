// Keyboard keys: their names in configuration files, and their codes on the platform.
#pragma once

#include "api/ruzidaze.h"

#include <span>
#include <string_view>

struct kesta_key_map {
    unsigned sym; // the platform's code
    zelto_key rk;
};

// Linux input-event codes, which the console also sends in medium-raw mode; and SDL key codes.
extern const std::span<const kesta_key_map> kesta_key_map_linux;
extern const std::span<const kesta_key_map> kesta_key_map_sdl;

// Chooses the map that the two translations below use. Each input driver does so when it starts.
void input_keymaps_init_keyboard_lut(std::span<const kesta_key_map> map);

// Where one code serves two keys, the lower key wins. ZELTOK_UNKNOWN for a code without a key.
zelto_key input_keymaps_translate_keysym_to_zk(unsigned sym);

// 0 for a key that the platform does not have.
unsigned input_keymaps_translate_zk_to_keysym(unsigned key);

// The name under which a key is stored: "nul" for no key, empty for a key without a name.
std::string_view input_keymaps_translate_zk_to_str(zelto_key key);

// The key of a letter or a name, in any case. An unknown name gives a warning and no key.
zelto_key input_config_translate_str_to_zk(std::string_view name);
