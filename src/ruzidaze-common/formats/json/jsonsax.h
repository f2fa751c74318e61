// An event-driven JSON reader that neither copies nor allocates. Scalars arrive as views into the
// text with their escapes undecoded, and whatever follows the first value is ignored.
#pragma once

#include <string_view>

// Any handler may be null. A result other than 0 stops the parse, except from the first two.
struct jsonsax_handlers_t {
    int (*start_document)(void *userdata) = nullptr;
    int (*end_document)(void *userdata) = nullptr;
    int (*start_object)(void *userdata) = nullptr;
    int (*end_object)(void *userdata) = nullptr;
    int (*start_array)(void *userdata) = nullptr;
    int (*end_array)(void *userdata) = nullptr;
    int (*key)(void *userdata, std::string_view name) = nullptr;
    int (*index)(void *userdata, unsigned position) = nullptr; // before each element of an array
    int (*string)(void *userdata, std::string_view text) = nullptr;
    int (*number)(void *userdata, std::string_view text) = nullptr;
    int (*boolean)(void *userdata, bool value) = nullptr;
    int (*null)(void *userdata) = nullptr;
};

enum jsonsax_result {
    JSONSAX_OK,
    JSONSAX_INTERRUPTED,
    JSONSAX_MISSING_KEY,
    JSONSAX_UNTERMINATED_KEY,
    JSONSAX_MISSING_VALUE,
    JSONSAX_UNTERMINATED_OBJECT,
    JSONSAX_UNTERMINATED_ARRAY,
    JSONSAX_UNTERMINATED_STRING,
    JSONSAX_INVALID_VALUE, // also for nesting beyond JSONSAX_MAX_DEPTH
};

constexpr unsigned JSONSAX_MAX_DEPTH = 256;

// No handler is called after a failure, not even `end_document`.
jsonsax_result jsonsax_parse(std::string_view json, const jsonsax_handlers_t &handlers,
                             void *userdata);
