#include "cores/snes/system/loader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cores/snes/chips/spc7110_packs.h"
#include "cores/snes/system/cartridge_header.h"
#include "cores/snes/system/cheats.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/reset.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

namespace snes {
namespace {

constexpr uint32_t IMAGE_GRANULE = 0x2000;
constexpr uint32_t IMAGE_AREA_SIZE = MAX_ROM_SIZE + COPIER_HEADER_SIZE;

// ---- Reading

// Appends a file to the `total` bytes read so far, without its copier header.
bool read_part(const std::string &path, uint32_t &total)
{
    const std::unique_ptr<VFILE> file = zelto_fopen(path, VFILE_MODE_READ);
    if (!file)
        return false;
    uint8_t *part = Memory.Rom + total;
    ssize_t count = zelto_fread(*file, part, IMAGE_AREA_SIZE - total);
    if (count < 0)
        return false;
    if (count % IMAGE_GRANULE == COPIER_HEADER_SIZE) {
        uint8_t *end = std::shift_left(part, part + count, COPIER_HEADER_SIZE);
        std::fill_n(end, COPIER_HEADER_SIZE, 0);
        count -= COPIER_HEADER_SIZE;
        ++Memory.CopierHeaders;
    }
    total += count;
    return true;
}

bool is_digit(unsigned char character)
{
    return std::isdigit(character);
}

// Copiers split a dump into "game.1", "game.2", ... or into "sf32123a", "sf32123b", ...
bool advance_to_next_part(PathParts &parts)
{
    std::string &name = parts.name;
    if (parts.ext.size() == 1 && is_digit(parts.ext[0]) && parts.ext[0] < '9') {
        ++parts.ext[0];
        return true;
    }
    if ((name.size() == 7 || name.size() == 8) && string_starts_with_noncase(name, "sf") &&
        std::all_of(&name[2], &name[6], is_digit) &&
        std::isalpha(static_cast<unsigned char>(name.back()))) {
        ++name.back();
        return true;
    }
    return false;
}

// Returns the image's size, or nothing when its first file cannot be read.
// What lies past the image is 0, for a patch that makes it longer.
std::optional<uint32_t> FileLoader(const std::string &path)
{
    Memory.CopierHeaders = 0;
    uint32_t total = 0;
    if (!read_part(path, total))
        return std::nullopt;
    PathParts parts = _splitpath(path);
    while (total < IMAGE_AREA_SIZE && advance_to_next_part(parts) &&
           read_part(_makepath(parts), total)) {
    }
    std::fill(Memory.Rom + total, Memory.Rom + IMAGE_AREA_SIZE, uint8_t{0});

    constexpr const char *reports[] = {"No ROM file header found in %s.",
                                       "Found ROM file header in %s (and ignored it).",
                                       "Found multiple ROM file headers in %s (and ignored them)."};
    MvxMessage(string_format(reports[std::min(Memory.CopierHeaders, 2)], path.c_str()));
    return total;
}

void repair_known_bad_dumps()
{
    constexpr const char *warning = "Warning! Hacked Dump!";
    for (const uint32_t position : {LOROM_HEADER, HIROM_HEADER}) {
        const CartridgeHeader header{Memory.Rom + position};
        if (header.title().starts_with("HONKAKUHA IGO GOSEI") && header.map_mode() != 0x31) {
            header.map_mode() = 0x31;
            header.chip_type() = 0x02;
            MvxMessage(warning);
        }
    }
    const CartridgeHeader low{Memory.Rom + LOROM_HEADER};
    if (low.title().starts_with("METAL COMBAT") && low.map_mode() == 0x42 &&
        low.chip_type() == 0x13)
        MvxMessage(warning);
}

bool read_image()
{
    const std::optional<uint32_t> read = FileLoader(Memory.RomPath);
    if (!read) {
        MvxFailure(string_format("Cannot read the ROM file %s: %s.", Memory.RomPath.c_str(),
                                 std::strerror(errno)));
        return false;
    }
    const uint32_t size =
        *read == 0 || Settings.NoPatch ? *read : CheckForIPSPatch(Memory.CopierHeaders != 0, *read);
    repair_known_bad_dumps();
    Memory.LoadedSize = size - size % IMAGE_GRANULE;
    std::fill(Memory.Rom + Memory.LoadedSize, Memory.Rom + IMAGE_AREA_SIZE, uint8_t{0});
    if (Memory.LoadedSize == 0)
        MvxFailure(string_format("The ROM file %s is too small to be a cartridge: %u bytes.",
                                 Memory.RomPath.c_str(), size));
    return Memory.LoadedSize != 0;
}

// ---- Arranging

// An interleaved image holds the upper halves of all its banks, and then the lower halves.
void MvxDeinterleaveType1(uint32_t size, uint8_t *base)
{
    const uint32_t banks = size / BANK_SIZE;
    const auto half = [base](uint32_t slot) { return base + slot * HALF_BANK_SIZE; };
    const auto source_of = [banks](uint32_t slot) { return slot / 2 + (slot % 2 ? 0 : banks); };
    for (uint32_t slot = 0; slot < 2 * banks; ++slot) {
        // What lay in an earlier slot has since been swapped on along the same chain.
        uint32_t source = source_of(slot);
        while (source < slot)
            source = source_of(source);
        if (source != slot)
            std::swap_ranges(half(slot), half(slot + 1), half(source));
    }
}

struct Scores {
    int hi;
    int lo;

