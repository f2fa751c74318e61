#include "ruzidaze-db/rurorureza_index.h"

#include "ruzidaze-common/utils/byte_order.h"
#include "ruzidaze-db/bintree.h"
#include "ruzidaze-db/vmsgpack.h"

#include <array>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr size_t MAX_NAME_LENGTH = 49;
constexpr size_t MAX_KEY_SIZE = 255;
constexpr size_t OFFSET_SIZE = sizeof(uint64_t);

struct rurorureza_index_t {
    std::string name;
    uint64_t key_size = 0;
    uint64_t next = 0;
};

// ---- Building

struct index_entry {
    std::string key;
    uint64_t offset;
};

using index_tree = bintree_t<index_entry>;

int compare_keys(const index_entry &a, const index_entry &b)
{
    return a.key.compare(b.key);
}

// The first key sets the size for all. An index of no records has keys of one byte.
size_t key_size_of(const index_tree &tree)
{
    return tree.nodes.empty() ? 1 : tree.nodes.front().value.key.size();
}

// Null when the field can serve as a key.
const char *find_key_problem(const index_tree &tree, const vmsgpack_dom_value &record,
                             const vmsgpack_dom_value *field)
{
    if (record.type != RDT_MAP)
        return "Only map keys are supported";
    if (!field)
        return "field not found in item";
    if (field->type != RDT_BINARY)
        return "field is not binary";
    const size_t size = field->bytes.size();
    if (size == 0)
        return "field is empty";
    if (size > MAX_KEY_SIZE || (!tree.nodes.empty() && size != key_size_of(tree)))
        return "field is not of correct size";
    return nullptr;
}

int add_key(index_tree &tree, const vmsgpack_dom_value &record, std::string_view field_name,
            uint64_t offset)
{
    const vmsgpack_dom_value *field = vmsgpack_dom_value_map_value(record, field_name);
    if (const char *problem = find_key_problem(tree, record, field)) {
        std::puts(problem);
        return -EINVAL;
    }

    const int result = bintree_insert(tree, {field->bytes, offset});
    if (result < 0) {
        std::fputs("Value is not unique: ", stdout);
        vmsgpack_dom_value_print(*field);
        std::putchar('\n');
    }
    return result;
}

int collect_keys(const rurorureza_t &db, std::string_view field_name, index_tree &tree)
{
    rurorureza_cursor_t cursor;
    int result = rurorureza_cursor_open(db, cursor, nullptr);
    while (result == 0) {
        const uint64_t offset = rurorureza_cursor_offset(cursor);
        vmsgpack_dom_value record;
        result = rurorureza_cursor_read_item(cursor, record);
        if (result == 0)
            result = add_key(tree, record, field_name, offset);
    }
    return cursor.eof ? 0 : result;
}

int write_index(VFILE &file, std::string_view name, const index_tree &tree)
{
    std::string block;
    bintree_iterate(tree, [&](const index_entry &entry) {
        std::array<char, OFFSET_SIZE> offset;
        store_le64(offset.data(), entry.offset);
        block.append(entry.key).append(offset.data(), offset.size());
        return 0;
    });

    const vmsgpack_dom_value header = {
        .type = RDT_MAP,
        .map = {{vmsgpack_dom_string("name"), vmsgpack_dom_string(std::string(name))},
                {vmsgpack_dom_string("key_size"), vmsgpack_dom_uint(key_size_of(tree))},
                {vmsgpack_dom_string("next"), vmsgpack_dom_uint(block.size())}},
    };
    if (const int result = vmsgpack_dom_write(file, header); result < 0)
        return result;
    errno = 0;
    const bool whole = zelto_fwrite(file, block.data(), block.size()) == ssize_t(block.size());
    return whole ? 0 : vmsgpack_io_error();
}

// ---- Looking up

// Leaves the file at the start of the index's block.
int find_index(rurorureza_t &db, std::string_view name, rurorureza_index_t &index)
{
    VFILE &file = *db.fd;
    const int64_t file_size = zelto_fsize(file);
    for (int64_t offset = db.first_index_offset; offset < file_size; offset += index.next) {
        zelto_fseek(file, offset, SEEK_SET);
        const int result = vmsgpack_dom_read_into(
            file, {{"name", &index.name}, {"key_size", &index.key_size}, {"next", &index.next}});
        if (result < 0)
            return result;

        offset = zelto_ftell(file);
        if (std::cmp_greater(index.next, file_size - offset))
            return -EINVAL;
        if (index.name == name)
            return 0;
    }
    return RURORUREZA_END;
}

bool is_consistent(const rurorureza_index_t &index, uint64_t count)
{
    const uint64_t entry_size = index.key_size + OFFSET_SIZE;
    return index.key_size >= 1 && index.key_size <= MAX_KEY_SIZE && index.next % entry_size == 0 &&
           index.next / entry_size == count;
}

// A binary search in the file itself, which reads only the entries that it compares.
int search_block(VFILE &file, uint64_t count, std::string_view key, uint64_t &record_offset)
{
    const int64_t block = zelto_ftell(file);
    std::string entry(key.size() + OFFSET_SIZE, '\0');
    for (uint64_t low = 0, high = count; low < high;) {
        const uint64_t middle = low + (high - low) / 2;
        errno = 0;
        if (zelto_fseek(file, block + middle * entry.size(), SEEK_SET) < 0 ||
            zelto_fread(file, entry.data(), entry.size()) != ssize_t(entry.size()))
            return vmsgpack_io_error();

        const int order = entry.compare(0, key.size(), key);
        if (order == 0) {
            record_offset = load_le64(&entry[key.size()]);
            return 0;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return RURORUREZA_END;
}

} // namespace

int rurorureza_create_index(rurorureza_t &db, std::string_view name, std::string_view field_name)
{
    index_tree tree = {.cmp = compare_keys};
    if (const int result = collect_keys(db, field_name, tree); result < 0)
        return result;

    // The database's own handle is read-only, and a stream opened for writing would truncate.
    auto file = zelto_fopen(db.path, VFILE_MODE_READ_WRITE | VFILE_HINT_UNBUFFERED);
    const int64_t old_size = file ? zelto_fseek(*file, 0, SEEK_END) : -1;
    if (old_size < 0)
        return vmsgpack_io_error();

    if (const int result = write_index(*file, name.substr(0, MAX_NAME_LENGTH), tree); result < 0) {
        // Half an index would hide every later one.
        return ftruncate(zelto_get_fd(*file), old_size) == 0 ? result : vmsgpack_io_error();
    }
    return zelto_fclose(std::move(file)) == 0 ? 0 : vmsgpack_io_error();
}

int rurorureza_find_entry(rurorureza_t &db, std::string_view index_name, std::string_view key,
                          vmsgpack_dom_value &record)
{
    rurorureza_index_t index;
    if (const int result = find_index(db, index_name.substr(0, MAX_NAME_LENGTH), index); result < 0)
        return result;
    if (!is_consistent(index, db.count))
        return -EINVAL;
    if (key.size() != index.key_size)
        return RURORUREZA_END;

    uint64_t offset = 0;
    const int result = search_block(*db.fd, db.count, key, offset);
    return result < 0 ? result : rurorureza_read_entry(db, offset, record);
}
