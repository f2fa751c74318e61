// Turning configuration text into entries and back. Lookups and changes are in config_file.cpp.
#include "ruzidaze-common/file/config_file.h"

#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

namespace {

constexpr std::string_view INCLUDE_PREFIX = "#include ";
constexpr unsigned MAX_INCLUDE_DEPTH = 16;

// The depth alone is no bound: a file that includes itself four times would be read 4^16 times.
constexpr unsigned MAX_INCLUDED_FILES = 1024;

struct include_state {
    unsigned depth = 0;
    unsigned files_left = MAX_INCLUDED_FILES;
    bool keep_lines = false; // of the outermost file: empty values, comments and the rest
};

std::unique_ptr<config_file_t> parse_file(std::string_view path, include_state &includes);

std::string_view without_comment(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '#' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// A value in quotes, or one word. Empty quotes at the end of the line are no value at all.
std::optional<std::string_view> parse_value(std::string_view text)
{
    text = string_trim_left(text);
    if (text.empty())
        return std::nullopt;
    if (!text.starts_with('"'))
        return text.substr(0, text.find_first_of(STRING_WHITESPACE));

    text.remove_prefix(1);
    const std::string_view value = string_take_until(text, '"');
    if (value.empty() && string_trim_left(text).empty())
        return std::nullopt;
    return value;
}

bool is_key_character(char character)
{
    return character > ' ' && character <= '~';
}

// Empty quotes are a value left empty on purpose; nothing at all after the '=' is a slip.
bool is_deliberately_empty(std::string_view value)
{
    return string_trim(value).starts_with('"');
}

void keep_line(config_file_t &conf, std::string_view line, const config_origin &origin)
{
    const size_t end = line.find_last_not_of(STRING_WHITESPACE);
    conf.entries.push_back({.origin = origin, .line = std::string(line.substr(0, end + 1))});
}

// A file that says a key twice means the later line, as a player who appends a line expects.
void forget_earlier(config_file_t &conf, std::string_view key, uint32_t key_hash,
                    const config_origin &origin)
{
    unsigned earlier_line = 0;
    const auto own = [&](const config_entry &entry) {
        return entry.key == key && !entry.readonly && entry.origin.file == origin.file;
    };
    // An entry's hash tells most keys apart before their text is compared; a blank has none.
    const auto own_entry = [&](const config_entry &entry) {
        return entry.key_hash == key_hash && own(entry);
    };
    if (const auto entry = std::ranges::find_if(conf.entries, own_entry);
        entry != conf.entries.end()) {
        earlier_line = entry->origin.line;
        conf.entries.erase(entry);
    } else if (const auto blank = std::ranges::find_if(conf.blanks, own);
               blank != conf.blanks.end()) {
        earlier_line = blank->origin.line;
        conf.blanks.erase(blank);
    } else {
        return;
    }
    conf.repeated.push_back({origin, std::string(key), earlier_line});
}

void parse_entry(config_file_t &conf, std::string_view whole_line, const config_origin &origin,
                 bool keep_lines)
{
    std::string_view line = string_trim(without_comment(whole_line));
    if (line.empty()) {
        if (keep_lines && !string_trim(whole_line).empty())
            keep_line(conf, whole_line, origin);
        return;
    }
    const std::string_view key(line.begin(),
                               std::find_if_not(line.begin(), line.end(), is_key_character));
    line = string_trim_left(line.substr(key.size()));
    const auto value = line.starts_with('=') ? parse_value(line.substr(1)) : std::nullopt;
    const bool has_form = !key.empty() && line.starts_with('=');
    const bool is_blank = has_form && !value && is_deliberately_empty(line.substr(1));
    const uint32_t key_hash = djb2_calculate(key);
    if (has_form && (value || is_blank))
        forget_earlier(conf, key, key_hash, origin);
    if (has_form && (value || (is_blank && keep_lines))) {
        conf.entries.push_back(
            {std::string(key), std::string(value.value_or("")), key_hash, false, origin});
    } else if (is_blank) {
        conf.blanks.push_back({.key = std::string(key), .origin = origin});
    } else {
        conf.rejected.push_back({origin, std::string(string_trim(whole_line))});
        if (keep_lines)
            keep_line(conf, whole_line, origin);
    }
}

std::string resolve_include(const config_file_t &conf, std::string_view path)
{
    if (path.starts_with('~'))
        return fill_pathname_noext(string_or_empty(std::getenv("HOME")), path.substr(1));
    return fill_pathname_resolve_relative(conf.path, path);
}

void add_sub_conf(config_file_t &conf, std::string_view argument, include_state &includes)
{
    const std::string_view path = parse_value(argument).value_or("");
    if (path.empty())
        return;
    conf.includes.emplace_back(path);
    if (includes.files_left == 0)
        return;

    includes.files_left--;
    includes.depth++;
    const auto included = parse_file(resolve_include(conf, path), includes);
    includes.depth--;
    if (!included)
        return;
    for (config_entry &entry : included->entries) {
        entry.readonly = true;
        conf.entries.push_back(std::move(entry));
    }
    std::ranges::move(included->rejected, std::back_inserter(conf.rejected));
    std::ranges::move(included->repeated, std::back_inserter(conf.repeated));
    std::ranges::move(included->blanks, std::back_inserter(conf.blanks));
}

void parse_line(config_file_t &conf, std::string_view line, const config_origin &origin,
                include_state &includes)
{
    const bool too_deep = includes.depth >= MAX_INCLUDE_DEPTH;
    if (too_deep)
        std::fputs("!!! #include depth exceeded for config. Might be a cycle.\n", stderr);

    if (line.starts_with(INCLUDE_PREFIX) && !too_deep && !conf.path.empty())
        add_sub_conf(conf, line.substr(INCLUDE_PREFIX.size()), includes);
    else
        parse_entry(conf, line, origin, includes.keep_lines && includes.depth == 0);
}

void parse_text(config_file_t &conf, std::string_view text, include_state &includes)
{
    config_origin origin;
    if (!conf.path.empty())
        origin.file = std::make_shared<const std::string>(conf.path);
    while (!text.empty()) {
        std::string_view line = string_take_until(text, '\n');
        origin.line++;
        // Values go on to the system as C texts, so none may hide a terminator.
        line = line.substr(0, line.find('\0'));
        if (!line.empty())
            parse_line(conf, line, origin, includes);
    }
}

std::unique_ptr<config_file_t> parse_file(std::string_view path, include_state &includes)
{
    std::string text;
    if (!zelto_try_read_file(path, text))
        return nullptr;

    auto conf = std::make_unique<config_file_t>();
    conf->path = path;
    parse_text(*conf, text, includes);
    return conf;
}

std::string serialize(const config_file_t &conf)
{
    std::string text;
    for (const std::string &path : conf.includes)
        text.append(INCLUDE_PREFIX).append("\"").append(path).append("\"\n");

    for (const config_entry &entry : conf.entries) {
        if (entry.readonly)
            continue;
        if (entry.key.empty()) {
            if (!entry.line.empty())
                text.append(entry.line).append("\n");
            continue;
        }
        // What followed a line break would be read back as keys of its own.
        const size_t length = entry.value.find_first_of("\r\n");
        text.append(entry.key).append(" = \"").append(entry.value, 0, length).append("\"\n");
    }
    return text;
}

} // namespace

std::unique_ptr<config_file_t> config_file_new(std::string_view path)
{
    include_state includes;
    return path.empty() ? std::make_unique<config_file_t>() : parse_file(path, includes);
}

std::unique_ptr<config_file_t> config_file_new_for_update(std::string_view path)
{
    include_state includes = {.keep_lines = true};
    return path_is_valid(path) ? parse_file(path, includes) : config_file_new();
}

std::unique_ptr<config_file_t> config_file_new_from_string(std::string_view text)
{
    auto conf = std::make_unique<config_file_t>();
    include_state includes;
    parse_text(*conf, text, includes);
    return conf;
}

bool config_append_file(config_file_t &conf, std::string_view path)
{
    const auto other = config_file_new(path);
    if (!other)
        return false;
    conf.entries.insert(conf.entries.begin(), std::make_move_iterator(other->entries.begin()),
                        std::make_move_iterator(other->entries.end()));
    std::ranges::move(other->rejected, std::back_inserter(conf.rejected));
    std::ranges::move(other->repeated, std::back_inserter(conf.repeated));
    conf.blanks.insert(conf.blanks.begin(), std::make_move_iterator(other->blanks.begin()),
                       std::make_move_iterator(other->blanks.end()));
    return true;
}

bool config_file_write(const config_file_t &conf, std::string_view path, file_access permissions)
{
    return file_replace(path, serialize(conf), permissions);
}

bool config_file_dump(const config_file_t &conf, FILE *stream)
{
    const std::string text = serialize(conf);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}
