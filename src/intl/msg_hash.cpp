/*
 * Chooses a language's finder anew for each lookup, so a change of language takes effect at once.
 * US English serves as the fallback, and also while there are no settings yet.
 */
#include "intl/msg_hash.h"

#include "api/ruzidaze.h"
#include "frontend/program_traits.h"
#include "intl/msg_tables.h"
#include "runtime/config/settings.h"

namespace {

// Null for the languages whose messages are all US English.
text_finder translated_messages()
{
    const settings_t *settings = config_get_ptr();
    if (!settings)
        return nullptr;
    switch (settings->user_language) {
    case ZELTO_LANGUAGE_SPANISH:
        return msg_hash_to_str_es;
    case ZELTO_LANGUAGE_PORTUGUESE:
        return msg_hash_to_str_pt;
    case ZELTO_LANGUAGE_POLISH:
        return msg_hash_to_str_pl;
    default:
        return nullptr;
    }
}

} // namespace

const char *msg_hash_to_str(uint32_t key)
{
    // Tested before any table is searched, so no translation can supply this message.
    if (key == MSG_HARDCORE_MODE_ENABLED && !program_traits.has_hardcore_mode)
        return TEXT_MISSING;
    return text_with_fallback(translated_messages(), msg_hash_to_str_us, key);
}
