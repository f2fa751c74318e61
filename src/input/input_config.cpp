/*
 * Translates a bind's key, joypad button and axis between configuration text and the fields of
 * zelto_keybind, and words binds for the menu. On reading, entry_key builds the entry's name, the
 * value goes into a fixed buffer, and a small parser writes a bind field only once it has
 * recognised the text. The two functions that turn a button or an axis into text produce what
 * those parsers accept, so a written value reads back as the same number. Nothing is remembered
 * between calls; the caller owns the bind and the configuration.
 */
#include "input/input_config.h"

#include "runtime/config/settings.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr std::string_view UNBOUND = "nul";
constexpr size_t VALUE_SIZE = 64; // a longer value counts as missing
constexpr size_t MAX_LABEL_LENGTH = 255;

// The user's index picks the row, so user 0 is "input_player1".
constexpr const char *bind_user_prefix[INPUT_MAX_USERS] = {
    "input_player1",  "input_player2",  "input_player3",  "input_player4",
    "input_player5",  "input_player6",  "input_player7",  "input_player8",
    "input_player9",  "input_player10", "input_player11", "input_player12",
    "input_player13", "input_player14", "input_player15", "input_player16",
};

constexpr struct {
    uint16_t direction;
    const char *word;
} HAT_WORDS[] = {
    {JOYKEY_HAT_UP, "up"},
    {JOYKEY_HAT_DOWN, "down"},
    {JOYKEY_HAT_LEFT, "left"},
    {JOYKEY_HAT_RIGHT, "right"},
};

// Null unless the joykey has exactly one direction.
const char *hat_word(uint64_t joykey)
{
    // The direction is compared as a whole, not bit by bit, so up and right together match no row
    // and give null.
    for (const auto &[direction, word] : HAT_WORDS) {
        if (direction == joykey_hat_direction(joykey))
            return word;
    }
    return nullptr;
}

// For example "input_player1", "a" and "_btn" give "input_player1_a_btn".
std::string entry_key(std::string_view prefix, std::string_view base, std::string_view suffix = {})
{
    return std::string(prefix).append("_").append(base).append(suffix);
}

void parse_label(const config_file_t &conf, const std::string &key, std::string &label)
{
    // A missing label leaves the old one in place, and one of 300 bytes is cut to 255.
    if (config_get_string(conf, key + "_label", label) && label.size() > MAX_LABEL_LENGTH)
        label.resize(MAX_LABEL_LENGTH);
}

// `text` is what follows the "h".
void parse_hat(const char *text, uint64_t &joykey)
{
    // strtoul would skip blanks and take a sign, so the first character has to be a digit.
    if (!std::isdigit(static_cast<unsigned char>(text[0])))
        return;
    char *rest = nullptr;
    // In "h0up" the number ends at the "u", which leaves `rest` at "up". The remainder must match
    // a word completely, so "h0upper" changes nothing.
    const unsigned hat = std::strtoul(text, &rest, 0);
    for (const auto &[direction, word] : HAT_WORDS) {
        if (string_is_equal_noncase(rest, word))
            joykey = joykey_for_hat(hat, direction);
    }
}

void parse_joykey(const char *text, uint64_t &joykey)
{
    // "nul" has to be tested before the number, because strtoull would turn it into 0, which is a
    // button and not an unbound bind.
    if (text == UNBOUND)
        joykey = JOYKEY_NONE;
    else if (text[0] == 'h')
        parse_hat(text + 1, joykey);
    else
        joykey = std::strtoull(text, nullptr, 0);
}

void parse_joyaxis(const char *text, uint32_t &joyaxis)
{
    // "-2" gives the negative half of axis 2. A sign on its own, or a number without a sign,
    // leaves the axis as it was.
    if (text == UNBOUND) {
        joyaxis = JOYAXIS_NONE;
    } else if ((text[0] == '+' || text[0] == '-') && text[1] != '\0') {
        const unsigned axis = std::strtol(text + 1, nullptr, 0);
        joyaxis = text[0] == '+' ? joyaxis_positive(axis) : joyaxis_negative(axis);
    }
}

bool is_shown(const std::string &label)
{
    return !label.empty() && config_get_ptr()->input.input_descriptor_label_show;
}

