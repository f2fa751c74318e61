// MessagePack values as trees in memory: database records, metadata and the literals of queries.
// Negative results are those of vmsgpack.h.
#pragma once

#include "ruzidaze-common/file/vfile.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum vmsgpack_dom_type {
    RDT_NULL,
    RDT_BOOL,
    RDT_UINT,
    RDT_INT,
    RDT_STRING,
    RDT_BINARY,
    RDT_MAP,
    RDT_ARRAY,
};

struct vmsgpack_dom_pair;

// The members that a type has no use for are empty.
struct vmsgpack_dom_value {
    vmsgpack_dom_type type = RDT_NULL;
    uint64_t number = 0; // 0 or 1 for a boolean; two's complement when signed
    std::string bytes;   // of a string or a binary
    std::vector<vmsgpack_dom_pair> map;
    std::vector<vmsgpack_dom_value> array;
};

struct vmsgpack_dom_pair {
    vmsgpack_dom_value key;
    vmsgpack_dom_value value;
};

vmsgpack_dom_value vmsgpack_dom_bool(bool value);
vmsgpack_dom_value vmsgpack_dom_uint(uint64_t value);
vmsgpack_dom_value vmsgpack_dom_int(int64_t value);
vmsgpack_dom_value vmsgpack_dom_string(std::string text);
vmsgpack_dom_value vmsgpack_dom_binary(std::string bytes);

// The most values that may be announced and still unread at any moment; a read that needs more
// gives -ENOMEM. A map thus holds at most 64 pairs.
constexpr size_t VMSGPACK_DOM_MAX_PENDING = 128;

// Reads one value, which is nil after a failure.
int vmsgpack_dom_read(VFILE &file, vmsgpack_dom_value &value);

// Gives the sum of the writers' results, or the first failure.
int vmsgpack_dom_write(VFILE &file, const vmsgpack_dom_value &value);

// 0 when equal. Texts and binaries of the same length are ordered; any other difference gives 1.
int vmsgpack_dom_value_cmp(const vmsgpack_dom_value &a, const vmsgpack_dom_value &b);

// The value of the first pair with that key; null when there is none, or `map` is no map.
const vmsgpack_dom_value *vmsgpack_dom_value_map_value(const vmsgpack_dom_value &map,
                                                       const vmsgpack_dom_value &key);
const vmsgpack_dom_value *vmsgpack_dom_value_map_value(const vmsgpack_dom_value &map,
                                                       std::string_view key);

// Prints like JSON on standard output, a binary as a string of hexadecimal digits.
void vmsgpack_dom_value_print(const vmsgpack_dom_value &value);

// The target's type states the kind that is wanted: a boolean, an integer of either sign, a string
// or a binary.
struct vmsgpack_dom_field {
    std::string_view key;
    std::variant<bool *, uint64_t *, std::string *, std::vector<uint8_t> *> target;
};

// Reads a map and copies fields out of it. -EINVAL when it is no map, lacks a key or has another
// kind of value there.
int vmsgpack_dom_read_into(VFILE &file, std::initializer_list<vmsgpack_dom_field> fields);
