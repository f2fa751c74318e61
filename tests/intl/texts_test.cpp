// Built once for each program, as a few rows exist in only one of them.
#include "api/ruzidaze.h"
#include "frontend/program_traits.h"
#include "intl/glyph_text.h"
#include "intl/msg_hash.h"
#include "intl/msg_tables.h"
#include "menu/intl/menu_tables.h"
#include "menu/menu_hash.h"
#include "runtime/config/settings.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using key_set = std::set<uint32_t>;

// Every key that a header of keys declares.
key_set keys_in(std::string_view header)
{
    // Reads the header's source text instead of a list kept here, so a new key is covered as soon
    // as it is declared. It is found only if it is written as "= 0x" and hexadecimal digits.
    const std::string text = test::read_text(test::source_path(header));
    key_set keys;
    // Two characters past the match stands the "0x", which strtoul accepts in base 16; it stops by
    // itself at the comma or line end.
    for (size_t at = 0; (at = text.find("= 0x", at)) != text.npos; ++at)
        keys.insert(std::strtoul(&text[at + 2], nullptr, 16));
    return keys;
}

// The setting is read again at each lookup, so a change takes effect at once. The settings have to
// exist when this is called.
void select_language(int code)
{
    config_get_ptr()->user_language = code;
}

std::string help(uint32_t key, std::string before = "", size_t size = 4096)
{
    // The buffer starts with the text in before, padded with zeros, so a test can tell help that
    // was written from a buffer left alone. For size 0 there is no first byte to read, hence the
    // separate result.
    std::vector<char> buffer(before.begin(), before.end());
    buffer.resize(size);
    menu_hash_get_help(key, buffer);
    return size ? buffer.data() : "";
}

std::string glyphs(std::string_view text)
{
    std::string shown;
    // Each call takes one glyph off the front of the view, and has to take at least one byte even
    // from malformed text, or the loop would not end.
    while (!text.empty())
        shown += text_take_glyph(text);
    return shown;
}

class Texts : public testing::Test {
protected:
    Texts() { config_realloc(); }
    ~Texts() override { config_free(); }
};

// One language's own table, which answers "null" for a key it lacks, and the number of declared
// keys it is expected to answer.
struct translation {
    int code;
    text_finder table;
    size_t rows;
};

// Checks the row counts, and that each lookup gives the language's row or else the English one.
void sweep(const key_set &keys, text_finder lookup, text_finder english,
           std::span<const translation> translations, const key_set &lacked)
{
    // Runs from one below the first code to the one after the last real language. Codes without a
    // table expect no rows of their own and the English text throughout.
    for (int code = -1; code <= ZELTO_LANGUAGE_LAST; ++code) {
        SCOPED_TRACE(code);
        select_language(code);
        const auto language = std::ranges::find(translations, code, &translation::code);
        const bool is_translated = language != translations.end();
        size_t rows = 0;
        for (const uint32_t key : keys) {
            const std::string_view own = is_translated ? language->table(key) : "null";
            const std::string_view us = english(key);
            const std::string_view text = lookup(key);
            // Counting what the table really answers catches a row that was lost, which the
            // fallback to English would otherwise hide. Adding or removing a translation means
            // changing the expected number.
            rows += own != "null";
            EXPECT_EQ(text, lacked.contains(key) ? "null" : own != "null" ? own : us);
            EXPECT_FALSE(text.empty() || text.find('\n') != text.npos) << text;
            // The texts can serve as formats, so a translation must have as many percent signs as
            // the English text whose arguments it receives.
            EXPECT_EQ(std::ranges::count(text, '%'), std::ranges::count(us, '%')) << text;
        }
        EXPECT_EQ(rows, is_translated ? language->rows : 0);
        EXPECT_STREQ(lookup(0), "null");
        EXPECT_STREQ(lookup(UINT32_MAX), "null");
    }
}

TEST_F(Texts, EveryMessageIsTranslatedOrFallsBackToEnglish)
{
    // Polish and Portuguese have fewer rows than English; the remaining keys are answered in
    // English.
    constexpr translation TRANSLATIONS[] = {
        {ZELTO_LANGUAGE_ENGLISH, msg_hash_to_str_us, 90},
        {ZELTO_LANGUAGE_SPANISH, msg_hash_to_str_es, 90},
        {ZELTO_LANGUAGE_POLISH, msg_hash_to_str_pl, 83},
        {ZELTO_LANGUAGE_PORTUGUESE, msg_hash_to_str_pt, 62},
    };
    sweep(keys_in("src/intl/msg_keys.h"), msg_hash_to_str, msg_hash_to_str_us, TRANSLATIONS,
          program_traits.has_hardcore_mode ? key_set{} : key_set{MSG_HARDCORE_MODE_ENABLED});
}

TEST_F(Texts, EveryMenuTextIsTranslatedOrFallsBackToEnglish)
{
    constexpr translation TRANSLATIONS[] = {
        {ZELTO_LANGUAGE_ENGLISH, menu_hash_to_str_us, 347 + 476},
        {ZELTO_LANGUAGE_GERMAN, menu_hash_to_str_de, 399},
        {ZELTO_LANGUAGE_SPANISH, menu_hash_to_str_es, 470},
        {ZELTO_LANGUAGE_FRENCH, menu_hash_to_str_fr, 405},
        {ZELTO_LANGUAGE_ITALIAN, menu_hash_to_str_it, 455},
        {ZELTO_LANGUAGE_DUTCH, menu_hash_to_str_nl, 429},
        {ZELTO_LANGUAGE_POLISH, menu_hash_to_str_pl, 411},
        {ZELTO_LANGUAGE_PORTUGUESE, menu_hash_to_str_pt, 402},
    };
    // Texts for features that this program does not have must read as "null" in every language,
    // and not fall back to English.
    key_set lacked;
    if (!program_traits.has_hardcore_mode)
        lacked.insert({MENU_LABEL_RAZOROV_HARDCORE_MODE_ENABLE, MENU_TEXT_HARDCORE_MODE});
    if (!program_traits.has_network_information)
        lacked.insert({MENU_LABEL_NETWORK_INFORMATION, MENU_TEXT_NETWORK_INFORMATION});
    sweep(keys_in("src/menu/intl/menu_keys.h"), menu_hash_to_str, menu_hash_to_str_us, TRANSLATIONS,
          lacked);
}

