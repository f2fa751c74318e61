/*
 * Walks the key table to read, write and reset the run's records, and picks the code for each key
 * by the type of its field. A value that cannot be used goes through refuse(), which queues a
 * message and remembers the user's text. Queued messages are printed by
 * config_keys_report_unknown(), which also notes what a save would write at that moment for each
 * refused key. config_keys_keep_refused() compares with that note, so the order is read, report,
 * and at a later save write, keep. The reports and refusals are held in variables of the process,
 * without a lock.
 */
#include "runtime/config/config_keys.h"

#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

constexpr size_t IDENT_LENGTH = 31;
constexpr size_t LONG_IDENT_LENGTH = 63;
constexpr std::string_view DEFAULT_DIRECTORY = "default";

// The fields of this table point into the run's records, so what is stored through them takes
// effect at once.
std::vector<config_key> keys_of_this_run()
{
    return config_key_table(*config_get_ptr(), *global_get_ptr());
}

// With user 2, "key_%u" becomes "key_2". A name without "%u" comes back as it is.
std::string name_of(const config_key &key)
{
    return string_replace_substring(key.name, "%u", std::to_string(key.user));
}

// ---- What is not understood

// A file is read again at each start of a core, and its lines are reported the first time.
std::set<std::pair<std::string, unsigned>> reported_lines;
// What a reading found, by file and line.
std::map<std::pair<std::string, unsigned>, std::string> pending_reports;

// A value that was refused, so that saving does not put the setting's value over the user's line.
struct refused_value {
    std::string file;
    std::string key;
    std::string value;
    // What a save would have written for the key right after the load. Empty until
    // config_keys_report_unknown() fills it in.
    std::string written_at_load = {};
};

std::vector<refused_value> refused_values;

// An origin without a file gives an empty name, and print_reports() then leaves out the place.
std::string file_of(const config_origin &origin)
{
    return origin.file ? *origin.file : std::string();
}

void report(const config_origin &origin, const std::string &text)
{
    // The place alone decides, not the text: once a line has had a message, later ones for it are
    // dropped, even about something else.
    const std::pair place = {file_of(origin), origin.line};
    if (reported_lines.insert(place).second)
        pending_reports.emplace(place, text);
}

// "line 3", or "line 3 of other.cfg" where it is not the file of `here`.
std::string place_of(const config_origin &origin, const config_origin &here)
{
    std::string place = "line " + std::to_string(origin.line);
    if (file_of(origin) != file_of(here))
        place += " of " + file_of(origin);
    return place;
}

// At the line that holds each key set more than once, the lines that it overrides.
void report_repeats(const config_file_t &conf)
{
    std::map<std::string_view, std::vector<const config_origin *>> overridden;
    for (const config_repeated_line &line : conf.repeated)
        overridden[line.key].push_back(&line.earlier);
    for (const auto &[key, places] : overridden) {
        const config_entry *holder = config_find_holder(conf, key);
        if (!holder)
            continue;
        std::string text = std::string(key) + " is set again: this line holds, not ";
        for (const config_origin *place : places)
            text += (place == places.front() ? "" : " or ") + place_of(*place, holder->origin);
        report(holder->origin, text + ".");
    }
}

void print_reports()
{
    // The exchange empties the queue, so that the next load does not print these again. The map's
    // order sorts the messages by file, then by line.
    for (const auto &[place, text] : std::exchange(pending_reports, {})) {
        if (place.first.empty())
            kesta_notice("%s\n", text.c_str());
        else
            kesta_notice("%s:%u: %s\n", place.first.c_str(), place.second, text.c_str());
    }
}

void refuse(const config_entry &entry, std::string_view wanted)
{
    report(entry.origin, entry.key + " takes " + std::string(wanted) + ", not \"" + entry.value +
                             "\"; the setting is left as it was.");
    // Recorded even when report() has dropped the message as a repeat, because saving needs the
    // user's text whether or not it was printed.
    refused_values.push_back({file_of(entry.origin), entry.key, entry.value});
}

