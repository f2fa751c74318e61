// Stepping, resetting and typing a value: the handlers that go with a setting's type.
#include "menu/settings/handlers.h"

#include "menu/menu_input.h"
#include "runtime/config/settings.h"
#include "runtime/driver.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Asks the settings at every call, so a change of the option counts from the next step. Only steps
// upwards or to the next driver consult it; steps to the left stop at the end.
bool values_wrap()
{
    return config_get_ptr()->menu.navigation.wraparound.setting_enable;
}

// Numbers travel as doubles, which hold every int, unsigned and float exactly.
double load_number(const kesta_setting_t &setting)
{
    // The field is read through the type the setting declares. Whatever is neither ST_INT nor
    // ST_UINT is read as a float, so callers must pass a number setting.
    if (setting.type == ST_INT)
        return *setting_get_ptr<int>(setting);
    if (setting.type == ST_UINT)
        return *setting_get_ptr<unsigned>(setting);
    return *setting_get_ptr<float>(setting);
}

// Clamps to the range of Number before the cast, because converting an out-of-range double to an
// integer is undefined. An unsigned 5 lowered by 10 gives -5 and is stored as 0.
template <typename Number> void store_as(kesta_setting_t &setting, double value)
{
    using limits = std::numeric_limits<Number>;
    // A setting whose field has another type yields null here and is left alone.
    if (Number *field = setting_get_ptr<Number>(setting))
        *field = static_cast<Number>(std::clamp<double>(value, limits::lowest(), limits::max()));
}

// Tries all three types and relies on store_as to skip those that don't match the field.
void store_number(kesta_setting_t &setting, double value)
{
    store_as<int>(setting, value);
    store_as<unsigned>(setting, value);
    store_as<float>(setting, value);
}

double limit_below(const kesta_setting_t &setting, double value)
{
    return setting.enforce_minrange ? std::max(value, setting.min) : value;
}

// The last step to the top of a range of fractions may overshoot it by a rounding error.
double limit_above(const kesta_setting_t &setting, double value)
{
    constexpr double ROUNDING_SLACK = 0.05; // in steps
    if (!setting.enforce_maxrange || value <= setting.max)
        return value;
    // With a maximum of 1 and a step of 0.1 the slack is 0.005. A sum of 1.0000001 counts as
    // having reached the top and becomes 1; the next step gives 1.1, which is past it and may wrap
    // to the minimum.
    const bool past_top = value - setting.max > setting.step * ROUNDING_SLACK;
    return past_top && values_wrap() ? setting.min : setting.max;
}

void store_number_text(kesta_setting_t &setting, const std::string &text)
{
    char *end = nullptr;
    // strtoll stops at the ends of its own range on overflow, and store_as then narrows the result
    // to the field. strtod returns infinity instead, which the check below rejects.
    const double value = setting.type == ST_FLOAT
                             ? std::strtod(text.c_str(), &end)
                             : static_cast<double>(std::strtoll(text.c_str(), &end, 10));
    // If no digits were read, end still equals the start and the old value stays. Text after the
    // number is ignored, so "12abc" stores 12.
    if (end != text.c_str() && std::isfinite(value))
        store_number(setting, limit_above(setting, limit_below(setting, value)));
}

void store_colour_text(kesta_setting_t &setting, std::string_view text)
{
    // Trimmed first, since a leading blank would hide the prefix. "#ff8800", "0xff8800" and
    // "ff8800" all store the same colour.
    text = string_trim(text);
    if (text.starts_with('#'))
        text.remove_prefix(1);
    else if (string_starts_with_noncase(text, "0x"))
        text.remove_prefix(2);
    if (const auto colour = string_to_integer<unsigned>(text, 16))
        *setting_get_ptr<unsigned>(setting) = *colour;
}

// A text that is too long is cut; a path is refused instead, since it would name another file.
void store_string(kesta_setting_t &setting, std::string &field, std::string_view text)
{
    // With a size of 32, a string of 40 characters is cut to 31, while a path of 32 or more leaves
    // the field as it was.
    const bool is_path = setting.type != ST_STRING && setting.type != ST_STRING_OPTIONS;
    if (!is_path || text.size() < setting.size)
        field = text.substr(0, setting.size - 1);
}

// Tries each type in Fields in turn. A value is written only if both the field and the stored
// default have that type, so a setting without a matching default keeps its value.
template <typename... Fields> void restore_default(kesta_setting_t &setting)
{
    const auto restore = [&]<typename Field>(Field *field) {
        if (const Field *value = std::get_if<Field>(&setting.default_value); field && value)
            *field = *value;
    };
    (restore(setting_get_ptr<Fields>(setting)), ...);
}

