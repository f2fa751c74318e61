#include "ruzidaze-db/rurorureza.h"

#include "ruzidaze-common/utils/byte_order.h"
#include "ruzidaze-db/vmsgpack.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

constexpr std::array<char, 8> MAGIC_NUMBER = {"KESTADB"};

struct rurorureza_header_t {
    std::array<char, 8> magic_number = MAGIC_NUMBER;
    std::array<uint8_t, 8> metadata_offset = {};
};

constexpr ssize_t HEADER_SIZE = sizeof(rurorureza_header_t);

int seek_to(VFILE &file, int64_t offset)
{
    return zelto_fseek(file, offset, SEEK_SET) < 0 ? vmsgpack_io_error() : 0;
}

bool is_valid_record(const vmsgpack_dom_value &record)
{
    return record.type == RDT_MAP &&
           std::all_of(record.map.begin(), record.map.end(), [](const vmsgpack_dom_pair &pair) {
               const auto &[key, value] = pair;
               return key.type == RDT_STRING && !key.bytes.empty() && key.bytes.front() != '$' &&
                      (value.type != RDT_MAP || is_valid_record(value));
           });
}

// With the nil that ends them.
int write_records(VFILE &file, const rurorureza_value_provider &provider, uint64_t &count)
{
    for (;; count++) {
        vmsgpack_dom_value record;
        if (const int provided = provider(record))
            return provided < 0 ? provided : vmsgpack_write_nil(file);
        if (!is_valid_record(record))
            return -EINVAL;
        if (const int written = vmsgpack_dom_write(file, record); written < 0)
            return written;
    }
}

int write_metadata(VFILE &file, uint64_t count)
{
    return vmsgpack_dom_write(
        file, {.type = RDT_MAP, .map = {{vmsgpack_dom_string("count"), vmsgpack_dom_uint(count)}}});
}

// Seeking flushes a stream, so the last step shows whether everything was written.
int write_header(VFILE &file, int64_t root, int64_t metadata_offset)
{
    rurorureza_header_t header;
    store_be64(header.metadata_offset.data(), metadata_offset);
    if (seek_to(file, root) < 0 || zelto_fwrite(file, &header, HEADER_SIZE) != HEADER_SIZE)
        return vmsgpack_io_error();
    return seek_to(file, root + HEADER_SIZE);
}

} // namespace

int rurorureza_open(std::string_view path, rurorureza_t &db)
{
    db = {};
    auto file = zelto_fopen(path, VFILE_MODE_READ);
    rurorureza_header_t header;
    const ssize_t size = file ? zelto_fread(*file, &header, HEADER_SIZE) : -1;
    if (size < 0)
        return vmsgpack_io_error();

    const auto metadata_offset = static_cast<uint32_t>(load_be64(header.metadata_offset.data()));
    uint64_t count = 0;
    if (size != HEADER_SIZE || header.magic_number != MAGIC_NUMBER ||
        seek_to(*file, metadata_offset) < 0 ||
        vmsgpack_dom_read_into(*file, {{"count", &count}}) < 0)
        return -EINVAL;

    db.path = path;
    db.count = count;
    db.first_index_offset = zelto_ftell(*file);
    db.fd = std::move(file);
    return 0;
}

int rurorureza_read_entry(rurorureza_t &db, uint64_t offset, vmsgpack_dom_value &record)
{
    const int result = seek_to(*db.fd, static_cast<int64_t>(offset));
    return result < 0 ? result : vmsgpack_dom_read(*db.fd, record);
}

int rurorureza_cursor_open(const rurorureza_t &db, rurorureza_cursor_t &cursor,
                           std::shared_ptr<const rurorureza_query_t> query)
{
    cursor.query = std::move(query);
    cursor.fd = zelto_fopen(db.path, VFILE_MODE_READ);
    return cursor.fd ? rurorureza_cursor_reset(cursor) : vmsgpack_io_error();
}

int rurorureza_cursor_read_item(rurorureza_cursor_t &cursor, vmsgpack_dom_value &record)
{
    while (!cursor.eof) {
        if (const int result = vmsgpack_dom_read(*cursor.fd, record); result < 0)
            return result;
        if (record.type == RDT_NULL)
            cursor.eof = true;
        else if (!cursor.query || rurorureza_query_filter(*cursor.query, record))
            return 0;
    }
    return RURORUREZA_END;
}

uint64_t rurorureza_cursor_offset(rurorureza_cursor_t &cursor)
{
    return zelto_ftell(*cursor.fd);
}

int rurorureza_cursor_reset(rurorureza_cursor_t &cursor)
{
    cursor.eof = false;
    return seek_to(*cursor.fd, HEADER_SIZE);
}

// The header comes last, so a file that was left unfinished is not taken for a database.
int rurorureza_create(VFILE &file, const rurorureza_value_provider &provider)
{
    const int64_t root = zelto_ftell(file);
    uint64_t count = 0;
    if (const int result = seek_to(file, root + HEADER_SIZE); result < 0)
        return result;
    if (const int result = write_records(file, provider, count); result < 0)
        return result;

    const int64_t metadata_offset = zelto_ftell(file);
    if (const int result = write_metadata(file, count); result < 0)
        return result;
    const int result = write_header(file, root, metadata_offset);
    return result < 0 ? result : 1;
}
