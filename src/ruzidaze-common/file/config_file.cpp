// Lookups and changes. Reading and writing the text is in config_file_syntax.cpp.
#include "ruzidaze-common/file/config_file.h"

#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr int BASE_BY_PREFIX = 0;
constexpr int BASE_HEXADECIMAL = 16;

// Shared by every configuration in the process. Until hooks are installed both are null, and paths
// pass through unchanged.
config_path_hooks path_hooks;

// The entry that holds the key, blank or not. Gives a pointer that is as constant as the
// configuration.
template <typename Config> auto find_holder(Config &conf, std::string_view key)
{
    // `holders` stores indices rather than pointers, so it survives growth of `entries`. The
    // pointer returned here does not: appending an entry may move them all.
    const auto holder = conf.holders.find(key);
    return holder == conf.holders.end() ? nullptr : &conf.entries[holder->second];
}

template <typename Config> auto find_entry(Config &conf, std::string_view key)
{
    // A blank entry hides any earlier value of the key, since `holders` names only the last line
    // that set it.
    auto *entry = find_holder(conf, key);
    return entry && !entry->blank ? entry : nullptr;
}

template <typename Integer>
bool get_integer(const config_file_t &conf, std::string_view key, int base, Integer &value)
{
    // An unsigned value may be written with a minus sign, and then wraps: "-1" is the largest.
    constexpr long long highest = std::is_signed_v<Integer> ? INT_MAX : UINT_MAX;
    // For unsigned the range reaches down to -4294967295, which wraps to 1.
    constexpr long long lowest = std::is_signed_v<Integer> ? INT_MIN : -highest;

    const config_entry *entry = find_entry(conf, key);
    if (!entry)
        return false;
    // Parsing stops at the first character that does not fit, so "12abc" reads as 12. A number too
    // large for long long comes back as that type's limit, which is outside both ranges and is
    // refused below.
    const long long number = std::strtoll(entry->value.c_str(), nullptr, base);
    if (number < lowest || number > highest)
        return false;
    value = static_cast<Integer>(number);
    return true;
}

} // namespace

size_t config_key_hash::operator()(std::string_view key) const
{
    // The hash takes a view, so lookups need not build a std::string for the key.
    return djb2_calculate(key);
}

void config_file_set_path_hooks(config_path_hooks hooks)
{
    path_hooks = hooks;
}

const config_entry *config_find_entry(const config_file_t &conf, std::string_view key)
{
    // The pointer is valid only until entries are next added.
    return find_entry(conf, key);
}

const config_entry *config_find_blank(const config_file_t &conf, std::string_view key)
{
    const config_entry *entry = find_holder(conf, key);
    return entry && entry->blank ? entry : nullptr;
}

const config_entry *config_find_holder(const config_file_t &conf, std::string_view key)
{
    return find_holder(conf, key);
}

bool config_entry_exists(const config_file_t &conf, std::string_view key)
{
    return find_entry(conf, key) != nullptr;
}

bool config_get_string(const config_file_t &conf, std::string_view key, std::string &value)
{
    const config_entry *entry = find_entry(conf, key);
    if (entry)
        value = entry->value;
    return entry != nullptr;
}

bool config_get_path(const config_file_t &conf, std::string_view key, std::string &value)
{
    if (!config_get_string(conf, key, value))
        return false;
    // Expansion works on the stored text and replaces it in `value` alone; the configuration keeps
    // the stored form.
    if (path_hooks.expand)
        value = path_hooks.expand(value);
    return true;
}

bool config_get_array(const config_file_t &conf, std::string_view key, std::span<char> value)
{
    const config_entry *entry = find_entry(conf, key);
    return entry && string_copy(value, entry->value);
}

bool config_get_double(const config_file_t &conf, std::string_view key, double &value)
{
    const config_entry *entry = find_entry(conf, key);
    // strtod follows the C locale, which decides what counts as the decimal point.
    if (entry)
        value = std::strtod(entry->value.c_str(), nullptr);
    return entry != nullptr;
}

bool config_get_float(const config_file_t &conf, std::string_view key, float &value)
{
    // Read into a local first, so that `value` is left alone when the key is absent.
    double wide = 0;
    if (!config_get_double(conf, key, wide))
        return false;
    value = static_cast<float>(wide);
    return true;
}

bool config_get_int(const config_file_t &conf, std::string_view key, int &value)
{
    return get_integer(conf, key, BASE_BY_PREFIX, value);
}

bool config_get_uint(const config_file_t &conf, std::string_view key, unsigned &value)
{
    return get_integer(conf, key, BASE_BY_PREFIX, value);
}

bool config_get_hex(const config_file_t &conf, std::string_view key, unsigned &value)
{
    // The 0x prefix is optional here, so "10" reads as 16, where config_get_int would give 10.
    return get_integer(conf, key, BASE_HEXADECIMAL, value);
}

