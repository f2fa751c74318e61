// The cartridge's save memory: SRAM, flash or serial EEPROM, told apart by the game's first
// accesses. Flash is programmed at once and has no status to poll. The tilt sensor that shares the
// SRAM window on some EEPROM cartridges always reads 0. The ".sav" file is in backup_file.h.
#pragma once

#include <cstdint>

namespace gba {

constexpr uint32_t BACKUP_WINDOW_SIZE = 0x10000;
constexpr uint32_t BACKUP_MAX_SIZE = 2 * BACKUP_WINDOW_SIZE;
constexpr uint8_t BACKUP_ERASED = 0xFF;

constexpr uint32_t FLASH_MANUFACTURER = 0xC2;
constexpr uint32_t FLASH_DEVICE_64KB = 0x1C;
constexpr uint32_t FLASH_DEVICE_128KB = 0x09;

enum backup_kind : uint32_t {
    BACKUP_SRAM,
    BACKUP_FLASH,
    BACKUP_EEPROM,
    BACKUP_NONE, // not detected yet
};

enum class flash_state : uint32_t {
    read,
    erase,
    identify,
    program,
    select_bank,
};

// How much of the two-byte prefix of a command has arrived.
enum class flash_unlock : uint32_t {
    idle,
    half,
    complete,
};

enum class eeprom_state : uint32_t {
    idle,
    send_data,
    send_header,
    read_address,
    receive_data,
    write_address,
    read_stop,
    write_stop,
};

// The three sizes are 0 for the smaller chip of the kind and 1 for the larger.
struct backup_record {
    backup_kind backup_type = BACKUP_NONE;
    uint32_t sram_size;

    flash_state flash_mode;
    flash_unlock flash_command_position;
    uint32_t flash_bank_offset;
    uint32_t flash_device_id = FLASH_DEVICE_64KB;
    uint32_t flash_manufacturer_id = FLASH_MANUFACTURER;
    uint32_t flash_size;

    uint32_t eeprom_size;
    eeprom_state eeprom_mode;
    uint32_t eeprom_address_length; // in bits
    uint32_t eeprom_address;        // of the current block's first byte
    uint32_t eeprom_counter;        // bits of the current step so far
    uint8_t eeprom_buffer[8];       // the first two collect the request and the address
};

extern backup_record backup;
extern uint8_t gamepak_backup[BACKUP_MAX_SIZE];

// Sets the type for a new cartridge. One that is configured as SRAM is never taken for another.
void configure_backup_type(backup_kind type);

// Restarts the protocols and forgets the sizes. The type and the contents stay.
void reset_backup();

// The bytes that the detected chip holds; 0 while there is none.
uint32_t backup_chip_size();

// SRAM or flash; `offset` is below BACKUP_WINDOW_SIZE.
uint8_t read_backup(uint32_t offset);
void write_backup(uint32_t offset, uint8_t value);

// The EEPROM's serial line, in bit 0.
uint32_t read_eeprom();
void write_eeprom(uint32_t value);

// Only the length of a request, which games send by DMA, tells how wide its address is.
void note_eeprom_request_length(uint32_t bits);

bool backup_state_is_possible();

} // namespace gba
