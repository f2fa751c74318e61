// The text that stands beside a setting's name.
#include "menu/settings/handlers.h"

#include "gfx/video_driver.h"
#include "input/input_autodetect.h"
#include "input/input_config.h"
#include "menu/menu_animation.h"
#include "menu/menu_hash.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

namespace {

// The index is the log level itself, so the order is fixed and the size gives the number of known
// levels.
constexpr std::array LOG_LEVELS = {"0 (Debug)", "1 (Info)", "2 (Warning)", "3 (Error)"};

// Indexed by the language number, so the order must follow that numbering. The declared size
// catches a surplus entry at compile time, but a missing one would silently become a zero key at
// the end.
constexpr std::array<menu_text_key, ZELTO_LANGUAGE_LAST> LANGUAGES = {
    MENU_TEXT_ENGLISH,
    MENU_TEXT_JAPANESE,
    MENU_TEXT_FRENCH,
    MENU_TEXT_SPANISH,
    MENU_TEXT_GERMAN,
    MENU_TEXT_ITALIAN,
    MENU_TEXT_DUTCH,
    MENU_TEXT_PORTUGUESE,
    MENU_TEXT_RUSSIAN,
    MENU_TEXT_KOREAN,
    MENU_TEXT_CHINESE_TRADITIONAL,
    MENU_TEXT_CHINESE_SIMPLIFIED,
    MENU_TEXT_ESPERANTO,
    MENU_TEXT_POLISH,
};

constexpr std::array ANALOG_DPAD_MODES = {MENU_TEXT_NONE, MENU_TEXT_LEFT_ANALOG,
                                          MENU_TEXT_RIGHT_ANALOG};

// Returns a plain C string so that it can stand beside other C strings in a conditional and be
// passed to a %s pattern.
const char *not_available()
{
    return menu_hash_to_str(MENU_TEXT_NOT_AVAILABLE);
}

// For settings with an unsigned field only, which includes ST_HEX; the pointer is used unchecked.
unsigned number_of(const kesta_setting_t &setting)
{
    return *setting_get_ptr<unsigned>(setting);
}

std::string string_text(const kesta_setting_t &setting)
{
    const std::string &text = *setting_get_ptr<std::string>(setting);
    // Tested before the type, so a secret is masked whatever kind of string it is. There is one
    // star for each byte, so a letter that takes two bytes in UTF-8 shows as two.
    if (setting.flags & SD_FLAG_SECRET)
        return std::string(text.size(), '*');
    if (setting.type == ST_PATH)
        return fill_short_pathname_representation(text);
    // An empty directory is a valid value with a meaning of its own, which the setting names in
    // empty_path.
    if (setting.type == ST_DIR && text.empty())
        return menu_hash_to_str(setting.empty_path);
    return text;
}

} // namespace

std::string setting_get_string_representation_default(const kesta_setting_t &)
{
    return "...";
}

// Picks the text by the setting's type. Types not listed go to string_text, which needs a string
// field, so a key binding must use its own function instead.
std::string setting_get_string_representation_value(const kesta_setting_t &setting)
{
    switch (setting.type) {
    case ST_BOOL:
        return menu_hash_to_str(*setting_get_ptr<bool>(setting) ? MENU_TEXT_ON : MENU_TEXT_OFF);
    case ST_INT:
        return std::to_string(*setting_get_ptr<int>(setting));
    case ST_UINT:
        return std::to_string(number_of(setting));
    case ST_HEX:
        // Padded to eight digits, so 255 reads "000000ff". No prefix is added, and
        // store_colour_text can read the result back.
        return string_format("%08x", number_of(setting));
    case ST_FLOAT:
        // Despite its name, rounding_fraction is used as a printf pattern here and has to contain
        // a single floating conversion.
        return string_format(setting.rounding_fraction, *setting_get_ptr<float>(setting));
    default:
        return string_text(setting);
    }
}

std::string setting_get_string_representation_st_bind(const kesta_setting_t &setting)
{
    const zelto_keybind &bind = *setting_get_ptr<zelto_keybind>(setting);
    // Passes the user's own binding together with the automatic one for the same id; index_offset
    // tells which user's automatic binding to fetch.
    return input_config_get_bind_string(bind, input_get_auto_bind(setting.index_offset, bind.id));
}

std::string
setting_get_string_representation_uint_ruzidaze_log_level(const kesta_setting_t &setting)
{
    const unsigned level = number_of(setting);
    // A level of 4 or more gets the fallback text instead of a read past the table.
    return level < LOG_LEVELS.size() ? LOG_LEVELS[level] : not_available();
}

