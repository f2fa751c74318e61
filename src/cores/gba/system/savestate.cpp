#include "cores/gba/system/savestate.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/backup.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/keypad.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/rtc.h"
#include "cores/gba/system/serial.h"
#include "cores/gba/system/state_section.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/video.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace gba {

uint8_t *g_state_buffer_ptr;

namespace {

// In order: CPU, input, main, chips, memories, sound, video, and zeros to the end.
constexpr size_t MAIN_SECTION_SIZE = 140;
constexpr size_t CHIPS_SECTION_SIZE = 823;
constexpr size_t MEMORIES_SECTION_SIZE =
    IWRAM_SIZE + EWRAM_SIZE + VRAM_SIZE + OAM_SIZE + PALETTE_SIZE + IO_PAGE_SIZE;
constexpr size_t ROOM_FOR_RECORDS = 20480; // enough for all sections but the memories

// The cartridge that the state was taken from lies where the zeros start, past the last section:
// its mark and the mark's complement. The zeros of a state written before the mark are no such
// pair.
constexpr size_t GAME_MARK_OFFSET = 430143;
constexpr size_t GAME_MARK_SIZE = 8;

template <typename Io> void transfer_game_mark(Io io, uint32_t &mark, uint32_t &check)
{
    io.u32(mark);
    io.u32(check);
}

// After the mark: the rest of the machine, which the sections before leave out, behind a tag that
// the zeros of an older state do not hold. Such a state's machine is given what it left out
// (take_up_older_state).
constexpr size_t MACHINE_RECORDS_SIZE = 112;
constexpr size_t MACHINE_SECTION_SIZE = MACHINE_RECORDS_SIZE + 2 * PENDING_SOUND_SIZE;
constexpr uint32_t MACHINE_SECTION_TAG = 0x4D616368;
bool has_machine_section;
int16_t pending_sound[PENDING_SOUND_SIZE]; // placed in the ring once a loaded state is taken

template <typename Io> void transfer(Io &io, timer_record &record)
{
    io.s32(record.count);
    io.u32(record.reload);
    io.u32(record.prescale);
    io.u32(record.spare);
    io.u32(record.frequency_step);
    io.u32(record.fifo_mask);
    io.u32(record.irq);
    io.u32(record.status);
}

template <typename Io> void transfer(Io &io, backup_record &record)
{
    io.u32(record.backup_type);
    io.u32(record.sram_size);
    io.u32(record.flash_mode);
    io.u32(record.flash_command_position);
    io.u32(record.flash_bank_offset);
    io.u32(record.flash_device_id);
    io.u32(record.flash_manufacturer_id);
    io.u32(record.flash_size);
    io.u32(record.eeprom_size);
    io.u32(record.eeprom_mode);
    io.u32(record.eeprom_address_length);
    io.u32(record.eeprom_address);
    io.u32(record.eeprom_counter);
}

template <typename Io> void transfer(Io &io, rtc_record &record)
{
    io.u32(record.rtc_state);
    io.u32(record.rtc_write_mode);
    io.bytes(record.rtc_registers);
    io.u32(record.rtc_command);
    io.u32_array(record.rtc_data);
    io.u32(record.rtc_status);
    io.u32(record.rtc_data_bytes);
    io.s32(record.rtc_bit_count);
}

template <typename Io> void transfer(Io &io, dma_channel_record &record)
{
    io.u32(record.channel);
    io.u32(record.source);
    io.u32(record.destination);
    io.u32(record.unit_count);
    io.u32(record.repeat);
    io.u32(record.sound_fifo);
    io.u32(record.source_control);
    io.u32(record.destination_control);
    io.u32(record.unit_32bit);
    io.u32(record.start_timing);
    io.u32(record.irq_enable);
}

template <typename Io> void transfer(Io &io, timing_record &record)
{
    io.s32(record.slice_cycles_left);
    io.u32(record.slice_steps);
    io.s32(record.slice_held_cycles);
    io.u32(record.slice_overrun);
    io.s32(record.irq_entry_wait);
}

template <typename Io> void transfer(Io &io, dma_bus_record &record)
{
    io.u32_array(record.bus_values);
    io.boolean(record.open_bus_reads.any);
    io.u32(record.open_bus_reads.last_at);
    io.boolean(record.held_access.is_held);
    io.u32(record.held_access.pc);
    io.u32(record.held_access.resumed_at);
    io.u32(record.held_access.value);
    io.u8(record.held_dma_start);
    io.u32(record.held.channel);
    io.u32(record.held.pc);
    io.u32(record.held.opcode);
    io.u32(record.held.load_idle);
    io.u32(record.held.slice_end);
}

template <typename Io> void transfer_machine(Io &io)
{
    uint32_t tag = MACHINE_SECTION_TAG;
    io.u32(tag);
    has_machine_section = tag == MACHINE_SECTION_TAG;
    if (!has_machine_section)
        return;
    transfer(io, timing_loop); // the part that the main section leaves out
    transfer(io, dma_bus);
    io.u32(serial_port.cycles_left);
    io.boolean(keypad.turbo_phase);
    io.u32(bios_read_protect);
    io.boolean(gb_mix.gbc_sound_update);
    io.s32(timing_loop.ime_clear_wait); // after the rest, as it came later: older states hold 0
    io.pad_to(MACHINE_RECORDS_SIZE);
    if constexpr (!Io::reading)
        copy_pending_sound(pending_sound);
    io.s16_array(pending_sound);
}

template <typename Io> void transfer_main(Io &io)
{
    io.u32(timing_loop.cpu_ticks);
    io.u32(timing_loop.execute_cycles);
    io.s32(timing_loop.video_count);
    for (timer_record &record : timer)
        transfer(io, record);
}

template <typename Io> void transfer_chips(Io &io)
{
    constexpr size_t RESERVED_SIZE = 512;
    transfer(io, backup);
    transfer(io, rtc);
    io.bytes(backup.eeprom_buffer);
    io.padding(RESERVED_SIZE);
    for (dma_channel_record &record : dma)
        transfer(io, record);
    // After the records, as it came later: older states hold 0.
    io.u32(dma[GENERAL_CHANNEL].capturing);
}

template <typename Io> void transfer_memories(Io &io)
{
    io.bytes(iwram_data, IWRAM_SIZE);
    io.bytes(ewram_data, EWRAM_SIZE);
    io.bytes(vram, VRAM_SIZE);
    io.bytes(oam_ram, OAM_SIZE);
    io.bytes(palette_ram, PALETTE_SIZE);
    io.bytes(io_registers, IO_PAGE_SIZE);
}

// These two handle all sections but the memories, for which they leave a gap of the given size.
// They return where the gap starts.
uint8_t *write_records(uint8_t *buffer, size_t gap)
{
    g_state_buffer_ptr = buffer;
    cpu_write_mem_savestate();
    input_write_mem_savestate();
    transfer_section(MAIN_SECTION_SIZE, transfer_main<record_writer>);
    transfer_section(CHIPS_SECTION_SIZE, transfer_chips<record_writer>);
    uint8_t *memories = std::exchange(g_state_buffer_ptr, g_state_buffer_ptr + gap);
    sound_write_mem_savestate();
    video_write_mem_savestate();
    g_state_buffer_ptr += GAME_MARK_SIZE;
    transfer_section(MACHINE_SECTION_SIZE, transfer_machine<record_writer>);
    return memories;
}

uint8_t *read_records(const uint8_t *buffer, size_t gap)
{
    g_state_buffer_ptr = const_cast<uint8_t *>(buffer); // the readers share the writers' cursor
    cpu_read_mem_savestate();
    input_read_mem_savestate();
    transfer_section(MAIN_SECTION_SIZE, transfer_main<record_reader>);
    transfer_section(CHIPS_SECTION_SIZE, transfer_chips<record_reader>);
    uint8_t *memories = std::exchange(g_state_buffer_ptr, g_state_buffer_ptr + gap);
    sound_read_mem_savestate();
    video_read_mem_savestate();
    g_state_buffer_ptr += GAME_MARK_SIZE;
    transfer_section(MACHINE_SECTION_SIZE, transfer_machine<record_reader>);
    return memories;
}

bool records_are_possible(const uint8_t *memories)
{
    const uint8_t *registers = memories + MEMORIES_SECTION_SIZE - IO_PAGE_SIZE;
    return cpu_state_is_possible() && timers_state_is_possible() && backup_state_is_possible() &&
           rtc_state_is_possible() && dma_state_is_possible() && sound_state_is_possible() &&
           serial_state_is_possible() &&
           timing_state_is_possible(load_le16(registers + REG_DISPSTAT),
                                    load_le16(registers + REG_VCOUNT));
}

// What a state written before the machine section leaves out: nothing of the earlier machine
// shapes the future, and the rest is worked out as well as it can be.
void take_up_older_state()
{
    timing_loop.slice_overrun = 0;
    dma_bus = {};
    // The saving machine renders the sound next as a frame begins or, at power-on, once the game
    // writes its registers: a rendering of the loaded one's own would come at another cycle.
    gb_mix.gbc_sound_update = false;
    const bool has_taken_interrupt = spsr[MODE_IRQ] != 0;
    bios_read_protect = has_taken_interrupt ? BIOS_PROTECT_AFTER_IRQ : BIOS_PROTECT_AFTER_BOOT;
    resume_serial();
}

// Sets what the state does not hold, which the loaded machine derives.
void derive_the_rest()
{
    forget_ram_code();
    if (set_access_timing(io16(REG_WAITCNT)))
        forget_all_code(); // it was translated for other costs
    oam_update = 1;
    palette_update = 1;
    mark_all_vram_written();
    note_fifo_queues();
    note_sound_timer_pace();
    reg[CHANGED_PC_STATUS] = 1;
    if (has_machine_section)
        place_pending_sound(pending_sound);
    else
        take_up_older_state();
}

} // namespace

