/*
 * Builds a tree from the callbacks of vmsgpack_read, and writes, compares, searches and prints
 * such trees by recursion. During a read, a stack holds pointers to the empty values that await
 * content; each callback pops one and fills it, and that of a container also pushes its children.
 * The stack must therefore give out values in the order in which the reader reports them.
 * vmsgpack_dom_read_into builds on this: it reads a tree, looks up each key and copies the value
 * into its target.
 */
#include "ruzidaze-db/vmsgpack_dom.h"

#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-db/vmsgpack.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// ---- Reading

// The values that are still to be filled, with the next one on top.
struct dom_reader_state {
    // These point into the tree's own vectors. They stay valid because a vector gets its full size
    // before pointers into it are pushed, and is not resized again during the read.
    std::array<vmsgpack_dom_value *, VMSGPACK_DOM_MAX_PENDING> stack;
    size_t size = 0;
};

dom_reader_state &state_of(void *context)
{
    return *static_cast<dom_reader_state *>(context);
}

// The stack is not empty here: one slot is pushed at the start and one for each announced child,
// and the reader reports exactly that many values.
vmsgpack_dom_value &take_slot(dom_reader_state &state, vmsgpack_dom_type type)
{
    vmsgpack_dom_value &slot = *state.stack[--state.size];
    slot.type = type;
    return slot;
}

bool has_room(const dom_reader_state &state, uint64_t count)
{
    // Asked once the container's own slot has been popped. In an array of 100, the first item
    // still has 99 values pending and so has room for 29 children, while the last has room for
    // 128.
    return count <= state.stack.size() - state.size;
}

int dom_read_nil(void *context)
{
    take_slot(state_of(context), RDT_NULL);
    return 0;
}

template <vmsgpack_dom_type type, typename Number> int dom_read_number(Number value, void *context)
{
    // A negative number is stored as its two's complement: -1 becomes 2^64 - 1.
    take_slot(state_of(context), type).number = value;
    return 0;
}

template <vmsgpack_dom_type type> int dom_read_bytes(std::string bytes, void *context)
{
    take_slot(state_of(context), type).bytes = std::move(bytes);
    return 0;
}

int dom_read_map_start(uint32_t pair_count, void *context)
{
    dom_reader_state &state = state_of(context);
    auto &pairs = take_slot(state, RDT_MAP).map;
    // Doubling 2^31 pairs in 32 bits would give 0 and pass, hence the 64-bit product. The test
    // precedes the resize, which would otherwise allocate whatever count the file announces.
    if (!has_room(state, uint64_t(pair_count) * 2))
        return -ENOMEM;
    pairs.resize(pair_count);
    // Goes from back to front and pushes the value before its key, so that the pops give first
    // key, first value, second key and so on, as in the file.
    for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
        state.stack[state.size++] = &pair->value;
        state.stack[state.size++] = &pair->key;
    }
    return 0;
}

int dom_read_array_start(uint32_t count, void *context)
{
    dom_reader_state &state = state_of(context);
    auto &items = take_slot(state, RDT_ARRAY).array;
    if (!has_room(state, count))
        return -ENOMEM;
    items.resize(count);
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        state.stack[state.size++] = &*item;
    return 0;
}

// None may be null: the reader would pass over such a value, its slot would stay on the stack, and
// the next value would land in it.
constexpr vmsgpack_read_callbacks dom_reader_callbacks = {
    .read_nil = dom_read_nil,
    .read_bool = dom_read_number<RDT_BOOL, bool>,
    .read_int = dom_read_number<RDT_INT, int64_t>,
    .read_uint = dom_read_number<RDT_UINT, uint64_t>,
    .read_string = dom_read_bytes<RDT_STRING>,
    .read_bin = dom_read_bytes<RDT_BINARY>,
    .read_map_start = dom_read_map_start,
    .read_array_start = dom_read_array_start,
};

// Each is false when the value is not of the target's kind.

