/*
 * Identifies the system of a disc image by bytes at known positions and then extracts a serial in
 * the way that suits the system. For "ps1" it follows the ISO 9660 structures from the volume
 * descriptor to the root directory, to SYSTEM.CNF and to the boot program's name; for "psp" it
 * scans the start of the image for a known prefix. disc_cue_get_serial first resolves a CUE sheet
 * to its track file and then takes the same path as a plain image. Each detector opens the file
 * itself, and reads go through read_at, which seeks to an absolute offset every time.
 */
#include "library/disc_image.h"

#include "library/cue_sheet.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace std::string_view_literals;

namespace {

// As much as the file has there.
std::string read_at(VFILE &file, int64_t offset, size_t size)
{
    std::string bytes(size, '\0');
    const bool placed = zelto_fseek(file, offset, SEEK_SET) >= 0;
    // A failed seek or read gives an empty text and the end of the file a short one, so callers
    // check the size or compare the whole text.
    bytes.resize(placed ? std::max<ssize_t>(zelto_fread(file, bytes.data(), size), 0) : 0);
    return bytes;
}

// ---- Systems

struct magic_entry {
    std::string_view system_name;
    std::string_view magic;
};

// Also the length of each magic below, since the comparison with the bytes read covers the length
// too. The literals need their sv suffix: without it, a text that starts with a zero byte would
// come out empty.
constexpr size_t MAGIC_SIZE = 16;

// The first and the last are a raw sector's sync pattern, its address 00:02:00 and its mode; the
// other is the start of a notice in Shift-JIS.
constexpr magic_entry MAGIC_NUMBERS[] = {
    {"ps1", "\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x02\x00\x02"sv},
    {"pcecd", "\x82\xB1\x82\xCC\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xCC"sv},
    {"scd", "\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x02\x00\x01"sv},
};

constexpr std::string_view PSP_MAGIC = "PSP GAME";
// In sectors of 2048 bytes this is byte 8 of sector 16, the volume descriptor: 16 * 2048 + 8 =
// 32776.
constexpr int64_t PSP_MAGIC_OFFSET = 0x8008;

// ---- "ps1": the ISO 9660 file system leads to SYSTEM.CNF, which names the boot program

struct sector_layout {
    int64_t size;
    int64_t header_size;
};

constexpr sector_layout PLAIN_SECTORS = {2048, 0};
constexpr sector_layout RAW_SECTORS = {CD_RAW_SECTOR_SIZE, 24};
constexpr sector_layout SUBCHANNEL_SECTORS = {2448, 24};

constexpr std::string_view SYNC_PATTERN_START = "\x00\xFF\xFF\xFF"sv;
constexpr uint32_t VOLUME_DESCRIPTOR_SECTOR = 16;
constexpr size_t ROOT_RECORD_OFFSET = 156;
constexpr size_t DIRECTORY_READ_SIZE = 4096;
constexpr size_t BOOT_TEXT_READ_SIZE = 512;

// In a directory record, whose first byte is its length.
constexpr size_t RECORD_SECTOR_OFFSET = 2;
constexpr size_t RECORD_NAME_OFFSET = 33;
constexpr uint32_t SECTOR_NUMBER_MASK = 0xFFFFFF;

constexpr std::string_view BOOT_CONFIGURATION = "SYSTEM.CNF;1";
constexpr size_t BOOT_NAME_LENGTH = "SLUS_012.34"sv.size();

std::string read_sector(VFILE &file, sector_layout layout, uint32_t sector, size_t size)
{
    // The product is computed in 64 bits because layout.size is. Sector 16 of a raw image is read
    // from 16 * 2352 + 24 = 37656.
    return read_at(file, sector * layout.size + layout.header_size, size);
}

uint32_t sector_of(std::string_view record)
{
    // Reads four bytes at offset 2 without a check, so callers must pass a record of at least six
    // bytes.
    return load_le32(&record[RECORD_SECTOR_OFFSET]) & SECTOR_NUMBER_MASK;
}

std::optional<uint32_t> find_in_directory(std::string_view records, std::string_view name)
{
    while (!records.empty()) {
        const size_t length = static_cast<uint8_t>(records.front());
        // A length of 0 would never advance the walk, and a record longer than the rest was cut
        // off by the read size.
        if (length == 0 || length > records.size())
            break;
        const std::string_view record = records.substr(0, length);
        // Only the start of the name is compared, because the record may go on after it.
        if (length > RECORD_NAME_OFFSET &&
            string_starts_with_noncase(record.substr(RECORD_NAME_OFFSET), name))
            return sector_of(record);
        records.remove_prefix(length);
    }
    return std::nullopt;
}

// "BOOT = cdrom:\SLUS_012.34;1" gives "SLUS-01234".
std::optional<std::string> serial_from_boot_text(std::string_view text)
{
    // Whatever follows the text in the block that was read is cut off at the first zero byte.
    text = text.substr(0, text.find('\0'));
    std::string_view line;
    // The line starts out empty, so at least one is taken from the text. The search ends with the
    // first line that begins with BOOT in any case, or with no serial when the text runs out.
    while (!string_starts_with_noncase(line, "BOOT")) {
        if (text.empty())
            return std::nullopt;
        line = string_trim(string_take_until(text, '\n'));
    }

    line = string_take_until(line, ';');
    const std::string name(line.substr(line.find_last_of("\\:") + 1));
    if (name.size() < BOOT_NAME_LENGTH)
        return std::nullopt;
    // The name is picked apart by position: from SLUS_012.34 come SLUS, 012 and 34, while the
    // characters at 4 and 8 are skipped whatever they are.
    return string_to_upper(name.substr(0, 4)) + '-' + name.substr(5, 3) + name.substr(9, 2);
}

std::optional<std::string> read_ps1_serial(VFILE &file, sector_layout layout)
{
    constexpr size_t needed = ROOT_RECORD_OFFSET + RECORD_NAME_OFFSET;
    const std::string descriptor = read_sector(file, layout, VOLUME_DESCRIPTOR_SECTOR, needed);
    // The root directory's record lies at byte 156, so 189 bytes must be there before sector_of
    // may read it.
    if (descriptor.size() < needed)
        return std::nullopt;

    const uint32_t root = sector_of(std::string_view(descriptor).substr(ROOT_RECORD_OFFSET));
    // The text that read_sector returns lives until the end of this statement, which is enough
    // because the result is a number and not a view.
    const auto sector =
        find_in_directory(read_sector(file, layout, root, DIRECTORY_READ_SIZE), BOOT_CONFIGURATION);
    if (!sector)
        return std::nullopt;
    return serial_from_boot_text(read_sector(file, layout, *sector, BOOT_TEXT_READ_SIZE));
}

// ---- "psp"

constexpr size_t PSP_SEARCH_SIZE = 100000;
// Must equal the length of the entries in PSP_PREFIXES, because views of this length are compared
// with them.
constexpr size_t PSP_PREFIX_LENGTH = 5;
constexpr size_t PSP_SERIAL_LENGTH = 10;

constexpr std::string_view PSP_PREFIXES[] = {
    "ULES-", "ULUS-", "ULJS-", "ULEM-", "ULUM-", "ULJM-", "UCES-", "UCUS-", "UCJS-", "UCAS-",
    "NPEH-", "NPUH-", "NPJH-", "NPEG-", "NPUG-", "NPJG-", "NPHG-", "NPEZ-", "NPUZ-", "NPJZ-",
};

} // namespace

