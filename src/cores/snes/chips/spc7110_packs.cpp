#include "cores/snes/chips/spc7110_packs.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "cores/snes/chips/spc7110.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/utils/byte_order.h"

namespace snes {
namespace {

constexpr size_t INDEX_RECORD_SIZE = 12;
constexpr size_t LOG_HEADER_SIZE = 35;
constexpr size_t LOG_RECORD_SIZE = 8;

// The part of a stream that reaches furthest among those that the game has read.
struct Usage {
    uint16_t offset = 0;
    uint16_t length = 0;
};

struct Entry {
    uint32_t location = 0; // in the table's file
    uint32_t length = 0;
    Usage used;
};

// The streams that one directory in the data ROM lists.
struct Table {
    uint32_t address = 0; // 0 for a free slot
    std::array<Entry, 256> entries;
    std::vector<uint8_t> pack_data;
};

struct PackSet {
    std::array<Table, 48> tables;
    std::string log_folder; // beside the game's saves

    // The previous request
    uint32_t last_table = 0;
    uint32_t last_slot = 0;
    uint8_t last_entry = 0;
    int16_t last_offset = 0;
};

std::unique_ptr<PackSet> decompack;

Table *find_table(uint32_t address)
{
    const auto found = std::ranges::find(decompack->tables, address, &Table::address);
    return found != decompack->tables.end() ? &*found : nullptr;
}

// Empty when the file cannot be read.
std::vector<uint8_t> contents_of(const std::string &path)
{
    std::vector<uint8_t> contents;
    return zelto_try_read_file(path, contents) ? std::move(contents) : std::vector<uint8_t>();
}

// Stops at the first table for which there is no slot.
void Load7110Index(const std::string &path)
{
    const std::vector<uint8_t> index = contents_of(path);
    for (size_t at = 0; at + INDEX_RECORD_SIZE <= index.size(); at += INDEX_RECORD_SIZE) {
        const uint8_t *record = &index[at];
        const uint32_t address = load_le24(record + 1);
        Table *table = find_table(address);
        if (!table && !(table = find_table(0)))
            return;
        table->address = address;
        table->entries[record[0]] = {load_le32(record + 4), load_le32(record + 8), {}};
    }
}

// An empty file says it. One of that name that is there already, whoever made it, is left as it is.
void mark_missing_table()
{
    std::ignore = file_create(fill_pathname_join(decompack->log_folder, "sp7err.out"), {},
                              file_durability::cached);
}

// ---- The usage log, which tells the maker of a pack what it must hold

constexpr size_t MAX_LOG_SIZE =
    LOG_HEADER_SIZE + (std::tuple_size_v<decltype(PackSet::tables)> * 256 + 1) * LOG_RECORD_SIZE;

// Whether the bytes are a log as make_usage_log() writes them: a file of the log's name that is
// not is another program's or the player's, and stays as it is.
bool is_usage_log(std::span<const uint8_t> log)
{
    if (log.size() < LOG_HEADER_SIZE + LOG_RECORD_SIZE || log.size() > MAX_LOG_SIZE ||
        (log.size() - LOG_HEADER_SIZE) % LOG_RECORD_SIZE != 0)
        return false;
    const auto zeros = [](std::span<const uint8_t> bytes) {
        return std::ranges::all_of(bytes, [](uint8_t byte) { return byte == 0; });
    };
    const size_t records = (log.size() - LOG_HEADER_SIZE) / LOG_RECORD_SIZE - 1;
    return load_le32(log.data()) == records && zeros(log.subspan(4, LOG_HEADER_SIZE - 4)) &&
           zeros(log.last(LOG_RECORD_SIZE));
}

void note_usage(Entry &entry, int offset, uint16_t length)
{
    if (entry.used.offset + entry.used.length < offset + length)
        entry.used = {static_cast<uint16_t>(offset), length};
}

void merge_usage_log(const std::vector<uint8_t> &log)
{
    for (size_t at = LOG_HEADER_SIZE; at + LOG_RECORD_SIZE <= log.size(); at += LOG_RECORD_SIZE) {
        const uint8_t *record = &log[at];
        const uint32_t address = load_le24(record);
        if (Table *table = address != 0 ? find_table(address) : nullptr)
            note_usage(table->entries[record[3]], load_le16(record + 6), load_le16(record + 4));
    }
}

std::vector<uint8_t> make_usage_log()
{
    std::vector<uint8_t> log(LOG_HEADER_SIZE);
    const auto add_record = [&log] { return &*log.insert(log.end(), LOG_RECORD_SIZE, 0); };
    for (const Table &table : decompack->tables) {
        for (uint32_t number = 0; number < table.entries.size(); ++number) {
            const Usage used = table.entries[number].used;
            if (used.length == 0)
                continue;
            uint8_t *record = add_record();
            store_le32(record, number << 24 | table.address);
            store_le16(record + 4, used.length);
            store_le16(record + 6, used.offset);
        }
    }
    store_le32(log.data(), (log.size() - LOG_HEADER_SIZE) / LOG_RECORD_SIZE);
    add_record(); // an empty one ends the list
    return log;
}

void update_usage_log()
{
    const std::string path = fill_pathname_join(decompack->log_folder, pack_usage_log_name());
    MovePackData(); // which notes the last request's share
    std::vector<uint8_t> earlier;
    switch (zelto_read_saved_data(path, earlier, MAX_LOG_SIZE + 1)) {
    case saved_data::read:
        if (!is_usage_log(earlier))
            return;
        merge_usage_log(earlier);
        break;
    case saved_data::absent:
        break;
    case saved_data::unreadable:
        return;
    }
    std::ignore = file_replace(path, make_usage_log(), file_durability::cached); // no loss
}

void Del7110Gfx()
{
    if (Settings.Spc7110)
        update_usage_log();
    decompack.reset();
    Settings.Spc7110 = Settings.Spc7110Rtc = false;
    CleanUp7110 = nullptr;
}

} // namespace

void SPC7110Load(const std::string &directory)
{
    const bool found = path_is_directory(directory);
    if (!found)
        MvxMessage("Graphics Pack not found!");
    const std::string folder = found ? directory : "";

    decompack = std::make_unique<PackSet>();
    decompack->log_folder = saves_directory();
    CleanUp7110 = Del7110Gfx;
    Load7110Index(fill_pathname_join(folder, "index.bin"));
    for (Table &table : decompack->tables) {
        if (table.address != 0)
            table.pack_data =
                contents_of(fill_pathname_join(folder, string_format("%06X.bin", table.address)));
    }
}

void MovePackData()
{
    note_usage(decompack->tables[decompack->last_slot].entries[decompack->last_entry],
               decompack->last_offset, s7r.output_position);
    decompack->last_entry = spc7110_register(SPC7110_ENTRY);
    decompack->last_offset = spc7110_start_offset();

    const uint32_t address = load_le24(&spc7110_register(SPC7110_TABLE));
    if (address != decompack->last_table) {
        const Table *table = find_table(address);
        if (!table)
            return mark_missing_table();
        decompack->last_slot = table - decompack->tables.data();
        decompack->last_table = address;
    }

    const Table &table = decompack->tables[decompack->last_slot];
    const Entry &entry = table.entries[decompack->last_entry];
    if (entry.location >= table.pack_data.size())
        return;
    const size_t length = std::min<size_t>(
        {entry.length, table.pack_data.size() - entry.location, s7r.output_buffer.size()});
    std::copy_n(&table.pack_data[entry.location], length, s7r.output_buffer.begin());
}

} // namespace snes
