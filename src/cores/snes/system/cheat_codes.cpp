/*
 * Turns typed cheat codes into an address and the bytes to put there. Each parser checks the shape
 * of its format, reads the digits through one of the two helpers and fills its outputs only once
 * the code has proved readable. parse_cheat_code can simply try them in turn because the formats
 * differ in length: 9, 8 and 14 characters.
 */
#include "cores/snes/system/cheat_codes.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

namespace snes {
namespace {

// Reads digits by their place in an alphabet of sixteen.
std::optional<uint32_t> read_digits(std::string_view text, std::string_view alphabet)
{
    // Knows no length limit: past eight digits the first ones are shifted out, so callers check
    // the size themselves.
    uint32_t number = 0;
    for (const unsigned char character : text) {
        const size_t digit = alphabet.find(static_cast<char>(std::toupper(character)));
        if (digit == alphabet.npos)
            return std::nullopt;
        number = number << 4 | digit;
    }
    return number;
}

// Gold Finger codes mark unused bytes with letters such as "XX", so a field may end early.
std::optional<uint32_t> read_leading_hex(std::string_view field)
{
    unsigned number = 0;
    // Stops at the first character that is no hex digit: "1X" gives 1, "XX" gives nothing. The
    // copy supplies the terminator that a view lacks.
    if (std::sscanf(std::string(field).c_str(), "%x", &number) != 1)
        return std::nullopt;
    return number;
}

uint32_t unshuffle_genie_address(uint32_t code)
{
    struct Field {
        unsigned from, bits;
    };
    // The widths add up to the 24 address bits. Code bits 10-13 land on top, so code 0x400 becomes
    // address 0x100000.
    constexpr Field highest_first[] = {{10, 4}, {2, 4}, {20, 4}, {0, 2}, {14, 2}, {16, 4}, {6, 4}};
    uint32_t address = 0;
    for (const auto [from, bits] : highest_first)
        address = address << bits | ((code >> from) & ((1 << bits) - 1));
    return address;
}

} // namespace

const char *MvxGameGenieToRaw(std::string_view code, uint32_t &address, uint8_t &byte)
{
    std::optional<uint32_t> number;
    if (code.size() == 9 && code[4] == '-')
        number = read_digits(std::string(code).erase(4, 1), "DF4709156BC8A23E");
    if (!number)
        return "Invalid Game Genie(tm) code - should be 'xxxx-xxxx'.";
    address = unshuffle_genie_address(*number);
    // The first two digits hold the value; the other six hold the address.
    byte = *number >> 24;
    return nullptr;
}

const char *MvxProActionReplayToRaw(std::string_view code, uint32_t &address, uint8_t &byte)
{
    const std::optional<uint32_t> number = read_digits(code, "0123456789ABCDEF");
    if (code.size() != 8 || !number)
        return "Invalid Pro Action Replay code - should be 8 hex digits in length.";
    // "7E0DBE63" splits into address 0x7E0DBE and value 0x63.
    address = *number >> 8;
    byte = *number & 0xFF;
    return nullptr;
}

const char *MvxGoldFingerToRaw(std::string_view code, GoldFingerCode &raw)
{
    constexpr size_t address_digits = 5;
    if (code.size() != 14)
        return "Invalid Gold Finger code should be 14 hex digits in length.";
    const std::optional<uint32_t> address = read_leading_hex(code.substr(0, address_digits));
    if (!address)
        return "Invalid Gold Finger code.";

    raw = {.address = *address, .sram = code.back() == '1'};
    // Ends at the first unreadable pair, so "12XX34" yields one byte. None at all still counts as
    // success, which parse_cheat_code checks for.
    for (; raw.byte_count < raw.bytes.size(); ++raw.byte_count) {
        const auto value = read_leading_hex(code.substr(address_digits + 2 * raw.byte_count, 2));
        if (!value)
            break;
        raw.bytes[raw.byte_count] = *value;
    }
    return nullptr;
}

bool parse_cheat_code(std::string_view code, uint32_t &address, uint8_t &byte)
{
    // Null means success, so the negated calls read as "parsed".
    if (!MvxGameGenieToRaw(code, address, byte) || !MvxProActionReplayToRaw(code, address, byte))
        return true;
    GoldFingerCode raw;
    if (MvxGoldFingerToRaw(code, raw) || raw.byte_count == 0)
        return false;
    address = raw.address;
    byte = raw.bytes[0];
    return true;
}

} // namespace snes
