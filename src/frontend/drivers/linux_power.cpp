/*
 * Finds the power state by trying three kernel interfaces in turn: the power-supply class, ACPI
 * and APM. The first two give up with an empty optional when a directory they need is not there,
 * which passes control to the next; APM's answer is final. The readers gather battery, charging
 * and mains flags in a power_supply, which state_of() turns into the result, and write the figures
 * straight through the caller's references.
 */
#include "frontend/drivers/linux_power.h"

#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vdir.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int UNKNOWN = -1;
constexpr int FULL = 100;

struct power_supply {
    bool has_battery = false;
    bool charging = false;
    bool on_mains = false;
};

// The order decides: without a battery the other flags do not matter, and a charging battery is
// reported as charging before the mains are looked at.
frontend_powerstate state_of(const power_supply &supply)
{
    if (!supply.has_battery)
        return FRONTEND_POWERSTATE_NO_SOURCE;
    if (supply.charging)
        return FRONTEND_POWERSTATE_CHARGING;
    return supply.on_mains ? FRONTEND_POWERSTATE_CHARGED : FRONTEND_POWERSTATE_ON_POWER_SOURCE;
}

std::optional<std::string> read_text(const std::string &path)
{
    std::string text;
    return zelto_try_read_file(path, text) ? std::optional(text) : std::nullopt;
}

