// The bits of the 65c816's status register, with the emulation flag kept above them.
#pragma once

#include <cstdint>

namespace snes {

constexpr uint16_t STATUS_CARRY = 0x01;
constexpr uint16_t STATUS_ZERO = 0x02;
constexpr uint16_t STATUS_IRQ_DISABLE = 0x04;
constexpr uint16_t STATUS_DECIMAL = 0x08;
constexpr uint16_t STATUS_INDEX_8BIT = 0x10;
constexpr uint16_t STATUS_BREAK = 0x10; // the same bit, as pushed in emulation mode
constexpr uint16_t STATUS_MEMORY_8BIT = 0x20;
constexpr uint16_t STATUS_OVERFLOW = 0x40;
constexpr uint16_t STATUS_NEGATIVE = 0x80;
constexpr uint16_t STATUS_EMULATION = 0x100;
constexpr uint16_t STATUS_ALL = 0x1FF;

constexpr uint16_t STATUS_AT_RESET =
    STATUS_EMULATION | STATUS_MEMORY_8BIT | STATUS_INDEX_8BIT | STATUS_IRQ_DISABLE;
constexpr uint16_t STACK_AT_RESET = 0x01FF;

// Runs one instruction whose opcode has been fetched.
using OpcodeHandler = void (*)();

} // namespace snes
