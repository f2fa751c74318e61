#include "cores/gba/system/gamepak.h"

#include "cores/gba/system/backup_file.h"
#include "cores/gba/system/game_config.h"
#include "cores/gba/system/port.h"
#include "cores/gba/system/rtc.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/system/zip_member.h"
#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace gba {

uint32_t gamepak_size;
uint32_t gamepak_mark;

namespace {

constexpr uint32_t ROM_FIRST_PAGE = region_start(REGION_ROM) / READ_PAGE_SIZE;
constexpr uint32_t ROM_MIRROR_COUNT = 3;
constexpr uint8_t ARM_BRANCH = 0xEA; // the top byte of the first instruction of every image

struct header_field {
    uint32_t offset;
    uint32_t length;
};

constexpr header_field HEADER_TITLE = {0xA0, 12};
constexpr header_field HEADER_CODE = {0xAC, 4};
constexpr header_field HEADER_MAKER = {0xB0, 2};
constexpr uint32_t HEADER_SIZE = 0xC0; // with the checksum and the reserved bytes

// Every cartridge has this byte, and a checksum of the header that the BIOS also checks.
constexpr uint32_t HEADER_FIXED_OFFSET = 0xB2;
constexpr uint8_t HEADER_FIXED_VALUE = 0x96;
constexpr header_field HEADER_CHECKED = {0xA0, 0x1D};
constexpr uint32_t HEADER_CHECKSUM_OFFSET = 0xBD;
constexpr uint8_t HEADER_CHECKSUM_BIAS = 0x19;

std::string gamepak_name;   // for the player
uint32_t gamepak_file_size; // before the padding
bool told_of_reads_past_end;

rom_buffer gamepak_rom; // the image, or the slots of a paged one

// For a paged image only.
unique_stream gamepak_file_large;
uint32_t gamepak_ram_pages;                 // the number of slots
uint16_t gamepak_memory_map[ROM_MAX_PAGES]; // the page in each slot
uint32_t gamepak_next_swap;

constexpr uint32_t pages_for(uint32_t size)
{
    return (size + READ_PAGE_SIZE - 1) / READ_PAGE_SIZE;
}

void map_page(uint32_t page, uint8_t *memory)
{
    for (uint32_t mirror = 0; mirror < ROM_MIRROR_COUNT; ++mirror)
        memory_map_read[ROM_FIRST_PAGE + mirror * ROM_MAX_PAGES + page] = memory;
}

void release_image()
{
    gamepak_rom.reset();
    gamepak_file_large.reset();
    gamepak_size = 0;
    init_memory_gamepak();
}

// Makes room for a whole image, whose last page is padded with zeros.
bool allocate_image(uint32_t size)
{
    gamepak_file_size = size;
    gamepak_size = pages_for(size) * READ_PAGE_SIZE;
    gamepak_rom = Ombrel_AllocateROM(gamepak_size);
    if (gamepak_rom)
        std::memset(gamepak_rom.get() + size, 0, gamepak_size - size);
    return gamepak_rom != nullptr;
}

// Shorter files are no cartridge, and would run on as zeros at a crawl.
bool holds_header(int64_t size)
{
    if (size >= int64_t{HEADER_SIZE})
        return true;
    Ombrel_Trace("E: The image is %lld bytes, shorter than a cartridge's %u-byte header\n",
                 static_cast<long long>(size), HEADER_SIZE);
    return false;
}

bool read_plain_image(unique_stream file)
{
    const int64_t length = FILE_LENGTH(file.get());
    if (!holds_header(length))
        return false;
    const auto size = static_cast<uint32_t>(std::min<int64_t>(length, ROM_MAX_SIZE));
    if (allocate_image(size))
        return std::fread(gamepak_rom.get(), 1, size, file.get()) == size;

    gamepak_file_large = std::move(file);
    gamepak_ram_pages = Ombrel_AllocateOnDemandBuffer(gamepak_rom) / READ_PAGE_SIZE;
    return gamepak_ram_pages >= 2;
}

// A member that does not fit in memory is unpacked to a file, and paged from there.
bool page_zipped_image(FILE *archive, const zip_member &member, uint32_t size)
{
    // Nameless from the start, its room is given back when the game ends, however it ends. A name
    // of its own keeps it off any file of the player's.
    std::string path = main_path + "/.ZIPTMP.GBA.XXXXXX";
    const int descriptor = mkstemp(path.data());
    unique_stream file(descriptor >= 0 ? fdopen(descriptor, "w+b") : nullptr);
    if (descriptor >= 0) {
        if (!file)
            close(descriptor);
        std::remove(path.c_str());
    }
    const auto append = [&](std::span<const uint8_t> piece) {
        return std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
    };
    if (file && unpack_zip_member(archive, member, size, append) && std::fflush(file.get()) == 0)
        return read_plain_image(std::move(file));
    return false;
}

bool load_file_zip(FILE *archive)
{
    const std::optional<zip_member> member = find_zipped_image(archive);
    if (!member || !holds_header(member->size))
        return false;
    // Refused before anything is unpacked: it could fill the memory card, or the memory.
    if (member->size > ROM_MAX_SIZE) {
        Ombrel_Trace("E: Failed to extract content from zipped file: its image is %u bytes, "
                     "more than the largest cartridge's %u",
                     member->size, ROM_MAX_SIZE);
        return false;
    }
    const uint32_t size = member->size;
    if (!allocate_image(size))
        return page_zipped_image(archive, *member, size);

    uint8_t *end = gamepak_rom.get();
    return unpack_zip_member(archive, *member, size, [&](std::span<const uint8_t> piece) {
        end = std::ranges::copy(piece, end).out;
        return true;
    });
}

bool read_image(const std::string &path)
{
    unique_stream file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        Ombrel_Trace("E: Failed to open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }

    uint8_t magic[4] = {};
    const bool has_magic = std::fread(magic, sizeof magic, 1, file.get()) == 1;
    const bool is_zip = has_magic && is_zip_signature(magic);
    if (!is_zip && magic[3] != ARM_BRANCH) {
        Ombrel_Trace("E: Unsupported file type of %s; first 4 bytes are <%02X %02X %02X %02X>",
                     path.c_str(), magic[0], magic[1], magic[2], magic[3]);
        return false;
    }

    if (is_zip ? load_file_zip(file.get()) : read_plain_image(std::move(file)))
        return true;
    Ombrel_Trace(is_zip ? "E: Failed to unpack a .gba or .bin file from the start of %s"
                        : "E: Failed to read %s",
                 path.c_str());
    return false;
}

uint32_t mark_of_image()
{
    uint8_t size[4];
    store_le32(size, gamepak_size);
    return crc32_calculate(crc32_calculate(0, {load_gamepak_page(0), READ_PAGE_SIZE}), size);
}

std::string header_text(header_field field)
{
    const auto *text = reinterpret_cast<const char *>(load_gamepak_page(0) + field.offset);
    return {text, strnlen(text, field.length)};
}

// A header can be wrong in a good game, as in homebrew, so the game is started all the same.
void report_doubtful_header()
{
    const uint8_t *header = load_gamepak_page(0);
    uint8_t sum = 0;
    for (uint32_t offset = 0; offset < HEADER_CHECKED.length; ++offset)
        sum += header[HEADER_CHECKED.offset + offset];
    const uint8_t expected = -(sum + HEADER_CHECKSUM_BIAS);
    if (header[HEADER_FIXED_OFFSET] != HEADER_FIXED_VALUE ||
        header[HEADER_CHECKSUM_OFFSET] != expected)
        Ombrel_Trace("W: %s does not look like a GBA cartridge: its header is not one. It is "
                     "started all the same.",
                     gamepak_name.c_str());
}

} // namespace

int load_gamepak(const std::string &path)
{
    update_backup_force();
    release_image();
    if (!read_image(path)) {
        release_image();
        return -1;
    }

    rtc = {}; // another cartridge: neither the last one's ports nor its clock's settings
    init_memory_gamepak();
    gamepak_name = file_archive_standing_for(path);
    told_of_reads_past_end = false;
    report_doubtful_header();
    gamepak_mark = mark_of_image();
    load_backup(path);
    load_game_config(header_text(HEADER_TITLE), header_text(HEADER_CODE),
                     header_text(HEADER_MAKER));
    reset_gba();
    return 0;
}

void init_memory_gamepak()
{
    const uint32_t resident = gamepak_file_large ? 0 : pages_for(gamepak_size);
    for (uint32_t page = 0; page < ROM_MAX_PAGES; ++page)
        map_page(page, page < resident ? gamepak_rom.get() + page * READ_PAGE_SIZE : nullptr);
    std::ranges::fill(gamepak_memory_map, 0);
    gamepak_next_swap = 0;
}

uint8_t *load_gamepak_page(uint32_t page)
{
    if (page >= pages_for(gamepak_size)) {
        // What a cartridge cut short plays. A whole one has the size of its chips, and may well
        // look there, as test programs do.
        if (!std::has_single_bit(gamepak_file_size) && !std::exchange(told_of_reads_past_end, true))
            Ombrel_Trace("W: The game reads past the end of %s, which holds %u bytes: if it does "
                         "not play, the file may be cut short.",
                         gamepak_name.c_str(), gamepak_file_size);
        return rom_end_page(page);
    }
    if (uint8_t *mapped = memory_map_read[ROM_FIRST_PAGE + page])
        return mapped;

    const uint32_t slot = gamepak_next_swap;
    gamepak_next_swap = (slot + 1) % gamepak_ram_pages;
    map_page(gamepak_memory_map[slot], nullptr);
    gamepak_memory_map[slot] = static_cast<uint16_t>(page);

    uint8_t *memory = gamepak_rom.get() + slot * READ_PAGE_SIZE;
    FILE *file = gamepak_file_large.get();
    const bool found = fseeko(file, page * READ_PAGE_SIZE, SEEK_SET) == 0;
    const size_t got = found ? std::fread(memory, 1, READ_PAGE_SIZE, file) : 0;
    std::memset(memory + got, 0, READ_PAGE_SIZE - got);

    map_page(page, memory);
    if (page == 0)
        restore_rtc_mirrors(memory);
    return memory;
}

} // namespace gba
