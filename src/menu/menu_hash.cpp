/*
 * Looks up texts and help by key, first in the user's language and then in US English. The
 * language is read from the settings on each call, so a change shows at the next lookup. The table
 * pairs a language with its two finders, and a missing finder leads straight to the English one.
 */
#include "menu/menu_hash.h"

#include "api/ruzidaze.h"
#include "frontend/program_traits.h"
#include "menu/intl/menu_tables.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

// A null help finder marks a language that has texts only, as French and Polish do here.
struct menu_language {
    unsigned code;
    text_finder text;
    int (*help)(uint32_t key, std::span<char> buffer);
};

// Every other language shows US English throughout.
constexpr menu_language TRANSLATIONS[] = {
    {ZELTO_LANGUAGE_FRENCH, menu_hash_to_str_fr},
    {ZELTO_LANGUAGE_SPANISH, menu_hash_to_str_es, menu_hash_get_help_es},
    {ZELTO_LANGUAGE_GERMAN, menu_hash_to_str_de, menu_hash_get_help_de},
    {ZELTO_LANGUAGE_ITALIAN, menu_hash_to_str_it, menu_hash_get_help_it},
    {ZELTO_LANGUAGE_DUTCH, menu_hash_to_str_nl, menu_hash_get_help_nl},
    {ZELTO_LANGUAGE_PORTUGUESE, menu_hash_to_str_pt, menu_hash_get_help_pt},
    {ZELTO_LANGUAGE_POLISH, menu_hash_to_str_pl},
};

menu_language translation_for(unsigned code)
{
    const auto found = std::ranges::find(TRANSLATIONS, code, &menu_language::code);
    // An unlisted language gets an empty record, whose missing finders make both lookups fall back
    // to English.
    return found != std::end(TRANSLATIONS) ? *found : menu_language{};
}

// Label and text keys of a feature are handled together. A feature that the program lacks has no
// text in any language, English included.
bool program_has_text(uint32_t key)
{
    switch (key) {
    case MENU_LABEL_RAZOROV_HARDCORE_MODE_ENABLE:
    case MENU_TEXT_HARDCORE_MODE:
        return program_traits.has_hardcore_mode;
    case MENU_LABEL_NETWORK_INFORMATION:
    case MENU_TEXT_NETWORK_INFORMATION:
        return program_traits.has_network_information;
    default:
        return true;
    }
}

} // namespace

const char *menu_hash_to_str(uint32_t key)
{
    const settings_t *settings = config_get_ptr();
    if (!settings || !program_has_text(key))
        return TEXT_MISSING;
    return text_with_fallback(translation_for(settings->user_language).text, menu_hash_to_str_us,
                              key);
}

int menu_hash_get_help(uint32_t key, std::span<char> buffer)
{
    const settings_t *settings = config_get_ptr();
    // Returns before the notice, so the buffer is left as it was.
    if (!settings)
        return -1;

    // The finders return 0 when they know the key, and English is asked only if the translation
    // did not.
    const auto translated = translation_for(settings->user_language).help;
    if ((translated && translated(key, buffer) == 0) || menu_hash_get_help_us(key, buffer) == 0)
        return 0;
    // Text already in the buffer is kept. The size is tested first because front() needs at least
    // one element. The result is -1 even when the notice was written.
    if (!buffer.empty() && buffer.front() == '\0')
        string_copy(buffer, menu_hash_to_str(MENU_TEXT_NO_INFORMATION_IS_AVAILABLE));
    return -1;
}
