/*
 * Keeps the current cheat list and carries its enabled codes to the core. Editing functions change
 * only the list; the core sees a change when apply runs, which happens through
 * cheat_manager_apply_cheats or the toggle hotkey. Loading builds a new list and swaps it in, and
 * saving writes the current one under numbered keys. Lookups by index go through has_entry, which
 * covers both a missing list and an index outside it.
 */
#include "runtime/cheats.h"

#include "online/razorov.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/utils/allocation.h"

#include <array>

namespace {

constexpr size_t REPORT_LENGTH = 256;

// The one list that the index-based functions use. Replacing or resizing it makes pointers to its
// entries and texts invalid.
std::unique_ptr<cheat_manager_t> current;

bool has_entry(const cheat_manager_t *manager, unsigned index)
{
    return manager && index < manager->cheats.size();
}

item_cheat *current_entry(unsigned index)
{
    return has_entry(current.get(), index) ? &current->cheats[index] : nullptr;
}

// An entry without a description is shown by its code, so it never appears blank while it has one.
const std::string &shown_text(const item_cheat &cheat)
{
    return cheat.desc.empty() ? cheat.code : cheat.desc;
}

// The member pointer chooses the field, so the code and the description share the same checks. An
// empty text becomes null.
const char *text_or_null(unsigned index, std::string item_cheat::*text)
{
    const item_cheat *cheat = current_entry(index);
    return cheat && !(cheat->*text).empty() ? (cheat->*text).c_str() : nullptr;
}

// Index 0 and "desc" give "cheat0_desc". Loading and saving both build their keys here, so the two
// always agree.
std::string entry_key(unsigned index, const char *field)
{
    return string_format("cheat%u_%s", index, field);
}

bool resize(cheat_manager_t &manager, unsigned size)
{
    if (size > MAX_CHEATS || !try_resize(manager.cheats, size))
        return false;
    // Keeps the selection inside the list. With entry 5 selected, shrinking to 3 entries selects
    // entry 2; shrinking to none resets it to 0.
    if (manager.ptr >= size)
        manager.ptr = size > 0 ? size - 1 : 0;
    return true;
}

void move_selection(cheat_manager_t *manager, int step)
{
    if (!has_entry(manager, 0))
        return;
    const unsigned size = manager->cheats.size();
    // The size is added first because the sum is unsigned. In a list of 3, going back from entry 0
    // gives 0 + 3 - 1 = 2; without the addition the sum would wrap around to 4294967295, whose
    // remainder is 0, and the selection would stay put.
    manager->ptr = (manager->ptr + size + step) % size;
    cheat_manager_update(manager, manager->ptr);
}

void apply(const cheat_manager_t &manager)
{
    // The core's old cheats are cleared first, because only enabled entries are sent and a
    // disabled one would otherwise stay active.
    core_ctl(CORE_CTL_ZELTO_CHEAT_RESET);
    unsigned handed_over = 0;
    for (const item_cheat &cheat : manager.cheats) {
        if (!cheat.state || cheat.code.empty())
            continue;
        // Numbers count only the entries sent. If entry 1 of 0, 1 and 2 is off, entries 0 and 2
        // reach the core as 0 and 1.
        zelto_ctx_cheat_info_t info = {handed_over++, true, cheat.code.c_str()};
        core_ctl(CORE_CTL_ZELTO_CHEAT_SET, &info);
    }
    bool cheating = handed_over > 0;
    // Sent even when no cheat is left, so that the client also learns when cheating has ended.
    razorov_ctl(RAZOROV_CTL_APPLY_CHEATS, &cheating);
}

} // namespace

std::unique_ptr<cheat_manager_t> cheat_manager_new(unsigned size)
{
    auto manager = std::make_unique<cheat_manager_t>();
    return resize(*manager, size) ? std::move(manager) : nullptr;
}

bool cheat_manager_alloc_if_empty()
{
    if (!current)
        current = cheat_manager_new(0);
    return current != nullptr;
}

bool cheat_manager_realloc(unsigned size)
{
    return current && resize(*current, size);
}

void cheat_manager_free()
{
    current.reset();
}

void cheat_manager_state_free()
{
    cheat_manager_free();
}

