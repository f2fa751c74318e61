// The frontend's messages in the user's language. The menu's own texts are in menu/menu_hash.h.
// Lookups allocate nothing and may be made from any thread.
#pragma once

#include "intl/msg_keys.h"
#include "ruzidaze-common/hash/vhash.h"

#include <string_view>

// The message in the user's language, else in US English, else "null". It lives for the whole run.
const char *msg_hash_to_str(uint32_t key);

constexpr uint32_t msg_hash_calculate(std::string_view text)
{
    return djb2_calculate(text);
}
