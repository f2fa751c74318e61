// The real-time clock of some cartridges, behind three general-purpose ports in the ROM's address
// space. It tells the host's local time and cannot be set. The game reads the ports as ROM, so each
// write is mirrored into the image.
#pragma once

#include <cstdint>

namespace gba {

constexpr uint32_t RTC_WINDOW_SIZE = 0x100; // the ports repeat throughout the first ROM region

enum class rtc_phase : uint32_t {
    disabled,
    idle,
    command,
    output_data,
    input_data,
};

enum : uint32_t {
    RTC_DATA,
    RTC_DIRECTION,
    RTC_CONTROL,
    RTC_PORT_COUNT,
};

constexpr uint32_t RTC_STATUS_24_HOURS = 0x40;

struct rtc_record {
    rtc_phase rtc_state;
    uint32_t rtc_write_mode;
    uint8_t rtc_registers[RTC_PORT_COUNT];
    uint32_t rtc_command;
    uint32_t rtc_data[12]; // one byte of the transfer in each
    uint32_t rtc_status = RTC_STATUS_24_HOURS;
    uint32_t rtc_data_bytes;
    int32_t rtc_bit_count;
};

extern rtc_record rtc;

// The status register stays.
void reset_rtc();

// A halfword store to the ROM; `offset` is below RTC_WINDOW_SIZE.
void write_rtc(uint32_t offset, uint16_t value);

// Puts the ports back into a first page that has been read from the file again.
void restore_rtc_mirrors(uint8_t *page);

bool rtc_state_is_possible();

} // namespace gba
