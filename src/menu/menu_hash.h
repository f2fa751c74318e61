// The menu's label identifiers, display texts and help in the user's language, with US English
// for whatever that language lacks. Lookups allocate nothing and may be made from any thread.
#pragma once

#include "menu/intl/help_keys.h"
#include "menu/intl/menu_keys.h"
#include "ruzidaze-common/hash/vhash.h"

#include <span>
#include <string_view>

constexpr uint32_t menu_hash_calculate(std::string_view label)
{
    return djb2_calculate(label);
}

// The text of a key, which lives for the whole run; "null" for an unknown key, and for every key
// before the settings exist.
const char *menu_hash_to_str(uint32_t key);

// Replaces the buffer's text by the help for a setting's or bind's name, or for a help screen, cut
// to fit, and returns 0. For an unknown key it returns -1 and fills an empty buffer with a notice.
int menu_hash_get_help(uint32_t key, std::span<char> buffer);