    int best() const { return std::max(hi, lo); }
    bool favour_hirom() const { return hi > lo; }
};

Scores score_image(uint8_t *image)
{
    return {ScoreHiROM(image), ScoreLoROM(image)};
}

void set_hirom(bool hirom)
{
    Memory.IsHiRom = hirom;
    Memory.IsLoRom = !hirom;
}

// The S-DD1 and the SPC7110 reach their further megabytes by bank switching instead.
bool has_two_parts()
{
    const CartridgeHeader low{Memory.Rom + LOROM_HEADER};
    const CartridgeHeader high{Memory.Rom + HIROM_HEADER};
    const bool sdd1 = low.map_mode() == 0x32 && is_family(low.chip_type(), FAMILY_SDD1);
    const bool spc7110 = high.map_mode() == 0x3A && is_family(high.chip_type(), FAMILY_CUSTOM);
    return Memory.LoadedSize > BIG_PART_SIZE && !sdd1 && !spc7110;
}

// Decides between LoROM and HiROM and on the order of a large image's parts. Returns the map mode
// byte of the header that won.
uint8_t choose_layout()
{
    uint8_t *image = Memory.Rom;
    Memory.LargeRomLayout = RomLayout::Plain;
    if (has_two_parts()) {
        const bool small_first =
            score_image(image + BIG_PART_SIZE).best() < score_image(image).best();
        Memory.LargeRomLayout = small_first ? RomLayout::SmallPartFirst : RomLayout::BigPartFirst;
        image += small_first ? 0 : BIG_PART_SIZE;
    } else if (CartridgeHeader{image + LOROM_HEADER}.reset_vector() < HALF_BANK_SIZE &&
               CartridgeHeader{image + HIROM_HEADER}.reset_vector() < HALF_BANK_SIZE) {
        MvxDeinterleaveType1(Memory.LoadedSize, image); // neither place starts in ROM
    }
    set_hirom(score_image(image).favour_hirom());
    return CartridgeHeader{image + (Memory.IsHiRom ? HIROM_HEADER : LOROM_HEADER)}.map_mode();
}

// A header that names the other layout than its place does was moved there by interleaving.
enum class Interleaving {
    None,
    Whole,
    EachPart
};

Interleaving find_interleaving(uint8_t map_mode)
{
    if (Memory.IsHiRom) {
        const bool names_lorom = is_map_mode(map_mode, MAP_LOROM) || is_map_mode(map_mode, MAP_SA1);
        return names_lorom ? Interleaving::Whole : Interleaving::None;
    }
    if (is_map_mode(map_mode, MAP_EXTENDED_HIROM) && Memory.LoadedSize > BIG_PART_SIZE)
        return Interleaving::EachPart;
    return is_map_mode(map_mode, MAP_HIROM) ? Interleaving::Whole : Interleaving::None;
}

// True when the result looks like what its header claimed.
bool convert(Interleaving interleaving)
{
    CPU.InterleaveRetry = true;
    MvxMessage("ROM image is in interleaved format - converting...");
    uint32_t first_part = Memory.LoadedSize;
    if (interleaving == Interleaving::EachPart) {
        const bool big_first = Memory.LargeRomLayout == RomLayout::BigPartFirst;
        first_part = big_first ? BIG_PART_SIZE : Memory.LoadedSize - BIG_PART_SIZE;
    }
    MvxDeinterleaveType1(first_part, Memory.Rom);
    MvxDeinterleaveType1(Memory.LoadedSize - first_part, Memory.Rom + first_part);
    set_hirom(!Memory.IsHiRom);

    const Scores scores = score_image(Memory.Rom);
    return scores.favour_hirom() == Memory.IsHiRom && scores.best() >= 0;
}

bool misnames_its_layout()
{
    return !Settings.ForcePal &&
           CartridgeHeader{Memory.Rom + LOROM_HEADER}.title() == "YUYU NO QUIZ DE GO!GO!";
}

// Reads and arranges the image and sets the cartridge up.
bool load_cartridge()
{
    if (!read_image())
        return false;
    const Interleaving interleaving = find_interleaving(choose_layout());
    if (!Settings.InterleaveOff) {
        if (misnames_its_layout()) {
            set_hirom(false);
        } else if (interleaving != Interleaving::None && !convert(interleaving)) {
            MvxMessage("ROM lied about its type! Trying again.");
            Settings.InterleaveOff = true;
            return load_cartridge();
        }
    }
    InitROM(Memory.LargeRomLayout == RomLayout::SmallPartFirst ||
            interleaving == Interleaving::EachPart);
    return true;
}

// Says so when what was loaded is unlikely to play: a file that is no cartridge, or one cut short.
// Either is started all the same, as a header may be wrong and the game still good.
void report_doubtful_image()
{
    if (Settings.BsCartridge)
        return;
    const uint32_t part = Memory.LargeRomLayout == RomLayout::BigPartFirst ? BIG_PART_SIZE : 0;
    const CartridgeHeader header{Memory.Rom + part +
                                 (Memory.IsHiRom ? HIROM_HEADER : LOROM_HEADER)};
    const std::string name = file_archive_standing_for(Memory.RomPath);
    if (!looks_like_a_header(header)) {
        MvxWarning(string_format("%s does not look like a SNES cartridge: it has no cartridge "
                                 "header. It is started all the same.",
                                 name.c_str()));
        return;
    }
    if (!claims_a_cartridge_size(header))
        return;
    // Cartridges of 12, 24 or 48 Mbit claim the next power of two.
    constexpr uint32_t MEGABIT = MEGABYTE / 8;
    const uint32_t claimed = claimed_megabits(header.rom_size()) * MEGABIT;
    if (Memory.LoadedSize < claimed / 2)
        MvxWarning(string_format("%s may be cut short: it holds %u KiB, and its header claims a "
                                 "cartridge of %u KiB.",
                                 name.c_str(), Memory.LoadedSize / 1024, claimed / 1024));
}

} // namespace

bool LoadROM(const std::string &path)
{
    if (CleanUp7110)
        CleanUp7110();
    SNESGameFixes = {};
    std::fill_n(Memory.DummyBank, CHIP_WINDOW_SIZE, 0);
    CPU.InterleaveRetry = false;
    Memory.LoadedSize = 0;
    Memory.RomPath = path;

    const bool loaded = load_cartridge();
    Settings.InterleaveOff = false;
    if (!loaded) {
        Memory.RomPath.clear();
        return false;
    }
    report_doubtful_image();
    MvxReset(); // a cheat may write to any register, so every device must be in order already
    MvxLoadCheatFile(MvxGetFilename("cht"));
    MvxApplyCheats();
    MvxReset(); // it may also have patched the reset vector
    return true;
}

} // namespace snes
