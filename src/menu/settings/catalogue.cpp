// Turns the catalogue's rows into records, and puts its groups in order.
#include "menu/settings/catalogue.h"

#include "menu/menu_hash.h"
#include "menu/settings/handlers.h"
#include "runtime/config/config_keys.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"

#include <memory>
#include <type_traits>
#include <unordered_map>

namespace catalogue {
namespace {

std::string description_of(const row_text &text)
{
    const auto *key = std::get_if<menu_text_key>(&text);
    return std::string(key ? menu_hash_to_str(*key) : std::get<std::string_view>(text));
}

using default_value = decltype(kesta_setting_t::default_value);

// The built-in values of the fields that the configuration file stores. A table of keys made for a
// record of defaults has each key at the same place as the table for the run's records, so the two
// cannot disagree.
class stored_defaults {
public:
    stored_defaults()
    {
        const auto built_in = std::make_unique<config_values>();
        built_in->settings = config_get_defaults();
        const std::vector<config_key> keys = config_key_table(*config_get_ptr(), *global_get_ptr());
        const std::vector<config_key> defaults =
            config_key_table(built_in->settings, built_in->global);
        for (size_t i = 0; i < keys.size(); i++) {
            std::visit(
                [&](auto field) {
                    if constexpr (std::is_pointer_v<decltype(field)>) {
                        // A key of a switch outside the two records names it in both.
                        const auto built_in_field = std::get<decltype(field)>(defaults[i].field);
                        if (built_in_field != field)
                            values_.emplace(field, *built_in_field);
                    }
                },
                keys[i].field);
        }
    }

