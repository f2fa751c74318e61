// The cheat list and its file. A cheat is a one-byte patch at a bus address, written again at
// the end of every frame. It goes through the read map, so it can patch ROM as well as RAM.
// An index at or beyond the count is ignored everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace snes {

constexpr uint32_t MAX_CHEATS = 800;

struct CheatEntry {
    uint32_t Address = 0;
    uint8_t Value = 0;
    uint8_t SavedValue = 0;
    bool Enabled = false;
    bool Saved = false;          // Value has been written, and SavedValue is what it replaced
    std::array<char, 48> Name{}; // terminated
};

struct CheatData {
    std::array<CheatEntry, MAX_CHEATS> Entries{};
    uint32_t Count = 0;
};

inline CheatData Cheat;

// Appends a cheat unless the list is full, and writes it when it is enabled.
void MvxAddCheat(bool enable, bool save_current_value, uint32_t address, uint8_t byte);

// Replaces an entry, taking back what it wrote, or appends when the index is the count.
void set_cheat(uint32_t index, bool enable, uint32_t address, uint8_t byte);

// Take cheats back and drop them from the list.
void MvxDeleteCheat(uint32_t index);
void MvxDeleteCheats();

void MvxEnableCheat(uint32_t index);
void MvxDisableCheat(uint32_t index);

// Writes one cheat, enabled or not.
void MvxApplyCheat(uint32_t index);

// Writes every enabled cheat, unless Settings.ApplyCheats is off.
void MvxApplyCheats();

// Take cheats back but leave the list as it is.
void MvxRemoveCheat(uint32_t index);
void MvxRemoveCheats();

// Replaces the list by the file's records. False for a missing file, or at a damaged record;
// those before it stay.
bool MvxLoadCheatFile(const std::string &path);

// An empty list deletes the file.
bool MvxSaveCheatFile(const std::string &path);

} // namespace snes
