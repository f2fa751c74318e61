#include "runtime/config/config_keys.h"

#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>

namespace {

constexpr size_t IDENT_LENGTH = 31;
constexpr size_t LONG_IDENT_LENGTH = 63;
constexpr std::string_view DEFAULT_DIRECTORY = "default";

std::vector<config_key> keys_of_this_run()
{
    return config_key_table(*config_get_ptr(), *global_get_ptr());
}

std::string name_of(const config_key &key)
{
    return string_replace_substring(key.name, "%u", std::to_string(key.user));
}

// ---- Reading

bool get_number(const config_file_t &conf, const config_key &key, int &value)
{
    return config_get_int(conf, name_of(key), value);
}

bool get_number(const config_file_t &conf, const config_key &key, unsigned &value)
{
    return (key.flags & CONFIG_HEX ? config_get_hex : config_get_uint)(conf, name_of(key), value);
}

bool get_number(const config_file_t &conf, const config_key &key, float &value)
{
    return config_get_float(conf, name_of(key), value);
}

template <typename Number>
void read(const config_file_t &conf, const config_key &key, Number *field)
{
    Number stored = *field;
    get_number(conf, key, stored);

    const auto [lowest, highest] = key.range;
    const double value =
        key.flags & CONFIG_CLAMP ? std::clamp<double>(stored, lowest, highest) : stored;
    if (value >= lowest && value <= highest)
        *field = static_cast<Number>(value);
}

void read(const config_file_t &conf, const config_key &key, bool *field)
{
    config_get_bool(conf, name_of(key), *field);
}

size_t longest_text(const config_key &key)
{
    if (key.flags & CONFIG_IDENT)
        return IDENT_LENGTH;
    return key.flags & CONFIG_LONG_IDENT ? LONG_IDENT_LENGTH : PATH_MAX_LENGTH - 1;
}

void read(const config_file_t &conf, const config_key &key, std::string *field)
{
    std::string value;
    (key.flags & CONFIG_EXPAND ? config_get_path : config_get_string)(conf, name_of(key), value);
    if (!value.empty()) // a path that is too long expands to nothing
        *field = value.substr(0, longest_text(key));
    if (key.flags & CONFIG_READS_DEFAULT && *field == DEFAULT_DIRECTORY)
        field->clear();
}

void read(const config_file_t &conf, const config_key &, config_section section)
{
    if (section.read)
        section.read(conf);
}

// ---- Writing

void write(config_file_t &conf, const config_key &key, bool *field)
{
    config_set_bool(conf, name_of(key), *field);
}

void write(config_file_t &conf, const config_key &key, int *field)
{
    config_set_int(conf, name_of(key), *field);
}

void write(config_file_t &conf, const config_key &key, unsigned *field)
{
    if (key.flags & CONFIG_HEX)
        config_set_hex(conf, name_of(key), *field);
    else
        config_set_int(conf, name_of(key), static_cast<int>(*field));
}

void write(config_file_t &conf, const config_key &key, float *field)
{
    config_set_float(conf, name_of(key), *field);
}

void write(config_file_t &conf, const config_key &key, std::string *field)
{
    if (key.flags & CONFIG_WRITES_DEFAULT && field->empty())
        config_set_string(conf, name_of(key), DEFAULT_DIRECTORY);
    else if (key.flags & CONFIG_ABBREVIATE)
        config_set_path(conf, name_of(key), *field);
    else
        config_set_string(conf, name_of(key), *field);
}

void write(config_file_t &conf, const config_key &, config_section section)
{
    if (section.write)
        section.write(conf);
}

// ---- Assigning

template <typename Value> void assign(Value *field, const config_key &source)
{
    *field = **std::get_if<Value *>(&source.field);
}

void assign(config_section, const config_key &) {}

// The fields that the table's sections stand for.
void assign_sections(const config_values &values)
{
    settings_t &settings = *config_get_ptr();
    settings.video.msg_color_r = values.settings.video.msg_color_r;
    settings.video.msg_color_g = values.settings.video.msg_color_g;
    settings.video.msg_color_b = values.settings.video.msg_color_b;
    settings.rewind_buffer_size = values.settings.rewind_buffer_size;
    settings.input.binds = values.settings.input.binds;
    global_get_ptr()->console = values.global.console;
}

} // namespace

void config_keys_read(const config_file_t &conf)
{
    for (const config_key &key : keys_of_this_run()) {
        if (!(key.flags & CONFIG_NOT_READ))
            std::visit([&](auto field) { read(conf, key, field); }, key.field);
    }
}

void config_keys_write(config_file_t &conf)
{
    for (const config_key &key : keys_of_this_run()) {
        if (!(key.flags & CONFIG_NOT_WRITTEN))
            std::visit([&](auto field) { write(conf, key, field); }, key.field);
    }
}

void config_keys_assign(config_values &values, unsigned skipped_flags)
{
    const std::vector<config_key> targets = keys_of_this_run();
    const std::vector<config_key> sources = config_key_table(values.settings, values.global);
    for (size_t i = 0; i < targets.size(); i++) {
        if (!(targets[i].flags & skipped_flags))
            std::visit([&](auto field) { assign(field, sources[i]); }, targets[i].field);
    }
    assign_sections(values);
}