// The whole text must be one number, and of the field's type: a minus sign does not wrap round
// into a large unsigned value, and what does not fit is not cut.
template <typename Number>
std::optional<double> parse_number(const std::string &text, const config_key &key)
{
    const char *begin = text.c_str();
    char *end = nullptr;
    // strtod() and strtoll() set errno on overflow but do not clear it, so an old error would pass
    // for one of this text.
    errno = 0;
    double value = 0;
    // Whole numbers are read in base 0 unless the key is hexadecimal: "0x10" is 16 and "010" is 8.
    // With CONFIG_HEX, "10" is 16 with or without "0x".
    if constexpr (std::is_floating_point_v<Number>)
        value = std::strtod(begin, &end);
    else
        value = static_cast<double>(std::strtoll(begin, &end, key.flags & CONFIG_HEX ? 16 : 0));
    // Refuses a text without a number, an overflow, a tail such as the "x" of "12x", and the "inf"
    // and "nan" that strtod() accepts.
    if (end == begin || errno != 0 || !string_trim(end).empty() || !std::isfinite(value))
        return std::nullopt;
    // lowest() and not min(), which for a float is the smallest positive normal value and would
    // refuse 0 and everything negative.
    if (value < double(std::numeric_limits<Number>::lowest()) ||
        value > double(std::numeric_limits<Number>::max()))
        return std::nullopt;
    return value;
}

// The range of the key within that of its field.
template <typename Number> config_range usable_range(const config_key &key)
{
    // A key without a range of its own has that of a float. For an int field this narrows to the
    // limits of int, and for an unsigned one it starts at 0.
    return {std::max(key.range.lowest, double(std::numeric_limits<Number>::lowest())),
            std::min(key.range.highest, double(std::numeric_limits<Number>::max()))};
}

std::string number_text(double value)
{
    // A plain %g would show 1000000 as "1e+06". Whole values below 1e15 are therefore printed in
    // full, and 0.5 still comes out as "0.5".
    return std::trunc(value) == value && std::abs(value) < 1e15 ? string_format("%.0f", value)
                                                                : string_format("%g", value);
}

template <typename Number> std::string wanted_number(const config_key &key)
{
    if (key.flags & CONFIG_HEX)
        return "hexadecimal digits";
    const auto [lowest, highest] = usable_range<Number>(key);
    // An end at or beyond the limits of int counts as open, so that the message does not quote a
    // limit of the type. An unsigned key without its own range is described as "a number of 0 or
    // more".
    const bool any_low = lowest <= double(std::numeric_limits<int>::lowest());
    const bool any_high = highest >= double(std::numeric_limits<int>::max());
    if (any_low && any_high)
        return "a number";
    // A lower end such as 0.01 only serves to keep out zero, so it is described as "above 0".
    if (any_high)
        return lowest > 0 && lowest < 1 ? "a number above 0"
                                        : "a number of " + number_text(lowest) + " or more";
    return "a number from " + number_text(lowest) + " to " + number_text(highest);
}

// ---- Reading

// A line "key = """ gives no entry, yet it is the user's, and a number or a switch cannot be empty.
void refuse_blank(const config_file_t &conf, const config_key &key, std::string_view wanted)
{
    if (const config_entry *blank = config_find_blank(conf, name_of(key)))
        refuse(*blank, wanted);
}

template <typename Number>
void read(const config_file_t &conf, const config_key &key, Number *field)
{
    const config_entry *entry = config_find_entry(conf, name_of(key));
    if (!entry)
        refuse_blank(conf, key, wanted_number<Number>(key));
    // Without an entry the field's present value takes the place of a parsed one, so CONFIG_CLAMP
    // also brings a value into range that no line has set.
    const std::optional<double> parsed =
        entry ? parse_number<Number>(entry->value, key) : std::optional<double>(*field);
    // `entry` is not null here: without one, `parsed` holds the field's value.
    if (!parsed)
        return refuse(*entry, wanted_number<Number>(key));

    const auto [lowest, highest] = usable_range<Number>(key);
    // With a range of 0 to 10, "15" is stored as 10 under CONFIG_CLAMP. Without the flag it is
    // refused and the field keeps its value.
    const double value = key.flags & CONFIG_CLAMP ? std::clamp(*parsed, lowest, highest) : *parsed;
    if (value >= lowest && value <= highest)
        *field = static_cast<Number>(value);
    else if (entry)
        refuse(*entry, wanted_number<Number>(key));
}

void read(const config_file_t &conf, const config_key &key, bool *field)
{
    const config_entry *entry = config_find_entry(conf, name_of(key));
    if (!entry)
        refuse_blank(conf, key, "true or false");
    else if (!config_get_bool(conf, name_of(key), *field))
        refuse(*entry, "true or false");
}