// Only unsigned and hex settings have a callback of their own; ST_INT and ST_FLOAT share the one
// for strings.
input_keyboard_line_complete_t line_callback(setting_type type)
{
    if (type == ST_UINT)
        return menu_input_st_uint_cb;
    return type == ST_HEX ? menu_input_st_hex_cb : menu_input_st_string_cb;
}

// Starts from the current ident and lets driver_ctl replace it in search. The field is written
// only after success, so a failed search leaves the driver as it was.
bool find_driver(kesta_setting_t &setting, driver_ctl_state request)
{
    std::string &ident = *setting_get_ptr<std::string>(setting);
    driver_ctx_info_t search = {.label = setting.name.c_str(), .s = ident};
    if (!driver_ctl(request, &search))
        return false;
    ident = search.s;
    return true;
}

} // namespace

// Parses the text by the setting's type; text that can't be read as a bool, number or colour
// leaves the old value. It doesn't call change_handler or set off a command, so that remains with
// the caller.
void setting_store_text(kesta_setting_t &setting, std::string_view text)
{
    switch (setting.type) {
    case ST_BOOL:
        if (text == "true" || text == "false")
            *setting_get_ptr<bool>(setting) = text == "true";
        break;
    case ST_INT:
    case ST_UINT:
    case ST_FLOAT:
        store_number_text(setting, std::string(text));
        break;
    case ST_HEX:
        store_colour_text(setting, text);
        break;
    default:
        if (std::string *field = setting_get_ptr<std::string>(setting))
            store_string(setting, *field, text);
    }
}

int setting_number_action_left(kesta_setting_t &setting)
{
    const double value = load_number(setting);
    // An integer that stands exactly at its minimum stays there even if the minimum is not
    // enforced. A float is always stepped and relies on limit_below.
    if (setting.type == ST_FLOAT || value != setting.min)
        store_number(setting, limit_below(setting, value - setting.step));
    return 0;
}

// In a range of 0 to 3 with step 1, a step from 3 gives 4, which becomes 0 if values wrap and 3 if
// not.
int setting_number_action_right(kesta_setting_t &setting)
{
    store_number(setting, limit_above(setting, load_number(setting) + setting.step));
    return 0;
}

// Sends the new state as text; these two words are exactly the ones setting_store_text accepts for
// a bool.
int setting_bool_action_toggle_default(kesta_setting_t &setting)
{
    const bool on = *setting_get_ptr<bool>(setting);
    return menu_setting_set_with_string_representation(&setting, on ? "false" : "true");
}

int setting_generic_action_start_default(kesta_setting_t &setting)
{
    restore_default<bool, int, unsigned, float, std::string>(setting);
    // Called after the default is in place, so the handler sees the new value.
    if (setting.change_handler)
        setting.change_handler(setting);
    return 0;
}

// Only marks the command as triggered and leaves running it to others, unlike
// setting_action_action_ok, which runs it at once.
int setting_generic_action_ok_default(kesta_setting_t &setting)
{
    if (setting.cmd_trigger.idx != EVENT_CMD_NONE)
        setting.cmd_trigger.triggered = true;
    return 0;
}

int setting_generic_action_ok_linefeed(kesta_setting_t &setting)
{
    menu_input_ctx_line_t line = {.label = setting.short_description,
                                  .label_setting = setting.name,
                                  .cb = line_callback(setting.type)};
    return menu_input_ctl(MENU_INPUT_CTL_START_LINE, &line) ? 0 : -1;
}

int setting_action_action_ok(kesta_setting_t &setting)
{
    if (setting.cmd_trigger.idx != EVENT_CMD_NONE)
        event_cmd_ctl(setting.cmd_trigger.idx);
    return 0;
}

// Empties the text instead of restoring its default. The setting must have a string field, since
// the pointer isn't checked.
int setting_string_action_start_generic(kesta_setting_t &setting)
{
    setting_get_ptr<std::string>(setting)->clear();
    return 0;
}

int setting_string_action_left_driver(kesta_setting_t &setting)
{
    return find_driver(setting, KESTA_DRIVER_CTL_FIND_PREV) ? 0 : -1;
}

int setting_string_action_right_driver(kesta_setting_t &setting)
{
    // Wrapping is considered only after the search for a next driver has failed, that is, at the
    // end of the list.
    if (!find_driver(setting, KESTA_DRIVER_CTL_FIND_NEXT) && values_wrap())
        find_driver(setting, KESTA_DRIVER_CTL_FIND_FIRST);
    return 0;
}
