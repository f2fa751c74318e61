// The code formats of three cheat devices. Each parser answers null and fills its outputs, or
// answers with what is wrong with the code.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace snes {

// "xxxx-xxxx", with its digits substituted and its address bits shuffled.
const char *MvxGameGenieToRaw(std::string_view code, uint32_t &address, uint8_t &byte);

// Six digits of address and two of value.
const char *MvxProActionReplayToRaw(std::string_view code, uint32_t &address, uint8_t &byte);

// Five digits of address, which is used as it stands, and up to three values.
struct GoldFingerCode {
    uint32_t address = 0;
    bool sram = false;
    uint8_t byte_count = 0;
    std::array<uint8_t, 3> bytes{};
};
const char *MvxGoldFingerToRaw(std::string_view code, GoldFingerCode &raw);

// Tries all three, in that order, for a code's first byte. False when none finds one.
bool parse_cheat_code(std::string_view code, uint32_t &address, uint8_t &byte);

} // namespace snes
