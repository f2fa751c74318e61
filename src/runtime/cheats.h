// The list of cheat codes for the running game, its hotkeys and its ".cht" files.
//
// Codes are not interpreted here, and reach the core only when the list is applied. There is at
// most one current list; without one, and with an index outside it, every function does nothing
// and returns null, false or 0. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The most entries that a list may have, far more than any game's collection.
constexpr unsigned MAX_CHEATS = 1 << 16;

struct item_cheat {
    std::string desc;
    std::string code;
    bool state = false; ///< Enabled.
};

struct cheat_manager_t {
    std::vector<item_cheat> cheats;
    unsigned ptr = 0; ///< The entry that the hotkeys have selected.
};

/// A separate list of `size` empty entries, or null when that is too many.
std::unique_ptr<cheat_manager_t> cheat_manager_new(unsigned size);

/// Makes an empty list current unless there is a current list.
bool cheat_manager_alloc_if_empty();

/// Changes the number of entries; those that fit are kept and new ones are empty.
bool cheat_manager_realloc(unsigned size);

/// Both drop the current list.
void cheat_manager_free();
void cheat_manager_state_free();

/// Makes a file's list current. False, with nothing changed, when the file cannot be read or its
/// count is 0 or too large.
bool cheat_manager_load(const std::string &path);

/// Writes the current list to "NAME.cht" in the cheat directory.
bool cheat_manager_save(std::string_view name);

unsigned cheat_manager_get_size();
unsigned cheat_manager_get_buf_size();

/// Null for an entry that has none. The text lives until the list next changes.
const char *cheat_manager_get_code(unsigned index);
const char *cheat_manager_get_desc(unsigned index);
bool cheat_manager_get_code_state(unsigned index);

/// Sets an entry's code and enables the entry.
void cheat_manager_set_code(unsigned index, std::string_view code);

/// Switches an entry and reports it on screen, without telling the core.
void cheat_manager_toggle_index(unsigned index);

/// Replaces the core's cheats by the enabled entries that have a code, numbered from 0, and tells
/// the achievements client whether there are any.
void cheat_manager_apply_cheats();

/// Reports an entry on screen and in the log.
void cheat_manager_update(const cheat_manager_t *manager, unsigned index);

/// Move the selection, wrapping at the ends, and report the selected entry.
void cheat_manager_index_next(cheat_manager_t *manager);
void cheat_manager_index_prev(cheat_manager_t *manager);

/// Switches the selected entry, applies the list and reports the entry.
void cheat_manager_toggle(cheat_manager_t *manager);

/// Acts on the first of the three newly pressed hotkeys.
void cheat_manager_state_checks(bool index_plus, bool index_minus, bool toggle);