int detect_system(const std::string &track_path, int32_t offset, std::string_view &system_name)
{
    const char *path = track_path.c_str();
    const auto file = zelto_fopen(path, VFILE_MODE_READ);
    if (!file) {
        const int error = errno;
        KESTA_LOG("Could not open data track of file '%s': %s\n", path, std::strerror(error));
        return -error;
    }

    const std::string start = read_at(*file, offset, MAGIC_SIZE);
    // This also rejects a file that is too short at the given offset before the "psp" test is
    // reached.
    if (start.size() < MAGIC_SIZE) {
        KESTA_LOG("Could not read data from file '%s' at offset %d: %s\n", path, offset,
                  std::strerror(EINVAL));
        return -EINVAL;
    }

    KESTA_LOG("Comparing with known magic numbers...\n");
    for (const magic_entry &entry : MAGIC_NUMBERS) {
        if (entry.magic == start) {
            // Set only on success. The view refers to a literal, so it outlives the file and this
            // call.
            system_name = entry.system_name;
            return 0;
        }
    }
    // This position counts from the start of the file, not from the given offset.
    if (read_at(*file, PSP_MAGIC_OFFSET, PSP_MAGIC.size()) == PSP_MAGIC) {
        system_name = "psp";
        return 0;
    }
    KESTA_LOG("Could not find compatible system\n");
    return -EINVAL;
}

