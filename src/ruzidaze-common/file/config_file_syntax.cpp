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
    unsigned files_left = MAX_INCLUDED_FILES;
    bool keep_lines = false; // of the outermost file: every line, to be written back as it was
};

// The file being read, into the configuration of the outermost one.
struct reading {
    config_file_t &conf;
    std::string_view path; // what its includes are resolved against; empty for a text
    unsigned depth;
    include_state &includes;
    config_origin origin = {};

    bool keeps_lines() const { return includes.keep_lines && depth == 0; }
};

bool parse_file(config_file_t &conf, std::string_view path, unsigned depth,
                include_state &includes);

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

void keep_line(const reading &file, std::string_view line)
{
    file.conf.entries.push_back({.origin = file.origin, .kept = true, .line = std::string(line)});
}

// The entry becomes the key's holder; the one that held it is overridden, and stays where it is.
void add_entry(const reading &file, config_entry entry)
{
    config_file_t &conf = file.conf;
    const auto [holder, added] = conf.holders.try_emplace(entry.key, conf.entries.size());
    if (!added) {
        conf.repeated.push_back({entry.origin, entry.key, conf.entries[holder->second].origin});
        holder->second = conf.entries.size();
    }
    conf.entries.push_back(std::move(entry));
}

// `line` is cut at a terminator, `whole_line` is as read.
void parse_entry(const reading &file, std::string_view whole_line, std::string_view line)
{
    const bool keep = file.keeps_lines();
    std::string_view text = string_trim(without_comment(line));
    if (text.empty()) {
        if (keep)
            keep_line(file, whole_line);
        return;
    }
    const std::string_view key(text.begin(),
                               std::find_if_not(text.begin(), text.end(), is_key_character));
    text = string_trim_left(text.substr(key.size()));
    const auto value = text.starts_with('=') ? parse_value(text.substr(1)) : std::nullopt;
    const bool has_form = !key.empty() && text.starts_with('=');
    const bool is_blank = has_form && !value && is_deliberately_empty(text.substr(1));
    if (has_form && (value || is_blank)) {
        const std::string read(value.value_or(""));
        add_entry(file, {.key = std::string(key),
                         .value = read,
                         .readonly = file.depth > 0,
                         .blank = !value,
                         .origin = file.origin,
                         .kept = keep,
                         .line = keep ? std::string(whole_line) : std::string(),
                         .value_read = keep ? read : std::string()});
        return;
    }
    file.conf.rejected.push_back({file.origin, std::string(string_trim(line))});
    if (keep)
        keep_line(file, whole_line);
}

std::string resolve_include(std::string_view including, std::string_view path)
{
    if (path.starts_with('~'))
        return fill_pathname_noext(string_or_empty(std::getenv("HOME")), path.substr(1));
    return fill_pathname_resolve_relative(including, path);
}

// The included file's lines are read where the include line stands.
void add_sub_conf(const reading &file, std::string_view whole_line, std::string_view argument)
{
    const std::string_view path = parse_value(argument).value_or("");
    if (file.keeps_lines())
        keep_line(file, whole_line);
    if (path.empty())
        return;
    if (file.depth == 0 && !file.keeps_lines())
        file.conf.includes.emplace_back(path);
    if (file.includes.files_left == 0)
        return;
    file.includes.files_left--;
    parse_file(file.conf, resolve_include(file.path, path), file.depth + 1, file.includes);
}

void parse_line(const reading &file, std::string_view whole_line)
{
    // Values go on to the system as C texts, so none may hide a terminator.
    const std::string_view line = whole_line.substr(0, whole_line.find('\0'));
    const bool too_deep = file.depth >= MAX_INCLUDE_DEPTH;
    if (too_deep && !line.empty())
        std::fputs("!!! #include depth exceeded for config. Might be a cycle.\n", stderr);

    if (line.starts_with(INCLUDE_PREFIX) && !too_deep && !file.path.empty())
        add_sub_conf(file, whole_line, line.substr(INCLUDE_PREFIX.size()));
    else
        parse_entry(file, whole_line, line);
}

void parse_text(reading &file, std::string_view text)
{
    if (!file.path.empty())
        file.origin.file = std::make_shared<const std::string>(file.path);
    while (!text.empty()) {
        const std::string_view line = string_take_until(text, '\n');
        file.origin.line++;
        if (!line.empty() || file.keeps_lines())
            parse_line(file, line);
    }
}

// The file's lines into `conf`, read as a file included `depth` deep; false when it cannot be read.
bool parse_file(config_file_t &conf, std::string_view path, unsigned depth, include_state &includes)
{
    std::string text;
    if (!zelto_try_read_file(path, text))
        return false;
    reading file = {conf, path, depth, includes};
    parse_text(file, text);
    return true;
}

std::unique_ptr<config_file_t> read_file(std::string_view path, include_state &includes)
{
    auto conf = std::make_unique<config_file_t>();
    conf->path = path;
    if (!parse_file(*conf, conf->path, 0, includes))
        return nullptr;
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
        if (entry.kept && (entry.key.empty() || entry.value == entry.value_read)) {
            text.append(entry.line).append("\n");
            continue;
        }
        if (entry.key.empty())
            continue;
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
    return path.empty() ? std::make_unique<config_file_t>() : read_file(path, includes);
}

std::unique_ptr<config_file_t> config_file_new_for_update(std::string_view path)
{
    include_state includes = {.keep_lines = true};
    return path_is_valid(path) ? read_file(path, includes) : config_file_new();
}

std::unique_ptr<config_file_t> config_file_new_from_string(std::string_view text)
{
    auto conf = std::make_unique<config_file_t>();
    include_state includes;
    reading file = {*conf, {}, 0, includes};
    parse_text(file, text);
    return conf;
}

bool config_append_file(config_file_t &conf, std::string_view path)
{
    // Read as an include of no file: its entries are not this file's to write.
    include_state includes;
    return parse_file(conf, path, 1, includes);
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