void save_state_buffer(uint8_t *buffer)
{
    uint8_t *memories = write_records(buffer, MEMORIES_SECTION_SIZE);
    std::fill(g_state_buffer_ptr, buffer + SAVESTATE_SIZE, 0);
    uint32_t mark = gamepak_mark;
    uint32_t check = ~mark;
    transfer_game_mark(record_writer({buffer + GAME_MARK_OFFSET, GAME_MARK_SIZE}), mark, check);
    g_state_buffer_ptr = memories;
    transfer_section(MEMORIES_SECTION_SIZE, transfer_memories<record_writer>);
}

bool load_state_buffer(const uint8_t *buffer)
{
    static uint8_t previous[ROOM_FOR_RECORDS];
    write_records(previous, 0);

    uint8_t *memories = read_records(buffer, MEMORIES_SECTION_SIZE);
    if (!records_are_possible(memories)) {
        read_records(previous, 0);
        return false;
    }
    g_state_buffer_ptr = memories;
    transfer_section(MEMORIES_SECTION_SIZE, transfer_memories<record_reader>);
    derive_the_rest();
    return true;
}

namespace {

// The cartridge that the blob is marked with, if it is marked.
std::optional<uint32_t> game_mark_of(const uint8_t *buffer)
{
    uint32_t mark = 0;
    uint32_t check = 0;
    transfer_game_mark(record_reader({buffer + GAME_MARK_OFFSET, GAME_MARK_SIZE}), mark, check);
    return check == ~mark ? std::optional(mark) : std::nullopt;
}

} // namespace

bool is_state_of_another_game(const uint8_t *buffer)
{
    const std::optional<uint32_t> mark = game_mark_of(buffer);
    return mark && *mark != gamepak_mark;
}

bool is_state_of_this_game(const uint8_t *buffer)
{
    return game_mark_of(buffer) == gamepak_mark;
}

} // namespace gba