// The paths of a directory's entries; nothing when it cannot be opened.
std::optional<std::vector<std::string>> list_devices(const std::string &path)
{
    VDIR dir = zelto_opendir(path);
    if (zelto_dirent_error(dir))
        return std::nullopt;
    std::vector<std::string> devices;
    while (zelto_readdir(dir))
        devices.push_back(fill_pathname_join(path, zelto_dirent_get_name(dir)));
    return devices;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

// ---- The power-supply class: one file for each value

void read_class_battery(const std::string &device, power_supply &supply, int &percent)
{
    const auto status = read_text(device + "/status");
    if (!status)
        return;
    // The match is case-sensitive, so "Discharging" does not count as "Charging". The flags add up
    // over all batteries, while percent ends up with the last capacity read.
    supply.charging |= contains(*status, "Charging");
    supply.has_battery |=
        supply.charging || contains(*status, "Discharging") || contains(*status, "Full");
    if (const auto capacity = read_text(device + "/capacity"))
        percent = std::atoi(capacity->c_str());
}

std::optional<frontend_powerstate> read_supply_class(const std::string &directory, int &percent)
{
    const auto devices = list_devices(directory);
    if (!devices)
        return std::nullopt;

    power_supply supply;
    for (const std::string &device : *devices) {
        if (contains(path_basename(device), "BAT"))
            read_class_battery(device, supply, percent);
    }
    if (!path_is_directory(directory + "/ACAD"))
        return std::nullopt;
    supply.on_mains = contains(read_text(directory + "/ACAD/online").value_or(""), "1");
    return state_of(supply);
}

// ---- ACPI: files of "key: value" lines

std::string acpi_value(std::string_view text, const std::string &key)
{
    for (const string_list_elem &line : string_split(text, "\n")) {
        // The colon belongs to the match: it keeps the key "present" from stopping at a line such
        // as "present rate:".
        if (line.data.starts_with(key + ':'))
            return std::string(string_trim_left(line.data.substr(key.size() + 1)));
    }
    return {};
}

// An amount is a number, a blank and its unit.
int acpi_amount(std::string_view text, const std::string &key)
{
    const std::string value = acpi_value(text, key);
    int amount = UNKNOWN;
    const char *end = std::from_chars(value.data(), value.data() + value.size(), amount).ptr;
    // Reading at end is valid even when the whole value was used, because a std::string ends in a
    // null character. "4400 mWh" gives 4400; a word, a bare number or a missing key gives UNKNOWN.
    return *end == ' ' ? amount : UNKNOWN;
}

struct acpi_battery {
    bool present;
    bool charging;
    int percent;
};

std::optional<acpi_battery> read_acpi_battery(const std::string &device)
{
    const auto state = read_text(device + "/state");
    const auto info = read_text(device + "/info");
    if (!state || !info)
        return std::nullopt;

    const std::string charging = acpi_value(*state, "charging state");
    const int64_t remaining = acpi_amount(*state, "remaining capacity");
    const int64_t maximum = acpi_amount(*info, "design capacity");
    // A maximum of 0 must not reach the division below. Remaining 2200 of 4400 gives 50, and an
    // amount above the design capacity is cut to 100; the 64-bit types keep the product from
    // overflowing.
    const bool known = remaining >= 0 && maximum > 0;
    return acpi_battery{
        .present = acpi_value(*state, "present") == "yes",
        .charging = charging == "charging" || charging == "charging/discharging",
        .percent = known ? int(std::min(remaining, maximum) * FULL / maximum) : UNKNOWN,
    };
}

// The fullest battery speaks for all of them.
std::optional<frontend_powerstate> read_acpi(const std::string &directory, int &seconds,
                                             int &percent)
{
    const auto batteries = list_devices(directory + "/battery");
    if (!batteries)
        return std::nullopt;

    power_supply supply;
    int fullest = UNKNOWN;
    for (const std::string &device : *batteries) {
        const auto battery = read_acpi_battery(device);
        if (!battery)
            continue;
        supply.has_battery |= battery->present;
        // The second test lets the first battery in even when its charge is unknown; a known
        // charge then displaces it, but not the other way round. Charges of -1, 40 and 80 end at
        // 80, with the charging flag of that battery.
        if (battery->percent > fullest || fullest == UNKNOWN) {
            percent = fullest = battery->percent;
            seconds = UNKNOWN;
            supply.charging = battery->charging;
        }
    }

    const auto adapters = list_devices(directory + "/ac_adapter");
    if (!adapters)
        return std::nullopt;
    supply.on_mains = std::ranges::any_of(*adapters, [](const std::string &device) {
        return acpi_value(read_text(device + "/state").value_or(""), "state") == "on-line";
    });
    return state_of(supply);
}

// ---- APM: one line of fields

enum apm_field {
    APM_DRIVER_VERSION,
    APM_BIOS_VERSION,
    APM_FLAGS,
    APM_LINE_STATUS,
    APM_BATTERY_STATUS,
    APM_BATTERY_FLAGS,
    APM_PERCENT,
    APM_TIME,
    APM_TIME_UNIT,
    APM_FIELD_COUNT,
};

constexpr int APM_LINE_ON = 1;
constexpr int APM_BATTERY_CHARGING = 1 << 3;
constexpr int APM_BATTERY_ABSENT = 1 << 7;
constexpr int APM_BATTERY_UNKNOWN = 0xFF;
constexpr int SECONDS_PER_MINUTE = 60;

// APM's figures have 16 bits, so a larger one is as malformed as a word.
bool parse_apm_number(const std::string &text, int &number)
{
    char *end = nullptr;
    // Base 0 also takes hexadecimal, so "0x03" gives 3.
    const long value = std::strtol(text.c_str(), &end, 0);
    number = int(value);
    return !text.empty() && *end == '\0' && value >= INT16_MIN && value <= UINT16_MAX;
}

frontend_powerstate read_apm(const std::string &path, int &seconds, int &percent)
{
    string_list fields = string_split(read_text(path).value_or(""), " \n");
    // Also covers a file that cannot be read, and makes the indexing below valid.
    if (fields.size() < APM_FIELD_COUNT)
        return FRONTEND_POWERSTATE_NONE;
    if (fields[APM_PERCENT].data.ends_with('%'))
        fields[APM_PERCENT].data.pop_back();

    std::array<int, APM_FIELD_COUNT> value{};
    // The two versions and the driver's flags come before this range and are not parsed, so they
    // need not be numbers.
    for (int field = APM_LINE_STATUS; field <= APM_TIME; field++) {
        if (!parse_apm_number(fields[field].data, value[field]))
            return FRONTEND_POWERSTATE_NONE;
    }

    if (value[APM_PERCENT] >= 0)
        percent = std::min(value[APM_PERCENT], FULL);
    // A negative time leaves the caller's value untouched. "45 min" gives 2700; with another unit
    // the figure is taken as seconds.
    if (value[APM_TIME] >= 0)
        seconds = value[APM_TIME] * (fields[APM_TIME_UNIT].data == "min" ? SECONDS_PER_MINUTE : 1);

    const int flags = value[APM_BATTERY_FLAGS];
    // Must come before the bit tests: 0xFF has bit 7 set too and would pass for an absent battery.
    if (flags == APM_BATTERY_UNKNOWN)
        return FRONTEND_POWERSTATE_NONE;
    return state_of({
        .has_battery = (flags & APM_BATTERY_ABSENT) == 0,
        .charging = (flags & APM_BATTERY_CHARGING) != 0,
        .on_mains = value[APM_LINE_STATUS] == APM_LINE_ON,
    });
}

} // namespace

// The power-supply class is not handed seconds, so the caller's value stays when that source
// answers. Both outputs should hold a meaningful default before the call.
frontend_powerstate linux_get_powerstate(const std::string &root, int &seconds, int &percent)
{
    if (const auto state = read_supply_class(root + "/sys/class/power_supply", percent))
        return *state;
    if (const auto state = read_acpi(root + "/proc/acpi", seconds, percent))
        return *state;
    return read_apm(root + "/proc/apm", seconds, percent);
}
