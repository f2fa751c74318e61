/*
 * Turns single values into bytes, and bytes back into callbacks, with one table of number forms
 * steering both directions. Writing picks the shortest form that holds the number and sends the
 * type byte and the big-endian number together, then the payload if there is one. Reading takes a
 * type byte, finds its family, widens the number to 64 bits and passes it on. Containers recurse
 * through read_value, so callbacks come in file order, a container's start before its contents.
 * Only the file position carries over between calls, and after a failure it may lie inside a
 * value.
 */
#include "ruzidaze-db/vmsgpack.h"

#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <array>
#include <cerrno>
#include <climits>
#include <utility>

namespace {

// The forms of one kind have consecutive type bytes, and each doubles the size of the number.
enum type_byte : uint8_t {
    MPF_FIXMAP = 0x80, // below lie the numbers 0 to 127
    MPF_FIXARRAY = 0x90,
    MPF_FIXSTR = 0xA0,
    MPF_NIL = 0xC0,
    MPF_FALSE = 0xC2,
    MPF_TRUE,
    MPF_BIN8,
    MPF_BIN16,
    MPF_BIN32,
    MPF_UINT8 = 0xCC,
    MPF_UINT16,
    MPF_UINT32,
    MPF_UINT64,
    MPF_INT8,
    MPF_INT16,
    MPF_INT32,
    MPF_INT64,
    MPF_STR8 = 0xD9,
    MPF_STR16,
    MPF_STR32,
    MPF_ARRAY16,
    MPF_ARRAY32,
    MPF_MAP16,
    MPF_MAP32,
    MPF_NEGATIVE_FIXINT, // from here lie the numbers -32 to -1
};

enum class value_kind {
    signed_integer,
    unsigned_integer,
    string,
    binary,
    array,
    map,
};

// The ways to write the number, length or count of one kind.
struct form_family {
    value_kind kind;
    uint8_t first; // the type byte of the form with the shortest number
    uint8_t last;
    unsigned first_size;
    uint8_t fix = 0; // a number below fix_count can be added to this type byte instead
    // Stays 0 for a kind without such a form; the range tests in write_head and read_value then
    // never succeed.
    unsigned fix_count = 0;
};

constexpr form_family INT_FORMS = {value_kind::signed_integer, MPF_INT8, MPF_INT64, 1};
constexpr form_family UINT_FORMS = {value_kind::unsigned_integer, MPF_UINT8, MPF_UINT64, 1};
constexpr form_family STRING_FORMS = {value_kind::string, MPF_STR8, MPF_STR32, 1, MPF_FIXSTR, 32};
constexpr form_family BINARY_FORMS = {value_kind::binary, MPF_BIN8, MPF_BIN32, 1};
constexpr form_family ARRAY_FORMS = {value_kind::array, MPF_ARRAY16, MPF_ARRAY32, 2,
                                     MPF_FIXARRAY,      16};
constexpr form_family MAP_FORMS = {value_kind::map, MPF_MAP16, MPF_MAP32, 2, MPF_FIXMAP, 16};

// The ranges of type bytes do not overlap, so the order does not affect which family read_value
// finds.
constexpr std::array FAMILIES = {STRING_FORMS, BINARY_FORMS, UINT_FORMS,
                                 MAP_FORMS,    ARRAY_FORMS,  INT_FORMS};

// The writer leaves the one-byte form of -32 unused.
constexpr int64_t LOWEST_WRITTEN_FIXINT = -31;

// A length up to this is harmless to try, which saves asking for the size of the file.
constexpr uint64_t SMALL_LENGTH = 4096;

unsigned number_size(const form_family &family, uint8_t type)
{
    // Holds only for a type from first to last: MPF_ARRAY32 is one past MPF_ARRAY16, so 2 << 1
    // gives 4 bytes.
    return family.first_size << (type - family.first);
}

// The number that its low `size` bytes stand for.
uint64_t extend(const form_family &family, uint64_t number, unsigned size)
{
    // Shifting up and back down refills the unused upper bytes with the sign or with zeros: 0xC8
    // of size 1 becomes -56 in the signed family and 200 in the others. The size must be 1 to 8,
    // since 0 would shift by the full 64 bits, which is undefined.
    const unsigned unused_bits = 64 - 8 * size;
    number <<= unused_bits;
    if (family.kind == value_kind::signed_integer)
        return static_cast<int64_t>(number) >> unused_bits;
    return number >> unused_bits;
}

// ---- Writing

int write_bytes(VFILE &file, const void *data, size_t size)
{
    // Cleared so that a short write which sets no errno gives -EIO and not some older error.
    errno = 0;
    return zelto_fwrite(file, data, size) == ssize_t(size) ? int(size) : vmsgpack_io_error();
}

int write_type(VFILE &file, uint8_t type)
{
    return write_bytes(file, &type, sizeof type);
}

// Writes the shortest form that holds the number.
int write_head(VFILE &file, const form_family &family, uint64_t number)
{
    if (number < family.fix_count)
        return write_type(file, family.fix + number);

    // A form fits when extending the number's low bytes gives the number back. Signed 200 fails at
    // one byte and goes out as D1 00 C8; unsigned 200 fits and goes out as CC C8. The last form
    // needs no test: for integers it has 64 bits, and lengths and counts fit into 32.
    uint8_t type = family.first;
    while (type < family.last && extend(family, number, number_size(family, type)) != number)
        type++;

    const unsigned size = number_size(family, type);
    std::array<uint8_t, 1 + sizeof number> head = {type};
    // The big-endian store puts the top bytes first, so the bytes in use are moved there: a count
    // of 16 in two bytes is stored as 00 10 and six zeros that are not written.
    store_be64(&head[1], number << (64 - 8 * size));
    return write_bytes(file, head.data(), 1 + size);
}

int write_sized(VFILE &file, const form_family &family, std::string_view bytes)
{
    // Keeps the sum of head and payload within an int.
    if (bytes.size() > INT_MAX / 2)
        return -ENOMEM;
    const int head = write_head(file, family, bytes.size());
    if (head < 0)
        return head;
    const int payload = write_bytes(file, bytes.data(), bytes.size());
    return payload < 0 ? payload : head + payload;
}

// ---- Reading

struct value_reader {
    VFILE &file;
    const vmsgpack_read_callbacks &callbacks;
    void *context;
};

int read_value(const value_reader &reader, unsigned depth);

// Moves the value out even of a named variable, so a caller must not use it afterwards. Without a
// callback the value is dropped, and the 0 lets the read go on.
int report(const value_reader &reader, auto callback, auto &&...value)
{
    return callback ? callback(std::move(value)..., reader.context) : 0;
}

int read_bytes(VFILE &file, void *data, size_t size)
{
    const ssize_t count = zelto_fread(file, data, size);
    if (count < 0)
        return vmsgpack_io_error();
    return size_t(count) == size ? 0 : -EINVAL;
}

// Refuses a length before memory is reserved for it, as five bytes are enough to announce 4 GiB in
// a tiny file.
bool is_plausible_length(VFILE &file, uint64_t length)
{
    // Compared by value, so a negative remainder refuses the length instead of turning into a huge
    // unsigned number.
    return length <= SMALL_LENGTH ||
           std::cmp_less_equal(length, zelto_fsize(file) - zelto_ftell(file));
}

int read_payload(const value_reader &reader, auto callback, uint64_t length)
{
    std::string bytes;
    if (!is_plausible_length(reader.file, length))
        return -EINVAL;
    if (!try_resize(bytes, length))
        return -ENOMEM;
    const int result = read_bytes(reader.file, bytes.data(), bytes.size());
    return result < 0 ? result : report(reader, callback, bytes);
}

int read_container(const value_reader &reader, value_kind kind, uint32_t count, unsigned depth)
{
    const bool is_map = kind == value_kind::map;
    // Twice a 32-bit pair count can overflow 32 bits.
    const uint64_t value_count = uint64_t(count) * (is_map ? 2 : 1);
    // A value takes at least one byte, so their number can be checked against the bytes left. The
    // outermost value has depth 0, so 128 containers may nest, and one more inside them fails.
    if (depth == VMSGPACK_MAX_DEPTH || !is_plausible_length(reader.file, value_count))
        return -EINVAL;

    const auto start = is_map ? reader.callbacks.read_map_start : reader.callbacks.read_array_start;
    int result = report(reader, start, count);
    for (uint64_t i = 0; i < value_count && result >= 0; i++)
        result = read_value(reader, depth + 1);
    // Drops a positive result of the last callback.
    return std::min(result, 0);
}

int read_after_head(const value_reader &reader, value_kind kind, uint64_t number, unsigned depth)
{
    switch (kind) {
    case value_kind::signed_integer:
        return report(reader, reader.callbacks.read_int, static_cast<int64_t>(number));
    case value_kind::unsigned_integer:
        return report(reader, reader.callbacks.read_uint, number);
    case value_kind::string:
        return read_payload(reader, reader.callbacks.read_string, number);
    case value_kind::binary:
        return read_payload(reader, reader.callbacks.read_bin, number);
    default:
        // Narrowing the number to 32 bits loses nothing, since the widest map and array forms have
        // a 4-byte count.
        return read_container(reader, kind, number, depth);
    }
}

int read_long_form(const value_reader &reader, const form_family &family, uint8_t type,
                   unsigned depth)
{
    const unsigned size = number_size(family, type);
    std::array<uint8_t, sizeof(uint64_t)> number = {};
    // Fills the low end of a zeroed 64-bit number: FF 38 after MPF_INT16 loads as 0xFF38, which
    // extend turns into -200.
    if (const int result = read_bytes(reader.file, &number[number.size() - size], size); result < 0)
        return result;
    return read_after_head(reader, family.kind, extend(family, load_be64(number.data()), size),
                           depth);
}

int read_value(const value_reader &reader, unsigned depth)
{
    uint8_t type = 0;
    if (const int result = read_bytes(reader.file, &type, sizeof type); result < 0)
        return result;

    // The byte is itself the number in two's complement: 0x7F gives 127 and 0xE0 gives -32.
    if (type < MPF_FIXMAP || type >= MPF_NEGATIVE_FIXINT)
        return report(reader, reader.callbacks.read_int, static_cast<int8_t>(type));
    if (type == MPF_NIL)
        return report(reader, reader.callbacks.read_nil);
    if (type == MPF_FALSE || type == MPF_TRUE)
        return report(reader, reader.callbacks.read_bool, type == MPF_TRUE);

    for (const form_family &family : FAMILIES) {
        if (type >= family.fix && type < family.fix + family.fix_count)
            return read_after_head(reader, family.kind, type - family.fix, depth);
        if (type >= family.first && type <= family.last)
            return read_long_form(reader, family, type, depth);
    }
    return -EINVAL;
}

} // namespace