std::string describe_joykey(const zelto_keybind &bind)
{
    // Clearing the direction bits leaves the button's number or the hat's, whichever the joykey
    // holds.
    const auto number = static_cast<unsigned>(bind.joykey & ~uint64_t{JOYKEY_HAT_DIRECTION_MASK});
    const bool labelled = is_shown(bind.joykey_label);
    if (joykey_hat_direction(bind.joykey) == 0)
        return labelled ? bind.joykey_label + " (btn) " : string_format("%u (N/A) ", number);
    if (labelled)
        return " " + bind.joykey_label + " ";
    // A joykey with several directions has no word and is shown with "?".
    const char *word = hat_word(bind.joykey);
    return string_format("Hat #%u %s (N/A)", number, word ? word : "?");
}

// The button or else the axis; empty for a bind with neither.
std::string describe_joypad_part(const zelto_keybind &bind)
{
    // A bind with both a button and an axis shows the button alone.
    if (bind.joykey != JOYKEY_NONE)
        return describe_joykey(bind);
    if (bind.joyaxis == JOYAXIS_NONE)
        return {};
    if (is_shown(bind.joyaxis_label))
        return bind.joyaxis_label + " (axis) ";
    return input_config_joyaxis_to_str(bind.joyaxis) + " (N/A) ";
}

} // namespace

const char *input_config_get_prefix(unsigned user, bool meta)
{
    // Hotkeys exist once, for user 0, under the plain prefix.
    if (meta)
        return user == 0 ? "input" : nullptr;
    return user < INPUT_MAX_USERS ? bind_user_prefix[user] : nullptr;
}

void input_config_parse_key(const config_file_t &conf, std::string_view prefix,
                            std::string_view base, zelto_keybind &bind)
{
    char value[VALUE_SIZE];
    if (config_get_array(conf, entry_key(prefix, base), value))
        bind.key = input_config_translate_str_to_zk(value);
}

void input_config_parse_joy_button(const config_file_t &conf, std::string_view prefix,
                                   std::string_view base, zelto_keybind &bind)
{
    const std::string key = entry_key(prefix, base, "_btn");
    char value[VALUE_SIZE];
    if (config_get_array(conf, key, value))
        parse_joykey(value, bind.joykey);
    // The label has an entry of its own, such as "input_player1_a_btn_label", and is read even
    // when the button's entry is missing.
    parse_label(conf, key, bind.joykey_label);
}

void input_config_parse_joy_axis(const config_file_t &conf, std::string_view prefix,
                                 std::string_view base, zelto_keybind &bind)
{
    const std::string key = entry_key(prefix, base, "_axis");
    char value[VALUE_SIZE];
    if (config_get_array(conf, key, value)) {
        parse_joyaxis(value, bind.joyaxis);
        // Both fields must agree after a read. After a malformed value the copy takes the axis
        // that the bind already had.
        bind.orig_joyaxis = bind.joyaxis;
    }
    parse_label(conf, key, bind.joyaxis_label);
}

std::string input_config_joykey_to_str(uint64_t joykey)
{
    if (joykey == JOYKEY_NONE)
        return std::string(UNBOUND);
    // A joykey with several directions falls through to the plain number, which parse_joykey reads
    // back unchanged.
    if (const char *word = hat_word(joykey))
        return string_format("h%u%s", joykey_hat_number(joykey), word);
    return std::to_string(joykey);
}

std::string input_config_joyaxis_to_str(uint32_t joyaxis)
{
    if (joyaxis == JOYAXIS_NONE)
        return std::string(UNBOUND);
    return string_format("%c%u", joyaxis_is_negative(joyaxis) ? '-' : '+', joyaxis_number(joyaxis));
}

std::string input_config_get_bind_string(const zelto_keybind &bind, const zelto_keybind *auto_bind)
{
    std::string text = describe_joypad_part(bind);
    // The profile's bind stands in for the button or axis only. The key below comes from `bind` in
    // either case, so an unlabelled profile button 3 reads "Auto: 3 (N/A) (Key: ...)".
    if (text.empty() && auto_bind) {
        text = describe_joypad_part(*auto_bind);
        if (!text.empty())
            text.insert(0, "Auto: ");
    }
    text += "(Key: ";
    if (bind.key != ZELTOK_UNKNOWN)
        text += input_keymaps_translate_zk_to_str(bind.key);
    return text + ")";
}
