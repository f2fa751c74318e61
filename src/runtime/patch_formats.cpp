#include "runtime/patch.h"

#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <map>

namespace {

using bytes = std::span<const uint8_t>;

// Reads a patch from front to back. Reading too far gives zeros or nothing and sets `failed`.
struct patch_reader {
    bytes rest;
    bool failed = false;

    bytes take(uint64_t count)
    {
        failed |= count > rest.size();
        const bytes taken = rest.first(failed ? 0 : static_cast<size_t>(count));
        rest = rest.subspan(taken.size());
        return taken;
    }

    uint32_t big_endian(size_t width)
    {
        uint32_t value = 0;
        for (const uint8_t digit : take(width))
            value = value << 8 | digit;
        return value;
    }

    uint8_t byte() { return static_cast<uint8_t>(big_endian(1)); }

    // A number of BPS and UPS: seven bits a byte, lowest first, the last byte marked by its top
    // bit. Each further byte also adds one to its digit, so no number has two spellings.
    uint64_t number()
    {
        constexpr uint8_t LAST = 0x80;
        constexpr unsigned MAX_SHIFT = 49; // far beyond any size, and safe from overflow
        uint64_t value = 0;
        for (unsigned shift = 0; shift <= MAX_SHIFT && !failed; shift += 7) {
            const uint8_t digit = byte();
            value += uint64_t{(digit & ~LAST) + (shift ? 1u : 0u)} << shift;
            if (digit & LAST)
                return value;
        }
        failed = true;
        return 0;
    }
};

bool has_magic(bytes patch, std::string_view magic)
{
    return bytes_as_string(patch).starts_with(magic);
}

bool fits(uint64_t offset, uint64_t length, size_t size)
{
    return offset <= size && length <= size - offset;
}

// ---- What BPS and UPS share: four bytes of magic in front, and three checksums at the end.

constexpr size_t MAGIC_SIZE = 4;
constexpr size_t FOOTER_SIZE = 12;

struct patch_footer {
    uint32_t source_crc;
    uint32_t target_crc;
    bool patch_intact;
};

patch_footer read_footer(bytes patch)
{
    const bytes footer = patch.last(FOOTER_SIZE);
    const bytes covered = patch.first(patch.size() - sizeof(uint32_t));
    return {load_le32(&footer[0]), load_le32(&footer[4]),
            load_le32(&footer[8]) == crc32_calculate(0, covered)};
}

patch_reader body_of(bytes patch)
{
    return {patch.subspan(MAGIC_SIZE, patch.size() - MAGIC_SIZE - FOOTER_SIZE)};
}

// ---- IPS

constexpr std::string_view IPS_MAGIC = "PATCH";
constexpr uint32_t IPS_EOF = 0x454F46; // "EOF", in the place of an offset
constexpr size_t IPS_OFFSET_SIZE = 3;

struct ips_record {
    size_t offset;
    size_t size;
    bytes literal; // empty for a run of one value
    uint8_t value;
};

// Reads the record that follows its offset, and extends `length` over it.
patch_error ips_read_record(patch_reader &reader, size_t offset, size_t target_size,
                            ips_record &record, size_t &length)
{
    const size_t literal_size = reader.big_endian(2);
    const size_t size = literal_size ? literal_size : reader.big_endian(2);
    const bytes data = reader.take(literal_size ? size : 1);
    if (reader.failed || size == 0)
        return PATCH_PATCH_INVALID;
    if (!fits(offset, size, target_size))
        return PATCH_TARGET_TOO_SMALL;

    record = {offset, size, literal_size ? data : bytes(), data[0]};
    length = std::max(length, offset + size);
    return PATCH_SUCCESS;
}

// Where records overlap, the later wins. They are written from the last back, and each byte only
// by the first to reach it, so that a patch that writes the same bytes over and over costs no more
// than the output: a million runs over one place took 51 s when each was written out.
void ips_write_records(std::span<const ips_record> records, std::span<uint8_t> target)
{
    std::map<size_t, size_t> written; // the start and end of each stretch written, apart
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const auto write = [&](size_t from, size_t to) {
            if (from >= to)
                return;
            if (record->literal.empty())
                std::fill(&target[from], &target[to], record->value);
            else
                std::ranges::copy(record->literal.subspan(from - record->offset, to - from),
                                  &target[from]);
        };
        size_t start = record->offset;
        size_t end = record->offset + record->size;
        auto stretch = written.upper_bound(start);
        if (stretch != written.begin() && std::prev(stretch)->second >= start)
            --stretch;
        size_t at = start;
        while (stretch != written.end() && stretch->first <= end) {
            write(at, std::min(stretch->first, end));
            at = std::max(at, stretch->second);
            start = std::min(start, stretch->first);
            end = std::max(end, stretch->second);
            stretch = written.erase(stretch);
        }
        write(at, record->offset + record->size);
        written.emplace(start, end);
    }
}

