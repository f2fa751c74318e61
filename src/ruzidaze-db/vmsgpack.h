// MessagePack as the game databases use it, straight to and from a file: nil, booleans, integers,
// strings, binaries, arrays and maps. Floats and extension types are left out.
//
// Throughout this library a negative result is a negated errno: -EINVAL for malformed or truncated
// data, -ENOMEM for data too large to hold.
#pragma once

#include "ruzidaze-common/file/vfile.h"

#include <cstdint>
#include <string>
#include <string_view>

// The result for a file operation that has just failed.
int vmsgpack_io_error();

// ---- Writing. Each gives the number of bytes written, except for a binary, which gives 0.

int vmsgpack_write_nil(VFILE &file);
int vmsgpack_write_bool(VFILE &file, bool value);
int vmsgpack_write_int(VFILE &file, int64_t value);

// Never in the one-byte form, which reads back as signed.
int vmsgpack_write_uint(VFILE &file, uint64_t value);

int vmsgpack_write_string(VFILE &file, std::string_view text);
int vmsgpack_write_bin(VFILE &file, std::string_view bytes);

// The caller goes on to write the elements, or each key and its value.
int vmsgpack_write_array_header(VFILE &file, uint32_t count);
int vmsgpack_write_map_header(VFILE &file, uint32_t pair_count);

// ---- Reading

constexpr unsigned VMSGPACK_MAX_DEPTH = 128;

// Any of them may be null. A negative result ends the read and becomes its result.
struct vmsgpack_read_callbacks {
    int (*read_nil)(void *context) = nullptr;
    int (*read_bool)(bool value, void *context) = nullptr;
    int (*read_int)(int64_t value, void *context) = nullptr; // every one-byte number too
    int (*read_uint)(uint64_t value, void *context) = nullptr;
    int (*read_string)(std::string text, void *context) = nullptr;
    int (*read_bin)(std::string bytes, void *context) = nullptr;
    int (*read_map_start)(uint32_t pair_count, void *context) = nullptr;
    int (*read_array_start)(uint32_t count, void *context) = nullptr;
};

// Reads one value with all that it holds. Gives the callback's result for a scalar and 0 for a
// container.
int vmsgpack_read(VFILE &file, const vmsgpack_read_callbacks &callbacks, void *context);