bool cheat_manager_load(const std::string &path)
{
    const auto conf = config_file_new(path);
    unsigned count = 0;
    if (!conf || !config_get_uint(*conf, "cheats", count) || count == 0)
        return false;
    // The list is filled apart from the current one, so the failures above leave that untouched.
    // The new list starts with its first entry selected.
    auto manager = cheat_manager_new(count);
    if (!manager)
        return false;

    for (unsigned i = 0; i < count; i++) {
        item_cheat &cheat = manager->cheats[i];
        config_get_string(*conf, entry_key(i, "desc"), cheat.desc);
        config_get_string(*conf, entry_key(i, "code"), cheat.code);
        config_get_bool(*conf, entry_key(i, "enable"), cheat.state);
    }
    current = std::move(manager);
    return true;
}

bool cheat_manager_save(std::string_view name)
{
    const std::string path =
        fill_pathname_join(config_get_ptr()->cheat_database, std::string(name) + ".cht");
    const auto conf = config_file_new_for_update(path);
    if (!conf || !current)
        return false;

    config_set_int(*conf, "cheats", cheat_manager_get_size());
    for (unsigned i = 0; const item_cheat *cheat = current_entry(i); i++) {
        // Saves the text as shown, so an entry without a description gets its code as description
        // once the file is loaded again.
        config_set_string(*conf, entry_key(i, "desc"), shown_text(*cheat));
        config_set_string(*conf, entry_key(i, "code"), cheat->code);
        config_set_bool(*conf, entry_key(i, "enable"), cheat->state);
    }
    return config_file_write(*conf, path);
}

unsigned cheat_manager_get_size()
{
    return current ? current->cheats.size() : 0;
}

unsigned cheat_manager_get_buf_size()
{
    return cheat_manager_get_size();
}

const char *cheat_manager_get_code(unsigned index)
{
    return text_or_null(index, &item_cheat::code);
}

const char *cheat_manager_get_desc(unsigned index)
{
    return text_or_null(index, &item_cheat::desc);
}

bool cheat_manager_get_code_state(unsigned index)
{
    const item_cheat *cheat = current_entry(index);
    return cheat && cheat->state;
}

void cheat_manager_set_code(unsigned index, std::string_view code)
{
    if (item_cheat *cheat = current_entry(index)) {
        // Changes the list only; cheat_manager_apply_cheats must follow for the core to use the
        // code.
        cheat->code = code;
        cheat->state = true;
    }
}

void cheat_manager_toggle_index(unsigned index)
{
    if (item_cheat *cheat = current_entry(index)) {
        cheat->state = !cheat->state;
        cheat_manager_update(current.get(), index);
    }
}

void cheat_manager_apply_cheats()
{
    if (current)
        apply(*current);
}

void cheat_manager_update(const cheat_manager_t *manager, unsigned index)
{
    if (!has_entry(manager, index))
        return;
    const item_cheat &cheat = manager->cheats[index];
    std::array<char, REPORT_LENGTH> report;
    string_format_to(report, "Cheat: #%u [%s]: %s", index, cheat.state ? "ON" : "OFF",
                     shown_text(cheat).c_str());
    runloop_announce(report.data());
}

void cheat_manager_index_next(cheat_manager_t *manager)
{
    move_selection(manager, 1);
}

void cheat_manager_index_prev(cheat_manager_t *manager)
{
    move_selection(manager, -1);
}

void cheat_manager_toggle(cheat_manager_t *manager)
{
    if (!manager || !has_entry(manager, manager->ptr))
        return;
    // The state is switched before the list is applied, so the core gets the new state, and the
    // report comes last and shows it too.
    bool &state = manager->cheats[manager->ptr].state;
    state = !state;
    apply(*manager);
    cheat_manager_update(manager, manager->ptr);
}

void cheat_manager_state_checks(bool index_plus, bool index_minus, bool toggle)
{
    // If several hotkeys come in the same frame, next wins over previous, and both win over the
    // toggle.
    if (index_plus)
        cheat_manager_index_next(current.get());
    else if (index_minus)
        cheat_manager_index_prev(current.get());
    else if (toggle)
        cheat_manager_toggle(current.get());
}