// In bytes, without a terminator. CONFIG_IDENT wins where both name flags are set.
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
    // A name is cut to its field, but a path that is cut, or that is too long to expand, would
    // be another place.
    const bool is_name = key.flags & (CONFIG_IDENT | CONFIG_LONG_IDENT);
    // The entry is looked up again for its raw text: where that has content but `value` is empty,
    // the expansion gave nothing, and the path is refused.
    const config_entry *entry = config_find_entry(conf, name_of(key));
    if (entry && !is_name &&
        (value.size() > longest_text(key) || value.empty() != entry->value.empty()))
        return refuse(*entry, string_format("a path of at most %zu bytes", longest_text(key)));
    // An empty value leaves the field alone. A 40-byte name under CONFIG_IDENT is stored as its
    // first 31 bytes.
    if (!value.empty())
        *field = value.substr(0, longest_text(key));
    // Tests the field and not the value, so a "default" that was in the field before the reading
    // is cleared as well.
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
    // Decimal values go as text, so one above the range of int, such as 4294967295, keeps its
    // digits.
    if (key.flags & CONFIG_HEX)
        config_set_hex(conf, name_of(key), *field);
    else
        config_set_string(conf, name_of(key), std::to_string(*field));
}

void write(config_file_t &conf, const config_key &key, float *field)
{
    config_set_float(conf, name_of(key), *field);
}

void write(config_file_t &conf, const config_key &key, std::string *field)
{
    // Emptiness is tested before abbreviation, because CONFIG_DIRECTORY sets both flags and an
    // empty directory has to come out as "default", which reading turns back into empty.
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

// A section has no field to point at. What it stands for is copied by assign_sections().
void assign(config_section, const config_key &) {}

// The fields that the table's sections stand for.
void assign_sections(const config_values &values)
{
    // A value that a section stores needs a line here, or a reset to the defaults passes it by.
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
    // The visitor receives the field as its own pointer type, or as a section, and overload
    // resolution picks the matching read(). A new type in the variant needs an overload of read(),
    // write() and assign().
    for (const config_key &key : keys_of_this_run()) {
        if (!(key.flags & CONFIG_NOT_READ))
            std::visit([&](auto field) { read(conf, key, field); }, key.field);
    }
}

void config_keys_report_unknown(const config_file_t &conf)
{
    // This trial write serves twice: it gives the keys that the sections produce, and at the end
    // the values to compare refused ones with.
    config_file_t written;
    config_keys_write(written);
    // The sections, the binds among them, have keys that are not in the table.
    std::set<std::string> known;
    // The trial write lacks the keys marked CONFIG_NOT_WRITTEN, which are settings all the same,
    // so the table's names are added too.
    for (const config_key &key : keys_of_this_run())
        known.insert(name_of(key));
    for (const config_entry &entry : written.entries)
        known.insert(entry.key);

    for (const config_rejected_line &line : conf.rejected)
        report(line.origin, "\"" + line.text + "\" is no line of the form key = \"value\".");
    report_repeats(conf);
    for (const config_entry &entry : conf.entries)
        if (!entry.key.empty() && !known.contains(entry.key))
            report(entry.origin, entry.key + " is not a setting.");
    print_reports();
    for (refused_value &refused : refused_values)
        if (const config_entry *now = config_find_entry(written, refused.key))
            refused.written_at_load = now->value;
}

void config_keys_keep_refused(config_file_t &conf, std::string_view path)
{
    for (const refused_value &refused : refused_values) {
        // Say the file has "abc" for a number that stayed at 5, so "5" was noted at the load. If
        // the save writes "5" again, "abc" goes back in its place. If the setting has become 7
        // since, "7" stays. The file is matched by the text of its path, so another spelling of
        // the same place does not match.
        const config_entry *entry = config_find_entry(conf, refused.key);
        if (refused.file == path && entry && entry->value == refused.written_at_load)
            config_set_string(conf, refused.key, refused.value);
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
    // Sources are found by index alone, so both tables must list the same keys in the same order.
    // With a different type at an index, std::get_if would give the null pointer that assign()
    // dereferences.
    for (size_t i = 0; i < targets.size(); i++) {
        if (!(targets[i].flags & skipped_flags))
            std::visit([&](auto field) { assign(field, sources[i]); }, targets[i].field);
    }
    // Not subject to `skipped_flags`: the values of the sections are copied in every case.
    assign_sections(values);
}