bool copy_field(const vmsgpack_dom_value &value, bool &target)
{
    // Here and in the overloads below, the target is overwritten even when the kind is wrong.
    target = value.number != 0;
    return value.type == RDT_BOOL;
}

bool copy_field(const vmsgpack_dom_value &value, uint64_t &target)
{
    target = value.number;
    // One-byte numbers are reported as signed, so a small count can arrive as RDT_INT. A negative
    // number is accepted too and keeps its bit pattern.
    return value.type == RDT_UINT || value.type == RDT_INT;
}

bool copy_field(const vmsgpack_dom_value &value, std::string &target)
{
    target = value.bytes;
    return value.type == RDT_STRING;
}

bool copy_field(const vmsgpack_dom_value &value, std::vector<uint8_t> &target)
{
    target.assign(value.bytes.begin(), value.bytes.end());
    return value.type == RDT_BINARY;
}

// ---- Writing

// All of a scalar, or the header of a container.
int write_head(VFILE &file, const vmsgpack_dom_value &value)
{
    switch (value.type) {
    case RDT_NULL:
        return vmsgpack_write_nil(file);
    case RDT_BOOL:
        return vmsgpack_write_bool(file, value.number != 0);
    case RDT_UINT:
        return vmsgpack_write_uint(file, value.number);
    case RDT_INT:
        return vmsgpack_write_int(file, static_cast<int64_t>(value.number));
    case RDT_STRING:
        return vmsgpack_write_string(file, value.bytes);
    case RDT_BINARY:
        return vmsgpack_write_bin(file, value.bytes);
    case RDT_MAP:
        return vmsgpack_write_map_header(file, value.map.size());
    case RDT_ARRAY:
        return vmsgpack_write_array_header(file, value.array.size());
    }
    return -EINVAL;
}

std::string to_text(const vmsgpack_dom_value &value);

// Serves both containers, because the vector that a type does not use is empty.
std::string items_to_text(const vmsgpack_dom_value &container)
{
    std::string text;
    // No item has an empty text, as even an empty string brings its quotes, so an empty result
    // means that no separator is due yet.
    const auto add = [&](const std::string &item) { text += text.empty() ? item : ", " + item; };
    for (const vmsgpack_dom_pair &pair : container.map)
        add(to_text(pair.key) + ": " + to_text(pair.value));
    for (const vmsgpack_dom_value &item : container.array)
        add(to_text(item));
    return text;
}

std::string to_text(const vmsgpack_dom_value &value)
{
    switch (value.type) {
    case RDT_BOOL:
        return value.number ? "true" : "false";
    case RDT_UINT:
        return std::to_string(value.number);
    case RDT_INT:
        return std::to_string(static_cast<int64_t>(value.number));
    case RDT_STRING:
        return '"' + value.bytes + '"';
    case RDT_BINARY:
        return '"' + string_to_upper(string_from_hex_bytes(string_as_bytes(value.bytes))) + '"';
    case RDT_MAP:
        return '{' + items_to_text(value) + '}';
    case RDT_ARRAY:
        return '[' + items_to_text(value) + ']';
    default:
        return "nil";
    }
}

} // namespace

vmsgpack_dom_value vmsgpack_dom_bool(bool value)
{
    return {.type = RDT_BOOL, .number = value};
}

vmsgpack_dom_value vmsgpack_dom_uint(uint64_t value)
{
    return {.type = RDT_UINT, .number = value};
}

vmsgpack_dom_value vmsgpack_dom_int(int64_t value)
{
    return {.type = RDT_INT, .number = static_cast<uint64_t>(value)};
}

vmsgpack_dom_value vmsgpack_dom_string(std::string text)
{
    return {.type = RDT_STRING, .bytes = std::move(text)};
}

vmsgpack_dom_value vmsgpack_dom_binary(std::string bytes)
{
    return {.type = RDT_BINARY, .bytes = std::move(bytes)};
}

