// IPS patches. Their offsets count from the start of the file as it was, with its copier header.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "cores/snes/system/host.h"
#include "cores/snes/system/loader.h"
#include "cores/snes/system/memory.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"

namespace snes {
namespace {

constexpr std::string_view MAGIC = "PATCH";
constexpr int32_t END_MARKER = 0x454F46; // "EOF"

struct Patcher {
    std::span<const uint8_t> rest;
    int32_t bias;
    int32_t size;
    uint8_t *rom; // null while the patch is only being checked
};

// How a walk through the records ended.
enum class Ending {
    MARKER,    // at "EOF": the patch is whole
    TOO_FAR,   // at a record beyond the largest image, which is left out
    CUT_SHORT, // before "EOF": the patch is damaged
};

std::span<const uint8_t> take(Patcher &patcher, size_t wanted)
{
    const std::span taken = patcher.rest.first(std::min(wanted, patcher.rest.size()));
    patcher.rest = patcher.rest.subspan(taken.size());
    return taken;
}

std::optional<int32_t> take_number(Patcher &patcher, size_t bytes)
{
    const std::span digits = take(patcher, bytes);
    if (digits.size() < bytes)
        return std::nullopt;
    int32_t number = 0;
    for (const uint8_t digit : digits)
        number = number << 8 | digit;
    return number;
}

// Applies the record whose offset has been read. Nothing while the records go on.
std::optional<Ending> apply_record(Patcher &patcher, int32_t start)
{
    std::optional<int32_t> length = take_number(patcher, 2);
    const bool is_run = length == 0;
    if (is_run)
        length = take_number(patcher, 2);
    if (!length)
        return Ending::CUT_SHORT;
    if (start + *length > static_cast<int32_t>(MAX_ROM_SIZE))
        return Ending::TOO_FAR;

    const size_t wanted = is_run ? 1 : *length;
    const std::span data = take(patcher, wanted);
    if (data.size() < wanted)
        return Ending::CUT_SHORT;
    for (int32_t i = std::max(0, -start); patcher.rom && i < *length; ++i) // the header is gone
        patcher.rom[start + i] = data[is_run ? 0 : i];
    patcher.size = std::max(patcher.size, start + *length);
    return std::nullopt;
}

void truncate_image(Patcher &patcher)
{
    const std::optional<int32_t> file_size = take_number(patcher, 3);
    if (file_size && *file_size >= patcher.bias)
        patcher.size = std::min(patcher.size, *file_size - patcher.bias);
}

Ending apply_records(Patcher &patcher)
{
    while (const std::optional<int32_t> offset = take_number(patcher, 3)) {
        if (*offset == END_MARKER) {
            truncate_image(patcher);
            return Ending::MARKER;
        }
        if (const std::optional<Ending> ending = apply_record(patcher, *offset - patcher.bias))
            return *ending;
    }
    return Ending::CUT_SHORT;
}

} // namespace

uint32_t CheckForIPSPatch(bool had_header, uint32_t size)
{
    std::vector<uint8_t> patch;
    if (!zelto_try_read_file(MvxGetFilename("ips"), patch))
        return size;
    Patcher patcher{patch, static_cast<int32_t>(had_header ? COPIER_HEADER_SIZE : 0),
                    static_cast<int32_t>(size), nullptr};
    if (bytes_as_string(take(patcher, MAGIC.size())) != MAGIC)
        return size;

    // Half a patch makes a game that is neither the old one nor the new, so a damaged one is
    // found out before anything is written.
    Patcher checked = patcher;
    if (apply_records(checked) == Ending::CUT_SHORT) {
        MvxMessage("The IPS patch ends before its end marker, and is not applied.");
        return size;
    }
    patcher.rom = Memory.Rom;
    apply_records(patcher);
    return patcher.size;
}

} // namespace snes