int vmsgpack_io_error()
{
    // Negative even when errno was not set, so that a caller's test for a result below 0 notices
    // the failure.
    return errno > 0 ? -errno : -EIO;
}

int vmsgpack_write_nil(VFILE &file)
{
    return write_type(file, MPF_NIL);
}

int vmsgpack_write_bool(VFILE &file, bool value)
{
    return write_type(file, value ? MPF_TRUE : MPF_FALSE);
}

int vmsgpack_write_int(VFILE &file, int64_t value)
{
    // -32 thus goes out as D0 E0, though the reader takes a lone E0 as well.
    if (value >= LOWEST_WRITTEN_FIXINT && value <= INT8_MAX)
        return write_type(file, static_cast<uint8_t>(value));
    return write_head(file, INT_FORMS, value);
}

int vmsgpack_write_uint(VFILE &file, uint64_t value)
{
    return write_head(file, UINT_FORMS, value);
}

int vmsgpack_write_string(VFILE &file, std::string_view text)
{
    return write_sized(file, STRING_FORMS, text);
}

int vmsgpack_write_bin(VFILE &file, std::string_view bytes)
{
    return std::min(write_sized(file, BINARY_FORMS, bytes), 0);
}

int vmsgpack_write_array_header(VFILE &file, uint32_t count)
{
    return write_head(file, ARRAY_FORMS, count);
}

int vmsgpack_write_map_header(VFILE &file, uint32_t pair_count)
{
    return write_head(file, MAP_FORMS, pair_count);
}

int vmsgpack_read(VFILE &file, const vmsgpack_read_callbacks &callbacks, void *context)
{
    return read_value({file, callbacks, context}, 0);
}