TEST_F(Texts, TablesAreStoredInTheirCodePagesAndPolishIsDrawnWithBaseLetters)
{
    select_language(ZELTO_LANGUAGE_GERMAN);
    // \337 is the single Latin-1 byte for ß, so a glyph of this table is one byte and passes
    // through unchanged.
    EXPECT_EQ(glyphs(menu_hash_to_str(MENU_TEXT_CLOSE_CONTENT)), "Inhalt schlie\337en");
    select_language(ZELTO_LANGUAGE_SPANISH);
    // In Latin-1 this byte is ñ, in the Polish code page ń. Replacing it by a base letter must
    // therefore happen only while Polish is selected.
    EXPECT_EQ(glyphs(menu_hash_to_str(MENU_TEXT_SPANISH)), "Espa\361ol"); // a Polish letter's byte

    select_language(ZELTO_LANGUAGE_POLISH);
    EXPECT_STREQ(menu_hash_to_str(MENU_TEXT_AUDIO), "D\274wi\352k");
    // The messages are stored as UTF-8, unlike the menu table above, so drawing has to cope with
    // both forms in one language.
    EXPECT_STREQ(msg_hash_to_str(MSG_AUDIO_MUTED), "Wyciszono dźwięk.");
    EXPECT_EQ(glyphs(menu_hash_to_str(MENU_TEXT_AUDIO)), "Dzwiek");
    // The final byte opens a two-byte UTF-8 letter whose second half is absent. It is passed on as
    // it is, without reading beyond the end.
    EXPECT_EQ(glyphs("Zażółć GĘŚLĄ jaźń\305"), "Zazolc GESLA jazn\305");
}

TEST_F(Texts, HelpIsCutToEveryBufferInEveryLanguage)
{
    key_set keys = keys_in("src/menu/intl/menu_keys.h");
    keys.merge(keys_in("src/menu/intl/help_keys.h"));
    for (int code = 0; code < ZELTO_LANGUAGE_LAST; ++code) {
        select_language(code);
        for (const uint32_t key : keys) {
            const std::string whole = help(key);
            // A percent sign left in the finished help would mean that a format was never filled
            // in.
            ASSERT_FALSE(whole.empty() || whole.find('%') != whole.npos) << code << whole;
            // One byte is kept for the terminator: size 10 holds 9 characters, size 1 an empty
            // text, and size 0 must not be written to at all.
            for (const size_t size : {0, 1, 10, 300})
                ASSERT_EQ(help(key, "", size), whole.substr(0, size ? size - 1 : 0));
        }
    }
}

TEST_F(Texts, HelpFollowsTheDriversAndNamesTheLanguagesOwnMenus)
{
    settings_t &settings = *config_get_ptr();
    settings.video.driver = "gl";
    EXPECT_TRUE(help(help_for("video_driver")).starts_with("OpenGL Video driver."));
    settings.video.driver = "vg";
    // No help exists for this driver name, so the general sentence is given.
    EXPECT_EQ(help(help_for("video_driver")), "Current Video driver.");
    settings.audio.resampler = "nearest";
    // For this resampler there is nothing to say, and the buffer keeps what it held. Where help
    // does exist, as for the next key, the old text is replaced.
    EXPECT_EQ(help(help_for("audio_resampler_driver"), "kept"), "kept");
    EXPECT_TRUE(help(help_for("r_y_minus"), "stale").starts_with("Axis for analog stick"));
    EXPECT_EQ(help(1), "No information is available.");
    // The notice for an unknown key is written only into an empty buffer.
    EXPECT_EQ(help(1, "kept"), "kept");

    select_language(ZELTO_LANGUAGE_SPANISH);
    EXPECT_TRUE(
        help(HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING, "stale").starts_with("Para sincronizar"));
    select_language(ZELTO_LANGUAGE_DUTCH);
    // The sentence itself is still English, but the menu it points to carries the name that the
    // Dutch user sees.
    EXPECT_NE(help(HELP_KEY_CHANGE_VIRTUAL_GAMEPAD).find("going to 'Instellingen' -> "),
              std::string::npos);
    EXPECT_EQ(help(1), "Geen informatie beschikbaar.");
}

TEST_F(Texts, OnlyMessagesAnswerBeforeTheSettingsExist)
{
    // Without settings no language is known. Messages then answer in English, menu texts give
    // "null", and help leaves the buffer untouched. The fixture's destructor frees the settings
    // once more afterwards.
    config_free();
    EXPECT_STREQ(msg_hash_to_str(msg_hash_calculate("loading_state")), "Loading state");
    EXPECT_STREQ(menu_hash_to_str(MENU_TEXT_QUICK_MENU), "null");
    EXPECT_EQ(help(HELP_KEY_WELCOME, "kept"), "kept");
}

} // namespace