std::optional<std::string> detect_ps1_game(const std::string &track_path)
{
    const auto file = zelto_fopen(track_path, VFILE_MODE_READ);
    if (!file)
        return std::nullopt;

    // The size alone does not settle it: 128 raw sectors take 301056 bytes, which is also 147 *
    // 2048. The sync pattern catches such images.
    const bool raw = zelto_fsize(*file) % PLAIN_SECTORS.size != 0 ||
                     read_at(*file, 0, SYNC_PATTERN_START.size()) == SYNC_PATTERN_START;
    auto serial = read_ps1_serial(*file, raw ? RAW_SECTORS : PLAIN_SECTORS);
    // Neither test above tells sectors with subchannel data from other raw ones, so that layout is
    // tried when the first gives no serial.
    return serial ? serial : read_ps1_serial(*file, SUBCHANNEL_SECTORS);
}

std::optional<std::string> detect_psp_game(const std::string &track_path)
{
    const auto file = zelto_fopen(track_path, VFILE_MODE_READ);
    if (!file) {
        KESTA_LOG("Could not open data track: %s\n", std::strerror(errno));
        return std::nullopt;
    }

    // The extra nine bytes complete a serial that starts at the last position searched, 99999.
    const std::string start = read_at(*file, 0, PSP_SEARCH_SIZE + PSP_SERIAL_LENGTH - 1);
    for (size_t offset = 0; offset + PSP_SERIAL_LENGTH <= start.size(); offset++) {
        const std::string_view prefix(&start[offset], PSP_PREFIX_LENGTH);
        // The cheap test for the hyphen spares most positions the comparison with the whole list.
        // Only the prefix is checked; the five characters after it are taken as they stand, up to
        // a zero byte.
        if (prefix.back() == '-' && std::ranges::count(PSP_PREFIXES, prefix) > 0)
            return start.substr(offset, PSP_SERIAL_LENGTH).c_str();
    }
    return std::nullopt;
}

std::string disc_image_get_serial(const std::string &path)
{
    std::string_view system;
    // The result can be ignored because a failure leaves the system empty, which matches neither
    // branch below. "pcecd" and "scd" have no detector and give an empty serial too.
    detect_system(path, 0, system);

    std::optional<std::string> serial;
    if (system == "psp")
        serial = detect_psp_game(path);
    else if (system == "ps1")
        serial = detect_ps1_game(path);
    if (serial)
        KESTA_LOG("Found disk label '%s'\n", serial->c_str());
    return serial.value_or("");
}

// The track is read from the start of its file, whatever its offset.
std::string disc_cue_get_serial(const std::string &cue_path)
{
    cue_track track;
    if (const int result = find_first_data_track(cue_path, track); result < 0) {
        KESTA_LOG("Could not find valid data track: %s\n", std::strerror(-result));
        return {};
    }
    KESTA_LOG("Reading 1st data track...\n");
    return disc_image_get_serial(track.path);
}
