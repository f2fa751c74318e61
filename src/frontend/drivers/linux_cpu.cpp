/*
 * Counts the processors by reading two kernel lists of CPU numbers, turning each into a 32-bit
 * mask and counting the bits set in both. The result is kept in one record shared by the functions
 * here: linux_cpu_init() refills it and the getters only read it, so they report an unknown family
 * and a count of 1 until it has run.
 */
#include "frontend/drivers/linux_cpu.h"

#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr unsigned MASK_BITS = 32;

struct processor_record {
    cpu_family family = CPU_FAMILY_UNKNOWN;
    int count = 1;
    uint64_t features = 0;
} processors;

// Takes the digits off the front of the text; when there are none, both arguments stay as they
// are.
bool take_number(std::string_view &text, unsigned &number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    text.remove_prefix(end - text.data());
    return error == std::errc{};
}

bool take_character(std::string_view &text, char wanted)
{
    const bool found = text.starts_with(wanted);
    text.remove_prefix(found);
    return found;
}

// A list such as "0,2-3" as a mask. The first malformed item ends it.
uint32_t cpulist_parse(std::string_view text)
{
    uint32_t mask = 0;
    do {
        unsigned first = 0;
        if (!take_number(text, first))
            break;
        unsigned last = first;
        if (take_character(text, '-') && !take_number(text, last))
            break;
        // The bound on cpu keeps the shift below 32, where it would be undefined. "0,2-3" sets
        // bits 0, 2 and 3, giving 0xD.
        for (unsigned cpu = first; cpu <= last && cpu < MASK_BITS; cpu++)
            mask |= 1u << cpu;
    } while (take_character(text, ','));
    return mask;
}

uint32_t cpulist_read_from(const std::string &path)
{
    std::string text;
    if (!zelto_try_read_file(path, text))
        KESTA_ERR("Could not read %s: %s\n", path.c_str(), std::strerror(errno));
    return cpulist_parse(text);
}

} // namespace

void linux_cpu_init(const std::string &root)
{
    processors = {};
    if (!path_file_exists(root + "/proc/cpuinfo"))
        return;

    const uint32_t present = cpulist_read_from(root + "/sys/devices/system/cpu/present");
    const uint32_t possible = cpulist_read_from(root + "/sys/devices/system/cpu/possible");
    // "0-1" present and "0-3" possible give 0x3 & 0xF, so 2. Empty lists count as 0, which the
    // lower limit raises to 1.
    processors.count = std::max(std::popcount(present & possible), 1);
    processors.family = CPU_FAMILY_MIPS;
    KESTA_LOG("found cpuCount = %d\n", processors.count);
}

cpu_family linux_get_cpu_platform()
{
    return processors.family;
}

int linux_get_cpu_count()
{
    return processors.count;
}

uint64_t linux_get_cpu_features()
{
    return processors.features;
}