    // Any other field starts out as zero or empty.
    template <typename Field> default_value of(const Field *field) const
    {
        const auto found = values_.find(field);
        return found != values_.end() ? found->second : default_value(Field{});
    }

private:
    std::unordered_map<const void *, default_value> values_;
};

// Those of the list that is being built; rows are made only while it is.
const stored_defaults *defaults_in_use = nullptr;

template <typename... Fields> void take_default(kesta_setting_t &setting)
{
    const auto take = [&](const auto *field) {
        if (field)
            setting.default_value = defaults_in_use->of(field);
    };
    (take(setting_get_ptr<Fields>(setting)), ...);
}

struct type_handlers {
    action_handler_t start = nullptr;
    action_handler_t left = nullptr;
    action_handler_t right = nullptr;
    action_handler_t ok = nullptr;
    action_handler_t select = nullptr;
    get_string_representation_t text = setting_get_string_representation_default;
};

type_handlers handlers_of(setting_type type)
{
    constexpr auto reset = setting_generic_action_start_default;
    constexpr auto confirm = setting_generic_action_ok_default;
    constexpr auto toggle = setting_bool_action_toggle_default;
    constexpr auto clear = setting_string_action_start_generic;
    constexpr auto text = setting_get_string_representation_value;

    switch (type) {
    case ST_ACTION:
        return {.ok = setting_action_action_ok, .select = setting_action_action_ok};
    case ST_BOOL:
        return {reset, toggle, toggle, toggle, confirm, text};
    case ST_INT:
    case ST_UINT:
    case ST_FLOAT:
        return {reset, setting_number_action_left, setting_number_action_right, confirm, confirm,
                text};
    case ST_HEX:
        return {.start = reset, .ok = confirm, .select = confirm, .text = text};
    case ST_PATH:
    case ST_DIR:
    case ST_STRING:
        return {.start = clear, .text = text};
    case ST_STRING_OPTIONS:
        return {.start = reset,
                .left = setting_string_action_left_driver,
                .right = setting_string_action_right_driver,
                .text = text};
    case ST_BIND:
        return {.start = setting_bind_action_start,
                .ok = setting_bind_action_ok,
                .select = setting_bind_action_ok,
                .text = setting_get_string_representation_st_bind};
    default:
        return {};
    }
}

void install_handlers(kesta_setting_t &setting, const row_options &options)
{
    type_handlers usual = handlers_of(setting.type);
    if (setting.flags & SD_FLAG_ALLOW_INPUT)
        usual.ok = usual.select = setting_generic_action_ok_linefeed;

    setting.action_start = options.start ? options.start : usual.start;
    setting.action_left = options.left ? options.left : usual.left;
    setting.action_right = options.right ? options.right : usual.right;
    setting.action_ok = options.ok ? options.ok : usual.ok;
    setting.action_select = options.select ? options.select : usual.select;
    setting.get_string_representation = options.text ? options.text : usual.text;

    // A driver's name and a bind are read where they are needed; nothing follows their change.
    if (setting.type >= ST_BOOL && setting.type <= ST_HEX && setting.type != ST_STRING_OPTIONS) {
        setting.change_handler = options.change ? options.change : general_write_handler;
        setting.read_handler = general_read_handler;
    }
}

unsigned flags_of(setting_type type)
{
    switch (type) {
    case ST_PATH:
        return SD_FLAG_ALLOW_EMPTY;
    case ST_DIR:
        return SD_FLAG_ALLOW_EMPTY | SD_FLAG_BROWSER_ACTION | SD_FLAG_PATH_DIR;
    case ST_STRING:
        return SD_FLAG_ALLOW_INPUT;
    case ST_STRING_OPTIONS:
        return SD_FLAG_IS_DRIVER;
    default:
        return 0;
    }
}

void set_range(kesta_setting_t &setting, const number_range &range)
{
    setting.flags |= SD_FLAG_HAS_RANGE;
    setting.min = range.min;
    setting.max = range.max;
    setting.step = range.step;
    setting.enforce_minrange = range.enforce_min;
    setting.enforce_maxrange = range.enforce_max;
}

kesta_setting_t make_record(const open_group &group, const row &source)
{
    const row_options &options = source.options;
    kesta_setting_t setting = {
        .type = source.type,
        .name = std::string(source.name),
        .short_description = description_of(source.text),
        .group = group.name,
        .subgroup = group.subgroup,
        .parent_group = group.parent,
        .value = source.target,
        .size = options.size ? options.size : PATH_MAX_LENGTH,
        .values = std::string(options.values),
        .flags = options.flags | flags_of(source.type),
        .rounding_fraction = options.format,
        .empty_path = options.empty,
        .index = options.user ? *options.user + 1 : 0,
        .index_offset = options.user.value_or(0),
        .cmd_trigger = {.idx = options.command},
    };
    take_default<bool, int, unsigned, float, std::string>(setting);
    if (options.reset)
        setting.default_value = *options.reset;
    if (options.range)
        set_range(setting, *options.range);
    if (source.type == ST_PATH || source.type == ST_DIR)
        setting.browser_selection_type = source.type;
    if (source.type == ST_BIND)
        setting.bind_type = MENU_SETTINGS_BIND_BEGIN + options.bind_id;
    install_handlers(setting, options);
    return setting;
}

void end_sub_group(open_group &group)
{
    if (!group.subgroup.empty())
        group.list.push_back({.type = ST_END_SUB_GROUP, .parent_group = group.parent});
    group.subgroup.clear();
}

constexpr void (*GROUPS[])(setting_list &) = {
    setting_append_list_main_menu_options,
    setting_append_list_driver_options,
    setting_append_list_core_options,
    setting_append_list_configuration_options,
    setting_append_list_logging_options,
    setting_append_list_saving_options,
    setting_append_list_rewind_options,
    setting_append_list_video_options,
    setting_append_list_audio_options,
    setting_append_list_input_options,
    setting_append_list_input_hotkey_options,
    setting_append_list_recording_options,
    setting_append_list_frame_throttling_options,
    setting_append_list_font_options,
    setting_append_list_overlay_options,
    setting_append_list_menu_options,
    setting_append_list_menu_file_browser_options,
    setting_append_list_multimedia_options,
    setting_append_list_ui_options,
    setting_append_list_playlist_options,
    setting_append_list_razorov_options,
    setting_append_list_core_updater_options,
    setting_append_list_netplay_options,
    setting_append_list_user_options,
    setting_append_list_accounts_options,
    setting_append_list_accounts_razorov_options,
    setting_append_list_directory_options,
    setting_append_list_privacy_options,
};

} // namespace

open_group START_GROUP(setting_list &list, std::string_view name, row_text title,
                       std::string_view parent)
{
    list.push_back(make_record({list, {}, PARENT_MAIN_MENU}, {ST_GROUP, name, title}));
    return {list, std::string(name), parent};
}

void append(open_group &group, std::initializer_list<row> rows)
{
    for (const row &source : rows) {
        if (!source.options.when)
            continue;
        if (source.type == ST_SUB_GROUP) {
            end_sub_group(group);
            group.subgroup = source.name;
        }
        group.list.push_back(make_record(group, source));
    }
}

void END_GROUP(open_group &group)
{
    end_sub_group(group);
    group.list.push_back({.type = ST_END_GROUP, .parent_group = group.parent});
}

void append_group(setting_list &list, menu_text_key title, std::initializer_list<row> rows,
                  std::string_view parent)
{
    open_group group = START_GROUP(list, menu_setting_group_name(title), title, parent);
    append(group, rows);
    END_GROUP(group);
}

bool has_recorder()
{
    return config_get_ptr()->record.driver != "null";
}

setting_list build()
{
    const stored_defaults defaults;
    defaults_in_use = &defaults;
    setting_list list;
    for (const auto append_options : GROUPS)
        append_options(list);
    list.push_back({.type = ST_NONE});
    list.shrink_to_fit();
    defaults_in_use = nullptr;
    return list;
}

} // namespace catalogue
