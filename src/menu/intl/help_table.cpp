/*
 * Finds the help text for a key in the table it is given and writes it to a buffer. row_key first
 * turns the key into that of the row that answers for it, which for a driver setting depends on
 * the driver now chosen. If the table lacks that row, the key itself is looked up. The text is
 * then copied piece by piece, with the menu texts from names_in put in for its placeholders, and
 * append hands on what is left of the buffer after each piece.
 */
#include "menu/intl/help_table.h"

#include "menu/menu_hash.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

constexpr std::string_view PLACEHOLDER = "%s";

// The key of the row that answers for `key` with the drivers now chosen.
uint32_t row_key(uint32_t key)
{
    const settings_t &settings = *config_get_ptr();
    // help_for is constexpr, so the names can serve as case labels. Two names with the same hash
    // would be refused by the compiler as duplicate labels.
    switch (key) {
    case help_for("video_driver"):
        // With "gl" chosen this is the hash of "video_driver" combined by XOR with that of "gl",
        // the same key that a table gives its row for that driver.
        return help_for("video_driver", settings.video.driver);
    case help_for("input_driver"):
        return help_for("input_driver", settings.input.driver);
    case help_for("audio_resampler_driver"):
        return help_for("audio_resampler_driver", settings.audio.resampler);
    case help_for("l_x_minus"):
    case help_for("l_y_plus"):
    case help_for("l_y_minus"):
    case help_for("r_x_plus"):
    case help_for("r_x_minus"):
    case help_for("r_y_plus"):
    case help_for("r_y_minus"):
        return help_for("l_x_plus");
    case help_for("state_slot_decrease"):
        return help_for("state_slot_increase");
    default:
        return key;
    }
}

// A screen with fewer than five names has the rest of the array filled with zero values. These are
// not reached as long as its text has no more placeholders than it has names here.
struct signposted_screen {
    uint32_t key;
    std::array<menu_text_key, 5> names; // in the order of the placeholders
};

constexpr signposted_screen SIGNPOSTED_SCREENS[] = {
    {HELP_KEY_WHAT_IS_A_CORE,
     {MENU_TEXT_ONLINE_UPDATER, MENU_TEXT_CORE_UPDATER, MENU_TEXT_CORE_DIR}},
    {HELP_KEY_SCANNING_CONTENT,
     {MENU_TEXT_ADD_CONTENT, MENU_TEXT_SCAN_DIRECTORY, MENU_TEXT_SCAN_FILE, MENU_TEXT_LOAD_CONTENT,
      MENU_TEXT_SELECT_FROM_COLLECTION}},
    {HELP_KEY_CHANGE_VIRTUAL_GAMEPAD,
     {MENU_TEXT_SETTINGS, MENU_TEXT_ONSCREEN_OVERLAY, MENU_TEXT_HIDE_OVERLAY_IN_MENU}},
    {HELP_KEY_AUDIO_VIDEO_TROUBLESHOOTING,
     {MENU_TEXT_SETTINGS, MENU_TEXT_VIDEO, MENU_TEXT_SETTINGS, MENU_TEXT_VIDEO,
      MENU_TEXT_ESTIMATED_MONITOR_FRAMERATE}},
};

// The span points into the constant table and stays valid. For a key that is not listed it is
// empty, so the text is written as it stands, including a "%s" in it.
std::span<const menu_text_key> names_in(uint32_t key)
{
    for (const signposted_screen &screen : SIGNPOSTED_SCREENS)
        if (screen.key == key)
            return screen.names;
    return {};
}

// Writes as much as fits and returns the rest of the buffer, from the terminator on.
std::span<char> append(std::span<char> buffer, std::string_view text)
{
    // With room for 10, "abc" leaves a span of 7 that starts at the terminator, which the next
    // piece overwrites. A piece that does not fit yields an empty span, so later pieces cannot
    // follow a cut one.
    return string_copy(buffer, text) ? buffer.subspan(text.size()) : std::span<char>();
}

} // namespace

int help_table_write(text_finder table, uint32_t key, std::span<char> buffer)
{
    const char *row = table(row_key(key));
    // For a key that row_key does not change this repeats the same search and misses again, which
    // is harmless.
    if (text_is_missing(row))
        row = table(key); // a driver that is not described
    if (text_is_missing(row))
        return -1;

    std::string_view text = row;
    for (const menu_text_key name : names_in(key)) {
        const size_t place = text.find(PLACEHOLDER);
        if (place == text.npos)
            break;
        // For "Go to %s now" place is 6: "Go to " is written, then the name, and 8 characters are
        // dropped, leaving " now" for the next round. Names are not searched for placeholders,
        // since only the table's text is.
        buffer = append(append(buffer, text.substr(0, place)), menu_hash_to_str(name));
        text.remove_prefix(place + PLACEHOLDER.size());
    }
    // Nothing is left when the text ended in a placeholder; the terminator is then already in
    // place. An empty row also comes here and leaves the buffer untouched, yet the result is 0.
    if (!text.empty())
        append(buffer, text);
    return 0;
}
