/*
 * Turns a core's announced variables into a list of options and keeps, for each, the index of the
 * chosen value. core_option_new parses the announcement and restores choices from the options
 * file; later changes stay in memory until a flush writes them out. One updated flag serves the
 * whole manager: a changed choice raises it and core_option_get lowers it. Access by index goes
 * through option_at, which turns a null manager or a bad index into null.
 */
#include "runtime/core_options.h"

#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

struct core_option {
    std::string key;
    std::string desc;
    std::vector<std::string> vals; // never empty
    // A position in vals, kept below vals.size().
    size_t index = 0;
};

struct core_option_manager_t {
    // Set once core_option_new has succeeded, even without a readable file.
    std::unique_ptr<config_file_t> conf;
    std::string conf_path;
    std::vector<core_option> opts;
    bool updated = false;
};

namespace {

// Splits at the first "; ", so "Speed; slow|fast" gives the description "Speed" and the values
// slow and fast. var.value must not be null, which core_option_new checks beforehand.
std::optional<core_option> parse_announcement(const zelto_variable &var)
{
    constexpr std::string_view separator = "; ";
    const std::string_view text = var.value;
    const size_t split = text.find(separator);
    if (split == text.npos)
        return std::nullopt;

    core_option option = {var.key, std::string(text.substr(0, split)), {}};
    for (const string_list_elem &value : string_split(text.substr(split + separator.size()), "|"))
        option.vals.push_back(value.data);
    return option.vals.empty() ? std::nullopt : std::optional(option);
}

void restore_choice(const config_file_t &conf, core_option &option)
{
    std::string stored;
    config_get_string(conf, option.key, stored);
    // A stored value that the core does not offer leaves the index at 0, the default.
    if (const auto value = std::ranges::find(option.vals, stored); value != option.vals.end())
        option.index = value - option.vals.begin();
}

const core_option *option_at(const core_option_manager_t *options, size_t index)
{
    // A null manager has size 0, so no index passes the test and the pointer is not followed.
    return index < core_option_size(options) ? &options->opts[index] : nullptr;
}

} // namespace

core_option_manager_t *core_option_new(const std::string &conf_path, const zelto_variable *vars)
{
    auto options = std::make_unique<core_option_manager_t>();
    options->conf_path = conf_path;
    options->conf = config_file_new(conf_path);
    // A flush needs a config to write into, so an unreadable file is replaced by an empty one.
    if (!options->conf)
        options->conf = config_file_new();

    for (const zelto_variable *var = vars; var && var->key && var->value; var++) {
        const std::optional<core_option> option = parse_announcement(*var);
        // One malformed variable discards the options parsed so far as well; the unique_ptr frees
        // them.
        if (!option)
            return nullptr;
        restore_choice(*options->conf, options->opts.emplace_back(*option));
    }
    return options.release();
}

void core_option_free(core_option_manager_t *options)
{
    delete options;
}

void core_option_get(core_option_manager_t *options, zelto_variable *var)
{
    if (!options)
        return;
    options->updated = false;
    const auto option =
        std::ranges::find(options->opts, string_or_empty(var->key), &core_option::key);
    // An unknown key gives the end position, which equals the size, so core_option_get_val answers
    // null.
    var->value = core_option_get_val(options, option - options->opts.begin());
}

bool core_option_updated(const core_option_manager_t *options)
{
    return options && options->updated;
}

bool core_option_flush(core_option_manager_t *options)
{
    return options && core_option_flush_game_specific(options, options->conf_path);
}

bool core_option_flush_game_specific(core_option_manager_t *options, const std::string &path)
{
    if (!options)
        return false;
    // The choices go into the config in memory first, so a file written to another path also
    // carries the keys that belong to no option.
    for (const core_option &option : options->opts)
        config_set_string(*options->conf, option.key, option.vals[option.index]);
    return config_file_write(*options->conf, path);
}

size_t core_option_size(const core_option_manager_t *options)
{
    return options ? options->opts.size() : 0;
}

const char *core_option_get_desc(const core_option_manager_t *options, size_t index)
{
    const core_option *option = option_at(options, index);
    return option ? option->desc.c_str() : nullptr;
}

const char *core_option_get_val(const core_option_manager_t *options, size_t index)
{
    const core_option *option = option_at(options, index);
    return option ? option->vals[option->index].c_str() : nullptr;
}

const std::vector<std::string> *core_option_get_vals(const core_option_manager_t *options,
                                                     size_t index)
{
    const core_option *option = option_at(options, index);
    return option ? &option->vals : nullptr;
}

void core_option_set_val(core_option_manager_t *options, size_t index, size_t position)
{
    if (const core_option *option = option_at(options, index)) {
        // The remainder wraps a position past the end: with 3 values, 3 becomes 0. It relies on
        // vals not being empty.
        options->opts[index].index = position % option->vals.size();
        options->updated = true;
    }
}

void core_option_next(core_option_manager_t *options, size_t index)
{
    if (const core_option *option = option_at(options, index))
        core_option_set_val(options, index, option->index + 1);
}

void core_option_prev(core_option_manager_t *options, size_t index)
{
    // Adding the size before subtracting 1 keeps the unsigned sum from passing below 0: with 3
    // values, index 0 gives 2, and index 2 gives 4, which wraps to 1.
    if (const core_option *option = option_at(options, index))
        core_option_set_val(options, index, option->index + option->vals.size() - 1);
}

void core_option_set_default(core_option_manager_t *options, size_t index)
{
    core_option_set_val(options, index, 0);
}