bool config_get_uint64(const config_file_t &conf, std::string_view key, uint64_t &value)
{
    const config_entry *entry = find_entry(conf, key);
    if (!entry)
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a failure. No wider type is at hand for the range check that get_integer makes.
    errno = 0;
    const uint64_t number = std::strtoull(entry->value.c_str(), nullptr, BASE_BY_PREFIX);
    if (errno == ERANGE)
        return false;
    value = number;
    return true;
}

bool config_get_char(const config_file_t &conf, std::string_view key, char &value)
{
    const config_entry *entry = find_entry(conf, key);
    if (!entry || entry->value.size() > 1)
        return false;
    // An empty value reads as '\0', the terminator of its text. This matches config_set_char,
    // which stores '\0' as an empty value.
    value = *entry->value.c_str();
    return true;
}

bool config_get_bool(const config_file_t &conf, std::string_view key, bool &value)
{
    const config_entry *entry = find_entry(conf, key);
    if (!entry)
        return false;

    // Only the words ignore case. Other text, such as "yes", gives false and leaves `value` alone.
    if (entry->value == "1" || string_is_equal_noncase(entry->value, "true"))
        value = true;
    else if (entry->value == "0" || string_is_equal_noncase(entry->value, "false"))
        value = false;
    else
        return false;
    return true;
}

bool config_get_config_path(const config_file_t &conf, std::string &path)
{
    if (conf.path.empty())
        return false;
    path = conf.path;
    return true;
}

void config_set_string(config_file_t &conf, std::string_view key, std::string_view value)
{
    // Looks for the holder even if it is blank, so that a line left empty on purpose is filled
    // where it stands instead of gaining a second line.
    config_entry *entry = find_holder(conf, key);
    if (entry && !entry->readonly) {
        entry->value = value;
        entry->blank = false;
    } else if (!entry || entry->blank || entry->value != value) {
        // The size before the append is the index that the new entry will get, so this must come
        // before push_back.
        conf.holders.insert_or_assign(std::string(key), conf.entries.size());
        conf.entries.push_back({.key = std::string(key), .value = std::string(value)});
    }
}

void config_set_path(config_file_t &conf, std::string_view key, std::string_view path)
{
    if (path_hooks.abbreviate)
        config_set_string(conf, key, path_hooks.abbreviate(path));
    else
        config_set_string(conf, key, path);
}

void config_set_double(config_file_t &conf, std::string_view key, double value)
{
    // Keeps six decimals: 0.1 is stored as "0.100000", and 0.0000001 as "0.000000".
    config_set_string(conf, key, string_format("%f", value));
}

void config_set_float(config_file_t &conf, std::string_view key, float value)
{
    config_set_double(conf, key, value);
}

void config_set_int(config_file_t &conf, std::string_view key, int value)
{
    config_set_string(conf, key, std::to_string(value));
}

void config_set_hex(config_file_t &conf, std::string_view key, unsigned value)
{
    // Written without a 0x prefix, so 255 becomes "ff" and has to be read back with
    // config_get_hex.
    config_set_string(conf, key, string_format("%x", value));
}

void config_set_uint64(config_file_t &conf, std::string_view key, uint64_t value)
{
    config_set_string(conf, key, std::to_string(value));
}

void config_set_char(config_file_t &conf, std::string_view key, char value)
{
    config_set_string(conf, key, std::string_view(&value, value != '\0' ? 1 : 0));
}

void config_set_bool(config_file_t &conf, std::string_view key, bool value)
{
    config_set_string(conf, key, value ? "true" : "false");
}

void config_unset(config_file_t &conf, std::string_view key)
{
    const auto holder = conf.holders.find(key);
    if (holder == conf.holders.end())
        return;
    conf.holders.erase(holder);
    // Goes through all entries, because lines overridden by a later one still carry the key. They
    // are emptied rather than erased: erasing would shift the indices that `holders` keeps for
    // other keys.
    for (config_entry &entry : conf.entries)
        if (entry.key == key)
            entry = {};
}

bool config_get_entry_list_head(const config_file_t &conf, config_file_entry &cursor)
{
    // The cursor only views the entries, so adding one during the iteration can leave it pointing
    // at freed memory.
    cursor.next = conf.entries;
    return config_get_entry_list_next(cursor);
}

bool config_get_entry_list_next(config_file_entry &cursor)
{
    if (cursor.next.empty())
        return false;
    const config_entry &entry = cursor.next.front();
    // An entry without a key still returns true, with both pointers null. A loop must therefore
    // test the key before using it, and must not take null for the end.
    cursor.key = entry.key.empty() ? nullptr : entry.key.c_str();
    cursor.value = entry.key.empty() ? nullptr : entry.value.c_str();
    cursor.next = cursor.next.subspan(1);
    return true;
}
