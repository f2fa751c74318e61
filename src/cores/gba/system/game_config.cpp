/*
 * Settles the settings of one game: its idle loop targets, the IWRAM stack flag, the kind of
 * backup, the flash device and two bytes of the BIOS. Each load first puts the defaults back, then
 * reads game_config.txt until the heading lines match the game, and applies what follows up to the
 * next heading. A separate table of known keys only decides which lines are reported. The results
 * stay in globals until the next load.
 */
#include "cores/gba/system/game_config.h"

#include "cores/gba/system/backup.h"
#include "cores/gba/system/bios_image.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/port.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <utility>

namespace gba {

bool iwram_stack_optimize = true;

namespace {

constexpr size_t LONGEST_LINE = 255;
constexpr uint32_t MAX_IDLE_LOOPS = 8;

uint32_t idle_loop_target_pc[MAX_IDLE_LOOPS];
// Only this many entries at the front of the table count, so setting it to 0 empties the table
// without clearing it.
uint32_t idle_loop_targets;

// Both views point into the text that was parsed, so a setting read from the file holds only until
// the next read fills the same buffer.
struct setting {
    std::string_view key; // empty for a line that is no setting
    std::string_view value;

    bool has_key(std::string_view name) const { return string_is_equal_noncase(key, name); }

    bool is(const setting &other) const
    {
        return has_key(other.key) && string_is_equal_noncase(value, other.value);
    }
};

constexpr struct {
    std::string_view value;
    backup_kind type;
} save_types[] = {{"sram", BACKUP_SRAM}, {"flash", BACKUP_FLASH}, {"eeprom", BACKUP_EEPROM}};

// Bytes of the console's own BIOS, 0 as it comes, that a few games read by accident.
constexpr struct {
    std::string_view key;
    uint32_t offset;
    uint8_t value;
} bios_patches[] = {{"bios_rom_hack_39", 0x39, 0xC0}, {"bios_rom_hack_2C", 0x2C, 0x02}};

std::string_view skip_spaces(std::string_view text)
{
    // The search gives npos for text that is empty or all spaces, and substr throws for a start
    // beyond the end; the min makes it an empty view.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// "key = value", with at least one space before the "=".
setting parse_line(std::string_view line)
{
    // The newline goes first, so that "\r\n", which a binary read leaves in place, is removed
    // whole.
    for (const char ending : {'\n', '\r'}) {
        if (line.ends_with(ending))
            line.remove_suffix(1);
    }
    // "save_type = flash" gives the key "save_type" and the value "flash". In "save_type=flash"
    // the key runs to the end of the line, nothing is left to start with "=", and the line is no
    // setting.
    const std::string_view key = line.substr(0, line.find(' '));
    const std::string_view rest = skip_spaces(line.substr(key.size()));
    if (line.starts_with('#') || !rest.starts_with('='))
        return {};
    return {key, skip_spaces(rest.substr(1))};
}

void set_defaults()
{
    idle_loop_targets = 0;
    iwram_stack_optimize = true;
    backup.flash_device_id = FLASH_DEVICE_64KB;
    configure_backup_type(BACKUP_NONE);
    // The patches are written into the BIOS image itself, so those of the game loaded before are
    // undone here.
    for (const auto &patch : bios_patches) {
        if (IsNintendoBIOS)
            bios[patch.offset] = 0;
    }
}

// The values that each key takes; an empty list takes hexadecimal digits.
constexpr struct {
    std::string_view key;
    std::string_view values[3];
} known_keys[] = {
    {"idle_loop_eliminate_target", {}},    {"iwram_stack_optimize", {"yes", "no"}},
    {"flash_rom_type", {"64KB", "128KB"}}, {"save_type", {"sram", "flash", "eeprom"}},
    {"bios_rom_hack_39", {"yes", "no"}},   {"bios_rom_hack_2C", {"yes", "no"}},
};

bool is_hexadecimal(std::string_view value)
{
    if (value.starts_with("0x") || value.starts_with("0X"))
        value.remove_prefix(2);
    return !value.empty() && value.find_first_not_of("0123456789abcdefABCDEF") == value.npos;
}

bool takes(std::span<const std::string_view> values, std::string_view value)
{
    if (values.front().empty())
        return is_hexadecimal(value);
    return std::ranges::any_of(values, [&](std::string_view allowed) {
        // Shorter lists leave empty places at their end, which must not match an empty value.
        return !allowed.empty() && string_is_equal_noncase(allowed, value);
    });
}

// What the player wrote that is not applied, or "" for a line that is understood.
std::string not_understood(std::string_view line, const setting &parsed)
{
    if (parsed.key.empty())
        return "\"" + std::string(line) + "\" is no line of the form key = value";
    for (const auto &known : known_keys) {
        if (!parsed.has_key(known.key))
            continue;
        if (takes(known.values, parsed.value))
            return "";
        return std::string(known.key) + " does not take \"" + std::string(parsed.value) + "\"";
    }
    return std::string(parsed.key) + " is not a setting";
}

// A file is read again at each load, and its lines are reported the first time.
void report(const std::string &path, unsigned number, std::string_view line, const setting &parsed)
{
    static std::set<std::pair<std::string, unsigned>> reported;
    const std::string problem = not_understood(line, parsed);
    // Only lines with a problem enter the set. Its key is the path and number, so a different
    // problem on the same line stays silent later.
    if (!problem.empty() && reported.emplace(path, number).second)
        Ombrel_Trace("W: %s:%u: %s; the line is left out.", path.c_str(), number, problem.c_str());
}

// The values that match the defaults, such as "64KB", have no branch here: such a line changes
// nothing, even after one that set the opposite.
void apply(const setting &line)
{
    if (line.has_key("idle_loop_eliminate_target") && idle_loop_targets < MAX_IDLE_LOOPS) {
        // strtoul needs a terminated string, which a view does not promise, hence the copy. Base
        // 16 reads the digits with or without "0x".
        idle_loop_target_pc[idle_loop_targets++] =
            static_cast<uint32_t>(std::strtoul(std::string(line.value).c_str(), nullptr, 16));
    }
    if (line.is({"iwram_stack_optimize", "no"}))
        iwram_stack_optimize = false;
    if (line.is({"flash_rom_type", "128KB"}))
        backup.flash_device_id = FLASH_DEVICE_128KB;
    for (const auto &choice : save_types) {
        if (line.is({"save_type", choice.value}))
            configure_backup_type(choice.type);
    }
    for (const auto &patch : bios_patches) {
        if (IsNintendoBIOS && line.is({patch.key, "yes"}))
            bios[patch.offset] = patch.value;
    }
}

std::string_view without_line_end(std::string_view line)
{
    return line.substr(0, line.find_first_of("\r\n"));
}

// Applies the first section that starts with these lines, directly one after the other. Its lines
// that are not understood are reported.
bool lookup_game_config(std::span<const setting> heading, FILE *file, const std::string &path)
{
    size_t matched = 0;
    unsigned number = 1; // of the line that the next read starts in
    char text[LONGEST_LINE + 1];
    while (std::fgets(text, sizeof text, file)) {
        const unsigned this_line = number;
        // A line longer than LONGEST_LINE arrives in several reads, each parsed by itself; they
        // share one number, as only the last ends in a newline.
        if (std::string_view(text).ends_with('\n'))
            number++;
        const setting line = parse_line(text);
        if (matched < heading.size()) {
            // With the right title but another code, matched goes to 1 and back to 0, and the
            // search goes on.
            matched = line.is(heading[matched]) ? matched + 1 : 0;
        } else if (line.has_key(heading.front().key)) {
            // The next section begins here, whichever game it is for.
            break;
        } else {
            apply(line);
            const std::string_view shown = without_line_end(text);
            if (!string_trim(shown).empty() && !shown.starts_with('#'))
                report(path, this_line, shown, line);
        }
    }
    return matched == heading.size();
}

} // namespace

bool is_idle_loop_branch(uint32_t address)
{
    return std::ranges::count(std::span(idle_loop_target_pc, idle_loop_targets), address) > 0;
}

int load_game_config(std::string_view title, std::string_view code, std::string_view maker)
{
    // This comes before the file is opened, so that a game without a section does not keep the
    // settings of the last one.
    set_defaults();
    const setting heading[] = {{"game_name", title}, {"game_code", code}, {"vender_code", maker}};
    const std::string path = main_path + "/game_config.txt";
    const unique_stream file(std::fopen(path.c_str(), "rb"));
    return file && lookup_game_config(heading, file.get(), path) ? 0 : -1;
}

} // namespace gba