int vmsgpack_dom_read(VFILE &file, vmsgpack_dom_value &value)
{
    // The callbacks set only the type and the one member it uses; older contents would survive
    // beside them.
    value = {};
    dom_reader_state state;
    state.stack[state.size++] = &value;
    const int result = vmsgpack_read(file, dom_reader_callbacks, &state);
    // A tree cut off halfway holds unfilled values that look like real nils, so none of it is
    // kept.
    if (result < 0)
        value = {};
    return result;
}

int vmsgpack_dom_write(VFILE &file, const vmsgpack_dom_value &value)
{
    // A container's header must precede its children. Once the total is negative the remaining
    // items are skipped, but bytes already written stay in the file.
    int total = write_head(file, value);
    const auto write_item = [&](const vmsgpack_dom_value &item) {
        if (total < 0)
            return;
        const int result = vmsgpack_dom_write(file, item);
        // A binary adds 0, so with one in the tree the total is less than the bytes written.
        total = result < 0 ? result : total + result;
    };
    for (const vmsgpack_dom_pair &pair : value.map) {
        write_item(pair.key);
        write_item(pair.value);
    }
    for (const vmsgpack_dom_value &item : value.array)
        write_item(item);
    return total;
}

int vmsgpack_dom_value_cmp(const vmsgpack_dom_value &a, const vmsgpack_dom_value &b)
{
    // The type counts too: 5 as RDT_INT differs from 5 as RDT_UINT. The 1 comes back whichever
    // value is passed first, so it says nothing about which is the greater.
    if (a.type != b.type || a.number != b.number || a.bytes.size() != b.bytes.size() ||
        a.map.size() != b.map.size() || a.array.size() != b.array.size())
        return 1;
    if (a.type == RDT_STRING)
        return std::strncmp(a.bytes.c_str(), b.bytes.c_str(), a.bytes.size());

    int order = a.bytes.compare(b.bytes);
    // Pairs are compared by position, so maps with the same pairs in another order differ.
    for (size_t i = 0; i < a.map.size() && order == 0; i++) {
        order = vmsgpack_dom_value_cmp(a.map[i].key, b.map[i].key);
        if (order == 0)
            order = vmsgpack_dom_value_cmp(a.map[i].value, b.map[i].value);
    }
    for (size_t i = 0; i < a.array.size() && order == 0; i++)
        order = vmsgpack_dom_value_cmp(a.array[i], b.array[i]);
    return order;
}

const vmsgpack_dom_value *vmsgpack_dom_value_map_value(const vmsgpack_dom_value &map,
                                                       const vmsgpack_dom_value &key)
{
    for (const vmsgpack_dom_pair &pair : map.map) {
        if (vmsgpack_dom_value_cmp(pair.key, key) == 0)
            return &pair.value;
    }
    return nullptr;
}

const vmsgpack_dom_value *vmsgpack_dom_value_map_value(const vmsgpack_dom_value &map,
                                                       std::string_view key)
{
    // Only a key of type RDT_STRING can match, not a binary with the same bytes.
    return vmsgpack_dom_value_map_value(map, vmsgpack_dom_string(std::string(key)));
}

void vmsgpack_dom_value_print(const vmsgpack_dom_value &value)
{
    std::fputs(to_text(value).c_str(), stdout);
}

int vmsgpack_dom_read_into(VFILE &file, std::initializer_list<vmsgpack_dom_field> fields)
{
    vmsgpack_dom_value map;
    if (const int result = vmsgpack_dom_read(file, map); result < 0)
        return result;

    // Copies as it goes: when a later field fails, the targets before it have already changed.
    for (const vmsgpack_dom_field &field : fields) {
        const vmsgpack_dom_value *value = vmsgpack_dom_value_map_value(map, field.key);
        if (!value ||
            !std::visit([&](auto *target) { return copy_field(*value, *target); }, field.target))
            return -EINVAL;
    }
    // Matters when no fields are asked for; otherwise a value that is no map has already failed at
    // the first lookup.
    return map.type == RDT_MAP ? 0 : -EINVAL;
}