// ---- BPS

enum bps_action {
    BPS_SOURCE_READ, // from the source, at the place being written
    BPS_TARGET_READ, // from the patch
    BPS_SOURCE_COPY, // from the source, at its cursor
    BPS_TARGET_COPY, // from the output so far, at its cursor
};

struct bps_data {
    patch_reader reader;
    bytes source;
    std::span<uint8_t> target;
    size_t written = 0;
    uint64_t source_cursor = 0;
    uint64_t target_cursor = 0;
};

// Returns where a copy starts, and leaves the cursor at its end. A move to before the start wraps
// to a number that fits nowhere.
uint64_t bps_move(patch_reader &reader, uint64_t &cursor, size_t length)
{
    const uint64_t move = reader.number();
    const uint64_t start = move & 1 ? cursor - move / 2 : cursor + move / 2;
    cursor = start + length;
    return start;
}

bool bps_copy(bytes from, uint64_t start, std::span<uint8_t> to)
{
    if (!fits(start, to.size(), from.size()))
        return false;
    std::ranges::copy(from.subspan(static_cast<size_t>(start), to.size()), to.begin());
    return true;
}

bool bps_fill(bps_data &bps, bps_action action, std::span<uint8_t> output)
{
    switch (action) {
    case BPS_SOURCE_READ:
        return bps_copy(bps.source, bps.written, output);
    case BPS_TARGET_READ:
        return bps_copy(bps.reader.take(output.size()), 0, output);
    case BPS_SOURCE_COPY:
        return bps_copy(bps.source, bps_move(bps.reader, bps.source_cursor, output.size()), output);
    case BPS_TARGET_COPY:
        break;
    }

    const uint64_t start = bps_move(bps.reader, bps.target_cursor, output.size());
    if (start >= bps.written)
        return false;
    // Byte by byte: a copy may run into its own output, which repeats it.
    const uint8_t *from = &bps.target[static_cast<size_t>(start)];
    for (uint8_t &value : output)
        value = *from++;
    return true;
}

// True when the actions produce exactly the target's size.
bool bps_run_actions(bps_data &bps)
{
    while (!bps.reader.rest.empty()) {
        const uint64_t code = bps.reader.number();
        const uint64_t length = (code >> 2) + 1;
        if (!fits(bps.written, length, bps.target.size()))
            return false;
        const auto output = bps.target.subspan(bps.written, static_cast<size_t>(length));
        if (!bps_fill(bps, static_cast<bps_action>(code & 3), output) || bps.reader.failed)
            return false;
        bps.written += output.size();
    }
    return bps.written == bps.target.size();
}

// ---- UPS

// A hunk is a count of bytes to pass over, then differences up to and including a zero. Those
// beyond the target serve the patch's other direction.
void ups_run_hunks(patch_reader &reader, std::span<uint8_t> target)
{
    uint64_t at = 0;
    while (!reader.rest.empty() && !reader.failed) {
        at = std::min<uint64_t>(at + reader.number(), target.size());
        uint8_t difference;
        do {
            difference = reader.byte();
            if (at < target.size())
                target[static_cast<size_t>(at++)] ^= difference;
        } while (difference);
    }
}

struct ups_side {
    uint64_t size;
    uint32_t crc;

    bool operator==(const ups_side &) const = default;
};

ups_side ups_describe(bytes file)
{
    return {file.size(), crc32_calculate(0, file)};
}

} // namespace

