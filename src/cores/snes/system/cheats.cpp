/*
 * Patches single bytes of the running game and undoes the patches without losing what they
 * replaced. The first write of an entry records the old byte, and taking the entry back restores
 * it. Entries at one address form a stack in list order, so they are undone from the last to the
 * first. Changes to the list unwind that stack before they alter an entry. Fixed-size records
 * carry the list to and from its file.
 */
#include "cores/snes/system/cheats.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <span>
#include <vector>

#include "cores/snes/system/bus.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

// Eight bytes of fields, 47 of name and 1 of padding, as transfer() lays them out; the two must
// change together.
constexpr size_t RECORD_SIZE = 56;
constexpr uint16_t RECORD_MARK = 0xFCFE;
constexpr uint8_t FLAG_DISABLED = 0x04;
constexpr uint8_t FLAG_SAVED = 0x08;

std::span<CheatEntry> cheats()
{
    return std::span(Cheat.Entries).first(Cheat.Count);
}

void patch(uint32_t address, uint8_t byte)
{
    // What the read map places in host memory is changed there directly, even ROM; the rest goes
    // through a bus write.
    const BlockEntry entry = Memory.BlockRead[block_of(address)];
    if (is_host_memory(entry))
        *host_byte(entry, address) = byte;
    else
        MvxSetByte(byte, address);
}

void write(CheatEntry &cheat)
{
    // Only the first write saves the byte, or the repeats in later frames would save the cheat's
    // own value as the original.
    if (!cheat.Saved)
        cheat.SavedValue = MvxGetByte(cheat.Address);
    cheat.Saved = true;
    patch(cheat.Address, cheat.Value);
}

void take_back(CheatEntry &cheat)
{
    if (!cheat.Saved)
        return;
    cheat.Saved = false;
    patch(cheat.Address, cheat.SavedValue);
}

void take_back_if_enabled(CheatEntry &cheat)
{
    if (cheat.Enabled)
        take_back(cheat);
}

// Takes one cheat back from under the later ones at its address, which saved its value as the
// original. They are written again with the next frame.
void take_back_with_followers(uint32_t index)
{
    const uint32_t address = Cheat.Entries[index].Address;
    // If a byte of 10 was patched to 20 and then to 30, the entries saved 10 and 20. Undoing the
    // later one first gives 20, then 10.
    for (uint32_t i = Cheat.Count; i-- > index;) {
        if (Cheat.Entries[i].Address == address)
            take_back_if_enabled(Cheat.Entries[i]);
    }
}

// Serves both directions: a writer takes its values from the locals, while a reader replaces them
// before they are unpacked into the entry.
template <typename Io> void transfer(Io &io, CheatEntry &cheat)
{
    uint8_t flags = (cheat.Enabled ? 0 : FLAG_DISABLED) | (cheat.Saved ? FLAG_SAVED : 0);
    uint16_t offset = cheat.Address & 0xFFFF;
    uint8_t bank = cheat.Address >> 16;
    uint16_t mark = RECORD_MARK;
    io.u8(flags);
    io.u8(cheat.Value);
    io.u16(offset);
    io.u8(bank);
    io.u8(cheat.SavedValue);
    io.u16(mark);
    // The last character is not in the file, so a loaded name keeps the terminating zero of a
    // fresh entry.
    io.bytes(cheat.Name.data(), cheat.Name.size() - 1);
    io.padding(1);
    if (mark != RECORD_MARK)
        io.fail();
    cheat.Enabled = !(flags & FLAG_DISABLED);
    cheat.Saved = flags & FLAG_SAVED;
    cheat.Address = bank << 16 | offset;
}

} // namespace

void MvxAddCheat(bool enable, bool save_current_value, uint32_t address, uint8_t byte)
{
    if (Cheat.Count == MAX_CHEATS)
        return;
    CheatEntry &cheat = Cheat.Entries[Cheat.Count++];
    cheat = {.Address = address, .Value = byte, .Enabled = enable, .Saved = save_current_value};
    if (save_current_value)
        cheat.SavedValue = MvxGetByte(address);
    if (enable)
        write(cheat);
}

void set_cheat(uint32_t index, bool enable, uint32_t address, uint8_t byte)
{
    if (index > Cheat.Count || index >= MAX_CHEATS)
        return;
    // All are written afresh, so that cheats on one byte stay stacked in the order of the list.
    MvxRemoveCheats();
    Cheat.Count = std::max(Cheat.Count, index + 1);
    Cheat.Entries[index] = {.Address = address, .Value = byte, .Enabled = enable};
    Settings.ApplyCheats = true;
    MvxApplyCheats();
}

void MvxDeleteCheat(uint32_t index)
{
    if (index >= Cheat.Count)
        return;
    take_back_with_followers(index);
    std::shift_left(cheats().begin() + index, cheats().end(), 1);
    --Cheat.Count;
}

void MvxDeleteCheats()
{
    MvxRemoveCheats();
    Cheat.Count = 0;
}

void MvxEnableCheat(uint32_t index)
{
    if (index >= Cheat.Count || Cheat.Entries[index].Enabled)
        return;
    // With the later cheats off the byte, write() saves what lies beneath them and not one of
    // their values.
    take_back_with_followers(index);
    Cheat.Entries[index].Enabled = true;
    write(Cheat.Entries[index]);
}

void MvxDisableCheat(uint32_t index)
{
    if (index >= Cheat.Count || !Cheat.Entries[index].Enabled)
        return;
    // Must come before the flag is cleared, since only enabled entries are taken back.
    take_back_with_followers(index);
    Cheat.Entries[index].Enabled = false;
}

void MvxApplyCheat(uint32_t index)
{
    if (index < Cheat.Count)
        write(Cheat.Entries[index]);
}

void MvxApplyCheats()
{
    if (!Settings.ApplyCheats)
        return;
    for (CheatEntry &cheat : cheats()) {
        if (cheat.Enabled)
            write(cheat);
    }
}

void MvxRemoveCheat(uint32_t index)
{
    if (index >= Cheat.Count)
        return;
    take_back_with_followers(index);
    // Reaches a disabled cheat that MvxApplyCheat wrote; an enabled one is already back, and
    // nothing more happens.
    take_back(Cheat.Entries[index]);
}

void MvxRemoveCheats()
{
    std::for_each(cheats().rbegin(), cheats().rend(), take_back_if_enabled);
}

bool MvxLoadCheatFile(const std::string &path)
{
    Cheat.Count = 0;
    const std::unique_ptr<VFILE> file = zelto_fopen(path, VFILE_MODE_READ);
    if (!file)
        return false;
    std::array<uint8_t, RECORD_SIZE> record;
    while (zelto_fread(*file, record.data(), record.size()) == RECORD_SIZE) {
        CheatEntry cheat;
        record_reader reader(record);
        transfer(reader, cheat);
        // A wrong mark gives false. A full list gives true, and the remaining records are ignored.
        if (!reader.ok() || Cheat.Count == MAX_CHEATS)
            return reader.ok();
        Cheat.Entries[Cheat.Count++] = cheat;
    }
    return true;
}

bool MvxSaveCheatFile(const std::string &path)
{
    // A file that does not exist is already the wanted result.
    if (Cheat.Count == 0)
        return std::remove(path.c_str()) == 0 || errno == ENOENT;
    std::vector<uint8_t> records(Cheat.Count * RECORD_SIZE);
    record_writer writer(records);
    for (CheatEntry cheat : cheats())
        transfer(writer, cheat);
    return file_replace(path, records);
}

} // namespace snes