std::string setting_get_string_representation_uint_video_rotation(const kesta_setting_t &setting)
{
    const unsigned turns = number_of(setting);
    return turns < rotation_lut.size() ? rotation_lut[turns] : not_available();
}

std::string
setting_get_string_representation_uint_aspect_ratio_index(const kesta_setting_t &setting)
{
    const unsigned preset = number_of(setting);
    // Shows only the name of the preset. The value of the custom entry is rewritten whenever the
    // viewport is resized, but that doesn't alter this text.
    return preset < aspectratio_lut.size() ? aspectratio_lut[preset].name : not_available();
}

std::string
setting_get_string_representation_uint_video_monitor_index(const kesta_setting_t &setting)
{
    const unsigned monitor = number_of(setting);
    // 0 is kept for the automatic choice, so the numbers of actual monitors begin at 1.
    return monitor == 0 ? "0 (Auto)" : std::to_string(monitor);
}

std::string setting_get_string_representation_uint_user_language(const kesta_setting_t &setting)
{
    const unsigned language = number_of(setting);
    return language < LANGUAGES.size() ? menu_hash_to_str(LANGUAGES[language]) : not_available();
}

std::string setting_get_string_representation_uint_analog_dpad_mode(const kesta_setting_t &setting)
{
    // Unlike the other tables, this one wraps an unknown mode round instead of reporting it: 3
    // reads as none and 4 as the left analog stick.
    return menu_hash_to_str(ANALOG_DPAD_MODES[number_of(setting) % ANALOG_DPAD_MODES.size()]);
}

std::string setting_get_string_representation_uint_ruzidaze_device(const kesta_setting_t &setting)
{
    const unsigned device = number_of(setting);
    const std::vector<zelto_controller_info> &ports = runloop_system_info().ports;
    // index_offset is the port here. A core may describe fewer ports than there are users, so the
    // index is checked before the lookup.
    if (setting.index_offset < ports.size()) {
        const auto *described =
            ruzidaze_find_controller_description(&ports[setting.index_offset], device);
        // The core's own wording wins, but a description may be found without a text; then the
        // general names below are used.
        if (described && described->desc)
            return described->desc;
    }
    switch (device) {
    case ZELTO_DEVICE_NONE:
        return menu_hash_to_str(MENU_TEXT_NONE);
    case ZELTO_DEVICE_JOYPAD:
        return menu_hash_to_str(MENU_TEXT_ZELTOPAD);
    case ZELTO_DEVICE_ANALOG:
        return "ZeltoPad w/ Analog";
    default:
        return menu_hash_to_str(MENU_TEXT_UNKNOWN);
    }
}

std::string setting_get_string_representation_uint_autosave_interval(const kesta_setting_t &setting)
{
    const unsigned seconds = number_of(setting);
    // 0 turns autosaving off, so it isn't shown as a number of seconds.
    if (seconds == 0)
        return menu_hash_to_str(MENU_TEXT_OFF);
    return string_format("%u %s", seconds, menu_hash_to_str(MENU_TEXT_SECONDS));
}

std::string
setting_get_string_representation_st_float_video_refresh_rate_auto(const kesta_setting_t &)
{
    double hz = 0;
    double deviation = 0;
    unsigned samples = 0;
    // Without usable statistics it returns before the animation is set active, so this path asks
    // for no redraw.
    if (!video_monitor_fps_statistics(&hz, &deviation, &samples))
        return not_available();
    // The estimate changes with every frame, so the screen has to be drawn again.
    menu_animation_ctl(MENU_ANIMATION_CTL_SET_ACTIVE, nullptr);
    // The deviation is a fraction and is shown in percent: 0.012 becomes 1.2%.
    return string_format("%.3f Hz (%.1f%% dev, %u samples)", hz, 100 * deviation, samples);
}

std::string get_string_representation_bind_device(const kesta_setting_t &setting)
{
    const input_settings &input = config_get_ptr()->input;
    // The user's number is only an index into joypad_map; everything below goes by the pad found
    // there.
    const unsigned pad = input.joypad_map[setting.index_offset];
    // The first test follows the configured number of users, the second the fixed limit on pads.
    // Both must pass before pad is used as an index into the device tables.
    if (pad >= input.max_users || pad >= INPUT_MAX_PADS)
        return menu_hash_to_str(MENU_TEXT_DISABLED);
    // A pad without a name is shown by its port number; a named one is shown with its
    // device_name_index instead.
    if (input.device_names[pad].empty())
        return string_format("%s (%s #%u)", not_available(), menu_hash_to_str(MENU_TEXT_PORT), pad);
    return string_format("%s (#%u)", input.device_names[pad].c_str(), input.device_name_index[pad]);
}