patch_error ips_apply_patch(bytes patch, bytes source, std::vector<uint8_t> &target)
{
    if (!has_magic(patch, IPS_MAGIC))
        return PATCH_PATCH_INVALID;
    if (source.size() > target.size())
        return PATCH_TARGET_TOO_SMALL;
    std::ranges::copy(source, target.begin());

    patch_reader reader = {patch.subspan(IPS_MAGIC.size())};
    size_t length = source.size();
    std::vector<ips_record> records;
    for (;;) {
        const size_t offset = reader.big_endian(IPS_OFFSET_SIZE);
        // With more than a final length behind it, the marker is an offset like any other.
        if (offset == IPS_EOF && (reader.rest.empty() || reader.rest.size() == IPS_OFFSET_SIZE))
            break;
        ips_record &record = records.emplace_back();
        if (const patch_error error =
                ips_read_record(reader, offset, target.size(), record, length);
            error != PATCH_SUCCESS)
            return error;
    }
    ips_write_records(records, target);

    if (!reader.rest.empty())
        length = reader.big_endian(IPS_OFFSET_SIZE);
    if (length > target.size())
        return PATCH_TARGET_TOO_SMALL;
    target.resize(length);
    return PATCH_SUCCESS;
}

patch_error bps_apply_patch(bytes patch, bytes source, std::vector<uint8_t> &target)
{
    constexpr size_t HEADER_NUMBERS = 3;
    if (patch.size() < MAGIC_SIZE + HEADER_NUMBERS + FOOTER_SIZE)
        return PATCH_PATCH_TOO_SMALL;
    if (!has_magic(patch, "BPS1"))
        return PATCH_PATCH_INVALID_HEADER;

    patch_reader reader = body_of(patch);
    const uint64_t source_size = reader.number();
    const uint64_t target_size = reader.number();
    reader.take(reader.number()); // metadata
    if (reader.failed)
        return PATCH_PATCH_INVALID;
    if (source_size > source.size())
        return PATCH_SOURCE_TOO_SMALL;
    if (target_size > target.size())
        return PATCH_TARGET_TOO_SMALL;

    target.resize(static_cast<size_t>(target_size));
    bps_data bps = {reader, source, target};
    if (!bps_run_actions(bps))
        return PATCH_PATCH_INVALID;

    const patch_footer footer = read_footer(patch);
    if (footer.source_crc != crc32_calculate(0, source))
        return PATCH_SOURCE_CHECKSUM_INVALID;
    if (footer.target_crc != crc32_calculate(0, target))
        return PATCH_TARGET_CHECKSUM_INVALID;
    return footer.patch_intact ? PATCH_SUCCESS : PATCH_PATCH_CHECKSUM_INVALID;
}

patch_error ups_apply_patch(bytes patch, bytes source, std::vector<uint8_t> &target)
{
    constexpr size_t HEADER_NUMBERS = 2;
    if (patch.size() < MAGIC_SIZE + HEADER_NUMBERS + FOOTER_SIZE || !has_magic(patch, "UPS1"))
        return PATCH_PATCH_INVALID;

    const patch_footer footer = read_footer(patch);
    patch_reader reader = body_of(patch);
    const ups_side first = {reader.number(), footer.source_crc};
    const ups_side second = {reader.number(), footer.target_crc};
    if (reader.failed)
        return PATCH_PATCH_INVALID;
    if (source.size() != first.size && source.size() != second.size)
        return PATCH_SOURCE_INVALID;
    const uint64_t target_size = source.size() == first.size ? second.size : first.size;
    if (target_size > target.size())
        return PATCH_TARGET_TOO_SMALL;

    target.resize(static_cast<size_t>(target_size));
    std::copy_n(source.begin(), std::min(source.size(), target.size()), target.begin());
    ups_run_hunks(reader, target);
    if (reader.failed || !footer.patch_intact)
        return PATCH_PATCH_INVALID;

    const ups_side given = ups_describe(source);
    if (given != first && given != second)
        return PATCH_SOURCE_INVALID;
    return ups_describe(target) == (given == first ? second : first) ? PATCH_SUCCESS
                                                                     : PATCH_TARGET_INVALID;
}
