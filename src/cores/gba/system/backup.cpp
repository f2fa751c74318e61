/*
 * Plays the cartridge's save chip and works out its kind from the accesses that a game makes. Byte
 * accesses arrive through read_backup() and write_backup(), where an undetected chip counts as
 * SRAM until the two-byte prefix of a flash command is complete. The EEPROM is a serial line
 * instead: write_eeprom() and read_eeprom() carry one bit per call and walk from request to
 * address to data. All the protocols keep their state in `backup` and their bytes in
 * gamepak_backup. Changed contents are reported through note_backup_change(), after which the file
 * is written with a delay.
 */
#include "cores/gba/system/backup.h"

#include "cores/gba/system/backup_file.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/gamepak.h"

#include <algorithm>

namespace gba {

backup_record backup;
uint8_t gamepak_backup[BACKUP_MAX_SIZE];

namespace {

constexpr uint32_t SMALL_SRAM_SIZE = 0x8000;

constexpr uint32_t FLASH_COMMAND_PORT = 0x5555;
constexpr uint32_t FLASH_SECOND_PORT = 0x2AAA;
constexpr uint32_t FLASH_SECTOR_SIZE = 0x1000;

enum : uint8_t {
    FLASH_FIRST_KEY = 0xAA,
    FLASH_SECOND_KEY = 0x55,
    FLASH_ERASE_CHIP = 0x10,
    FLASH_ERASE_SECTOR = 0x30,
    FLASH_PREPARE_ERASE = 0x80,
    FLASH_BEGIN_IDENTIFY = 0x90,
    FLASH_PROGRAM = 0xA0,
    FLASH_SELECT_BANK = 0xB0,
    FLASH_END_IDENTIFY = 0xF0,
};

constexpr uint32_t SMALL_EEPROM_SIZE = 512;
constexpr uint32_t LARGE_EEPROM_SIZE = 8192;
constexpr uint32_t EEPROM_REQUEST_BITS = 2;
constexpr uint32_t EEPROM_SHORT_ADDRESS_BITS = 6;
constexpr uint32_t EEPROM_LONG_ADDRESS_BITS = 14;
constexpr uint32_t EEPROM_HEADER_BITS = 4;
constexpr uint32_t EEPROM_BLOCK_SIZE = 8;
constexpr uint32_t EEPROM_BLOCK_BITS = EEPROM_BLOCK_SIZE * 8;
constexpr uint32_t EEPROM_WRITE_REQUEST = 0b10;
constexpr uint32_t EEPROM_READ_REQUEST = 0b11;

// Beside an image of 32 MiB the EEPROM answers in the last 256 bytes.
constexpr uint32_t ROM_MAX_SIZE_WITH_EEPROM = ROM_MAX_SIZE - 0x100;

// Tells SRAM that was configured from SRAM that was merely assumed at the first access. The
// assumed kind may still turn out to be flash or EEPROM; the configured one may not.
bool is_configured_sram;

// ---- SRAM and flash

uint8_t read_tilt_sensor(uint32_t offset)
{
    constexpr uint32_t PORT_MASK = 0x8F00;
    constexpr uint32_t X_HIGH_PORT = 0x8300;
    constexpr uint8_t SAMPLE_READY = 0x80;
    // Offset 0x8312 is masked to 0x8300 and gets the ready flag. A game that waits for the flag
    // goes on, and finds 0 at the other ports.
    return (offset & PORT_MASK) == X_HIGH_PORT ? SAMPLE_READY : 0;
}

uint8_t read_flash(uint32_t offset)
{
    // The bank offset is 0 or 0x10000 and `offset` is below 0x10000, so the index stays inside the
    // array.
    if (backup.flash_mode != flash_state::identify)
        return gamepak_backup[backup.flash_bank_offset + offset];
    const uint32_t identity[] = {backup.flash_manufacturer_id, backup.flash_device_id};
    return offset < std::size(identity) ? static_cast<uint8_t>(identity[offset]) : 0;
}

void write_sram(uint32_t offset, uint8_t value)
{
    // A write at 0x8000 or above shows the larger chip. The size has to be set before
    // note_backup_change(), which lengthens the file's contents to the size of the chip.
    if (offset >= SMALL_SRAM_SIZE)
        backup.sram_size = 1;
    gamepak_backup[offset] = value;
    note_backup_change();
}

// The first key of a flash command is held back, because only the second tells flash from SRAM.
// Any other access shows that it was data.
void store_held_key_in_sram()
{
    if (backup.flash_command_position != flash_unlock::half)
        return;
    backup.flash_command_position = flash_unlock::idle;
    write_sram(FLASH_COMMAND_PORT, FLASH_FIRST_KEY);
}

bool is_first_key(uint32_t offset, uint8_t value)
{
    return offset == FLASH_COMMAND_PORT && value == FLASH_FIRST_KEY;
}

// Erasing and programming alike end their command.
void fill_flash(uint32_t start, uint32_t size, uint8_t value)
{
    std::fill_n(gamepak_backup + start, size, value);
    backup.flash_mode = flash_state::read;
    note_backup_change();
}

// A command that does not fit the current mode is dropped: identify after a prepared erase leaves
// the erase prepared.
void change_flash_mode(flash_state from, flash_state to)
{
    if (backup.flash_mode == from)
        backup.flash_mode = to;
}

void run_flash_command(uint8_t command)
{
    // Each command needs the prefix anew, and one that is not known here uses it up too. A chip
    // erase therefore takes six writes: 0xAA, 0x55 and 0x80, which prepares it, then 0xAA, 0x55
    // and 0x10.
    backup.flash_command_position = flash_unlock::idle;
    switch (command) {
    case FLASH_ERASE_CHIP:
        if (backup.flash_mode == flash_state::erase)
            fill_flash(0, BACKUP_WINDOW_SIZE << backup.flash_size, BACKUP_ERASED);
        break;
    case FLASH_PREPARE_ERASE:
        change_flash_mode(flash_state::read, flash_state::erase);
        break;
    case FLASH_BEGIN_IDENTIFY:
        change_flash_mode(flash_state::read, flash_state::identify);
        break;
    case FLASH_PROGRAM:
        change_flash_mode(flash_state::read, flash_state::program);
        break;
    case FLASH_SELECT_BANK:
        // Only the larger chip has banks, so the command itself reveals the size. From here on
        // backup_chip_size() gives 128 KiB for flash.
        backup.flash_size = 1;
        change_flash_mode(flash_state::read, flash_state::select_bank);
        break;
    case FLASH_END_IDENTIFY:
        change_flash_mode(flash_state::identify, flash_state::read);
        break;
    }
}

// The next three return whether the write meant something to a flash chip.
bool write_idle_flash(uint32_t offset, uint8_t value)
{
    // The byte to be programmed is looked for first, since it may have any value at any offset,
    // even 0xAA at the command port.
    if (backup.flash_mode == flash_state::program) {
        fill_flash(backup.flash_bank_offset + offset, 1, value);
    } else if (is_first_key(offset, value)) {
        backup.flash_command_position = flash_unlock::half;
    } else if (backup.flash_mode == flash_state::select_bank && offset == 0 && backup.flash_size) {
        // Bit 0 alone counts, so the offset is 0 or 0x10000 whatever the game writes.
        backup.flash_bank_offset = (value & 1) * BACKUP_WINDOW_SIZE;
        backup.flash_mode = flash_state::read;
    } else {
        // For a chip that is taken for SRAM, false makes write_backup() store the byte as data.
        return false;
    }
    return true;
}

bool write_unlocked_flash(uint32_t offset, uint8_t value)
{
    if (offset == FLASH_COMMAND_PORT && backup.flash_mode != flash_state::program) {
        run_flash_command(value);
    } else if (backup.flash_mode == flash_state::erase && value == FLASH_ERASE_SECTOR) {
        // Offset 0x3ABC lies in the sector that starts at 0x3000 of the selected bank.
        const uint32_t sector = offset - offset % FLASH_SECTOR_SIZE;
        fill_flash(backup.flash_bank_offset + sector, FLASH_SECTOR_SIZE, BACKUP_ERASED);
        backup.flash_command_position = flash_unlock::idle;
    } else {
        return false;
    }
    return true;
}

// Follows the prefix write by write; the position in the record decides what is awaited. Assumed
// SRAM comes through here too, since that is how flash is found.
bool write_flash(uint32_t offset, uint8_t value)
{
    if (backup.flash_command_position == flash_unlock::idle)
        return write_idle_flash(offset, value);
    if (backup.flash_command_position == flash_unlock::complete)
        return write_unlocked_flash(offset, value);
    // A repeated first key is accepted and one stays held: both are 0xAA at 0x5555, so one store
    // would do for both. After any other write the position is still half, which lets
    // write_backup() store the held key before the new byte.
    if (offset != FLASH_SECOND_PORT || value != FLASH_SECOND_KEY)
        return is_first_key(offset, value);
    // Both keys in their places are taken as proof of flash. The held key is then dropped instead
    // of being stored as data.
    backup.backup_type = BACKUP_FLASH;
    backup.flash_command_position = flash_unlock::complete;
    return true;
}

// ---- EEPROM. Everything travels most significant bit first.

void enter(eeprom_state mode)
{
    backup.eeprom_mode = mode;
    backup.eeprom_counter = 0;
}

// The number of bits that the current step takes.
uint32_t eeprom_step_length()
{
    switch (backup.eeprom_mode) {
    case eeprom_state::idle:
        return EEPROM_REQUEST_BITS;
    case eeprom_state::read_address:
    case eeprom_state::write_address:
        return backup.eeprom_address_length;
    case eeprom_state::send_header:
        return EEPROM_HEADER_BITS;
    case eeprom_state::send_data:
    case eeprom_state::receive_data:
        return EEPROM_BLOCK_BITS;
    // The two stop steps. write_eeprom() leaves them without counting, so their counter stays at
    // 0, the one value below this length.
    default:
        return 1;
    }
}

// True when that was the step's last bit.
bool count_bit()
{
    return ++backup.eeprom_counter == eeprom_step_length();
}

void put_bit(uint8_t *bytes, uint32_t position, bool value)
{
    // Position 10 is the third bit of the second byte: bytes[1] with the mask 0x20.
    const uint8_t mask = 0x80 >> position % 8;
    uint8_t &byte = bytes[position / 8];
    byte = value ? byte | mask : byte & ~mask;
}

void receive_request_bit(bool value)
{
    backup.backup_type = BACKUP_EEPROM;
    // The two bits go to positions 6 and 7, the lowest of the first byte, so that 1 followed by 0
    // can be read back as 0b10, a write.
    put_bit(backup.eeprom_buffer, 8 - EEPROM_REQUEST_BITS + backup.eeprom_counter, value);
    if (!count_bit())
        return;

    const uint32_t request = field(backup.eeprom_buffer[0], 0, EEPROM_REQUEST_BITS);
    std::fill_n(backup.eeprom_buffer, 2, 0);
    // The width is settled as the request ends, so note_eeprom_request_length() has to be called
    // before the second bit arrives.
    backup.eeprom_address_length =
        backup.eeprom_size ? EEPROM_LONG_ADDRESS_BITS : EEPROM_SHORT_ADDRESS_BITS;
    enter(request == EEPROM_WRITE_REQUEST  ? eeprom_state::write_address
          : request == EEPROM_READ_REQUEST ? eeprom_state::read_address
                                           : eeprom_state::idle);
}

void receive_address_bit(bool value)
{
    put_bit(backup.eeprom_buffer, backup.eeprom_counter, value);
    if (!count_bit())
        return;

    const uint32_t bits = backup.eeprom_buffer[0] << 8 | backup.eeprom_buffer[1];
    // The address stands at the top of the 16 bits. With six bits, 000011 gives 0x0C00, which
    // shifted by 10 is block 3, at byte 24. With fourteen, the highest block starts at 0x1FFF8 and
    // still ends within gamepak_backup.
    backup.eeprom_address = (bits >> (16 - backup.eeprom_address_length)) * EEPROM_BLOCK_SIZE;
    std::fill_n(backup.eeprom_buffer, 2, 0);
    if (backup.eeprom_mode == eeprom_state::read_address) {
        enter(eeprom_state::read_stop);
    } else {
        std::fill_n(gamepak_backup + backup.eeprom_address, EEPROM_BLOCK_SIZE, 0);
        enter(eeprom_state::receive_data);
    }
}

void receive_data_bit(bool value)
{
    put_bit(gamepak_backup + backup.eeprom_address, backup.eeprom_counter, value);
    if (!count_bit())
        return;
    enter(eeprom_state::write_stop);
    // The bits went straight into the save memory, but the change is reported once, when the block
    // is whole.
    note_backup_change();
}

bool send_data_bit()
{
    // Taken before counting, because enter() sets the counter back to 0 and the last bit would
    // then come from the first byte. Position 63 is bit 0 of the eighth byte.
    const uint32_t position = backup.eeprom_counter;
    if (count_bit())
        enter(eeprom_state::idle);
    return bit(gamepak_backup[backup.eeprom_address + position / 8], 7 - position % 8);
}

} // namespace

void configure_backup_type(backup_kind type)
{
    backup.backup_type = type;
    is_configured_sram = type == BACKUP_SRAM;
}

// The address width is left alone, since each request chooses it again, and so is the flash chip's
// identity.
void reset_backup()
{
    backup.sram_size = 0;
    backup.flash_size = 0;
    backup.flash_bank_offset = 0;
    backup.flash_command_position = flash_unlock::idle;
    backup.flash_mode = flash_state::read;
    backup.eeprom_size = 0;
    backup.eeprom_address = 0;
    enter(eeprom_state::idle);
}

uint32_t backup_chip_size()
{
    switch (backup.backup_type) {
    case BACKUP_SRAM:
        return SMALL_SRAM_SIZE << backup.sram_size;
    case BACKUP_FLASH:
        return BACKUP_WINDOW_SIZE << backup.flash_size;
    case BACKUP_EEPROM:
        return backup.eeprom_size ? LARGE_EEPROM_SIZE : SMALL_EEPROM_SIZE;
    default:
        // A size of 0 keeps the file's contents from growing before a chip is known.
        return 0;
    }
}

uint8_t read_backup(uint32_t offset)
{
    if (backup.backup_type == BACKUP_EEPROM)
        return read_tilt_sensor(offset);
    if (backup.backup_type == BACKUP_FLASH)
        return read_flash(offset);
    // A read makes SRAM of an undetected chip, though not for good: a complete flash prefix still
    // changes the type.
    backup.backup_type = BACKUP_SRAM;
    // A held 0xAA has to be in memory first, as the read may ask for that very byte.
    store_held_key_in_sram();
    return gamepak_backup[offset];
}

void write_backup(uint32_t offset, uint8_t value)
{
    if (backup.backup_type == BACKUP_NONE || is_configured_sram)
        backup.backup_type = BACKUP_SRAM;
    if (!is_configured_sram && write_flash(offset, value))
        return;
    if (backup.backup_type == BACKUP_SRAM) {
        // The held key is the older write and goes first. After 0xAA and then 0x12 at 0x5555, the
        // other order would leave 0xAA there.
        store_held_key_in_sram();
        write_sram(offset, value);
    }
}

uint32_t read_eeprom()
{
    if (backup.eeprom_mode == eeprom_state::send_data)
        return send_data_bit();
    if (backup.eeprom_mode == eeprom_state::send_header) {
        if (count_bit())
            enter(eeprom_state::send_data);
        return 0;
    }
    // Idle reads as 1. The steps that still wait for bits from the game read as 0, so a finished
    // write shows once its stop bit is in.
    return backup.eeprom_mode == eeprom_state::idle; // "ready"
}

void write_eeprom(uint32_t value)
{
    if (is_configured_sram)
        return;
    // Cartridge reads at or past gamepak_size go to read_eeprom(). A full 32 MiB image would leave
    // no such address, so it gives up its last 256 bytes.
    gamepak_size = std::min(gamepak_size, ROM_MAX_SIZE_WITH_EEPROM);

    switch (backup.eeprom_mode) {
    case eeprom_state::idle:
        return receive_request_bit(value & 1);
    case eeprom_state::read_address:
    case eeprom_state::write_address:
        return receive_address_bit(value & 1);
    case eeprom_state::receive_data:
        return receive_data_bit(value & 1);
    // A stop bit moves the protocol on whatever its value.
    case eeprom_state::read_stop:
        return enter(eeprom_state::send_header);
    case eeprom_state::write_stop:
        return enter(eeprom_state::idle);
    default:
        return;
    }
}

void note_eeprom_request_length(uint32_t bits)
{
    // A write request is 64 bits longer than a read request, which the low five bits do not show.
    constexpr uint32_t LONG_READ_REQUEST = EEPROM_REQUEST_BITS + EEPROM_LONG_ADDRESS_BITS + 1;
    // A long read takes 17 bits and a long write 81, and both leave 17 in the low five bits. The
    // short ones, 9 and 73, leave 9 and do not change the size.
    if (field(bits, 0, 5) == LONG_READ_REQUEST)
        backup.eeprom_size = 1;
}

// Checks the ranges that the other functions rely on when they index the save memory and the
// buffer.
bool backup_state_is_possible()
{
    const uint32_t address_bits = backup.eeprom_address_length; // 0 before the first request
    const bool flash_is_possible =
        backup.flash_size <= 1 && backup.flash_mode <= flash_state::select_bank &&
        backup.flash_command_position <= flash_unlock::complete &&
        (backup.flash_bank_offset == 0 || backup.flash_bank_offset == BACKUP_WINDOW_SIZE);
    // count_bit() tests for equality, so a counter already past its step's length would run on and
    // take put_bit() beyond its bytes. An address step with a width of 0 fails as well, since no
    // counter is below 0.
    const bool eeprom_is_possible =
        backup.eeprom_size <= 1 && backup.eeprom_mode <= eeprom_state::write_stop &&
        (address_bits == 0 || address_bits == EEPROM_SHORT_ADDRESS_BITS ||
         address_bits == EEPROM_LONG_ADDRESS_BITS) &&
        backup.eeprom_address % EEPROM_BLOCK_SIZE == 0 && backup.eeprom_address < BACKUP_MAX_SIZE &&
        backup.eeprom_counter < eeprom_step_length();
    return backup.backup_type <= BACKUP_NONE && backup.sram_size <= 1 && flash_is_possible &&
           eeprom_is_possible;
}

} // namespace gba
