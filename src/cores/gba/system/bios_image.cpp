#include "cores/gba/system/bios_image.h"

#include "cores/gba/system/memory.h"
#include "cores/gba/system/port.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

namespace gba {

std::string_view nintendo_bios_sha1 = "300c20df6731a33952ded8c436f7f186d25d3492";
bool IsNintendoBIOS;
std::string bios_path;

namespace {

// One byte throughout is what a dump of an erased or unread chip gives, and no BIOS.
bool is_blank(std::span<const uint8_t> image)
{
    return std::ranges::all_of(image, [&](uint8_t byte) { return byte == image.front(); });
}

} // namespace

namespace {

// Only an ordinary file of the right size is read: a pipe would hang the start, and a folder or
// device has no size to speak of.
bool read_image(const std::string &path, std::vector<uint8_t> &image)
{
    return path_is_regular_file(path) && path_get_size(path) == int64_t{BIOS_SIZE} &&
           zelto_try_read_file(path, image) && image.size() == BIOS_SIZE;
}

} // namespace

int load_bios(const std::string &path)
{
    // Anything else is no BIOS, and a game would run on what the last one left, or on zeros.
    std::vector<uint8_t> image;
    if (!read_image(path, image) || is_blank(image))
        return -1;
    std::ranges::copy(image, bios);
    bios_path = path;
    IsNintendoBIOS = string_is_equal_noncase(sha1_hash({bios, BIOS_SIZE}), nintendo_bios_sha1);
    return 0;
}

std::string bios_refusal_reason(const std::string &path)
{
    if (!path_is_valid(path))
        return {};
    if (path_is_directory(path))
        return path + " is a folder, not a BIOS image.";
    if (!path_is_regular_file(path))
        return path + " is not an ordinary file, so it is not read as a BIOS image.";
    const int64_t size = path_get_size(path);
    if (size != int64_t{BIOS_SIZE})
        return path + " is " + std::to_string(size) + " bytes, not the 16 KiB (" +
               std::to_string(BIOS_SIZE) + " bytes) of a BIOS image.";
    std::vector<uint8_t> image;
    if (!read_image(path, image))
        return path + " cannot be read: " + std::strerror(errno) + ".";
    if (is_blank(image))
        return path + " is one byte repeated, a blank dump, not a BIOS image.";
    return {};
}

} // namespace gba
