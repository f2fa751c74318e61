// The small language in which an achievement says what it asks of the game's memory, and its test.
//
//     0xH10=1_0x12>d0x12.3._R:0xM20=1S0xH30=1S0xH31=1
//
// asks for the byte at 0x10 to be 1 and for the word at 0x12 to have grown in three frames, counted
// since bit 0 at 0x20 was last set; and for one of the alternatives, each begun by "S".
//
// Nothing here knows of the core or the network, and a test allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

enum razorov_var_size : uint8_t {
    RAZOROV_VAR_SIZE_BIT_0, // and so on up to
    RAZOROV_VAR_SIZE_BIT_7 = 7,
    RAZOROV_VAR_SIZE_NIBBLE_LOWER,
    RAZOROV_VAR_SIZE_NIBBLE_UPPER,
    RAZOROV_VAR_SIZE_EIGHT_BITS,
    RAZOROV_VAR_SIZE_SIXTEEN_BITS,
    RAZOROV_VAR_SIZE_THIRTYTWO_BITS,
};

enum razorov_var_type : uint8_t {
    RAZOROV_VAR_TYPE_ADDRESS,    // what the address holds
    RAZOROV_VAR_TYPE_VALUE_COMP, // a constant
    RAZOROV_VAR_TYPE_DELTA_MEM,  // what the address held when this operand was last read
};

struct razorov_var_t {
    razorov_var_size size = RAZOROV_VAR_SIZE_SIXTEEN_BITS;
    razorov_var_type type = RAZOROV_VAR_TYPE_VALUE_COMP;
    uint32_t value = 0; // the address or the constant
    uint32_t previous = 0;
};

enum razorov_cond_type : uint8_t {
    RAZOROV_COND_TYPE_STANDARD,
    RAZOROV_COND_TYPE_PAUSE_IF, // while it holds, its set is false and counts no hits
    RAZOROV_COND_TYPE_RESET_IF, // when it holds, its set is false and all sets lose their hits
};

enum razorov_cond_op : uint8_t {
    RAZOROV_COND_OP_EQUALS,
    RAZOROV_COND_OP_LESS_THAN,
    RAZOROV_COND_OP_LESS_THAN_OR_EQUAL,
    RAZOROV_COND_OP_GREATER_THAN,
    RAZOROV_COND_OP_GREATER_THAN_OR_EQUAL,
    RAZOROV_COND_OP_NOT_EQUAL_TO,
};

struct razorov_cond_t {
    razorov_cond_type type = RAZOROV_COND_TYPE_STANDARD;
    razorov_cond_op op = RAZOROV_COND_OP_EQUALS;
    uint32_t req_hits = 0; // the frames in which it must have held; 0 means "in this one"
    uint32_t curr_hits = 0;
    razorov_var_t source;
    razorov_var_t target;
};

// Conditions that must hold together.
using razorov_condset_t = std::vector<razorov_cond_t>;

// The core set, followed by the alternatives.
using razorov_condsets_t = std::vector<razorov_condset_t>;

// Addresses run through the blocks one after the other. A block without data reads 0.
struct razorov_memory_block_t {
    const uint8_t *data = nullptr;
    size_t size = 0;
};

using razorov_memory_t = std::span<const razorov_memory_block_t>;

// No sets at all for a text that holds no condition or is not understood to its end.
[[nodiscard]] razorov_condsets_t razorov_parse_condsets(std::string_view text);

// Counts one frame. True when the core set holds and, if there are alternatives, one of them does;
// never without sets.
bool razorov_test_condsets(razorov_condsets_t &sets, razorov_memory_t memory);
