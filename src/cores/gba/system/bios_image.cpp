#include "cores/gba/system/bios_image.h"

#include "cores/gba/system/memory.h"
#include "cores/gba/system/port.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <span>
#include <vector>

namespace gba {

std::string_view nintendo_bios_sha1 = "300c20df6731a33952ded8c436f7f186d25d3492";
bool IsNintendoBIOS;

namespace {

// One byte throughout is what a dump of an erased or unread chip gives, and no BIOS.
bool is_blank(std::span<const uint8_t> image)
{
    return std::ranges::all_of(image, [&](uint8_t byte) { return byte == image.front(); });
}

} // namespace

int load_bios(const std::string &path)
{
    // Anything else is no BIOS, and a game would run on what the last one left, or on zeros.
    const unique_stream file(std::fopen(path.c_str(), "rb"));
    if (!file || FILE_LENGTH(file.get()) != int64_t{BIOS_SIZE} ||
        std::fread(bios, 1, BIOS_SIZE, file.get()) != BIOS_SIZE || is_blank({bios, BIOS_SIZE}))
        return -1;
    IsNintendoBIOS = string_is_equal_noncase(sha1_hash({bios, BIOS_SIZE}), nintendo_bios_sha1);
    return 0;
}

std::string bios_refusal_reason(const std::string &path)
{
    const unique_stream file(std::fopen(path.c_str(), "rb"));
    const int64_t size = file ? FILE_LENGTH(file.get()) : -1;
    if (size < 0)
        return {};
    if (size != int64_t{BIOS_SIZE})
        return path + " is " + std::to_string(size) + " bytes, not the 16 KiB (" +
               std::to_string(BIOS_SIZE) + " bytes) of a BIOS image.";
    std::vector<uint8_t> image(BIOS_SIZE);
    if (std::fread(image.data(), 1, BIOS_SIZE, file.get()) == BIOS_SIZE && is_blank(image))
        return path + " is one byte repeated, a blank dump, not a BIOS image.";
    return {};
}

} // namespace gba
