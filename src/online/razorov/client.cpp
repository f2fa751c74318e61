/*
 * Holds the achievement sets of the loaded game and tests them against the core's memory. A load
 * drops the previous sets, then passes the settings, the core's memory, the server address and the
 * game's identity before it logs in and fetches, so a load that fails on the way leaves nothing to
 * test. A test looks up the memory blocks afresh and retires an entry once it is earned. The menu
 * reads the same sets through one numbering that spans both of them.
 */
#include "online/razorov.h"

#include "frontend/program_traits.h"
#include "intl/msg_hash.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_entries.h"
#include "menu/menu_file_type.h"
#include "online/razorov/game_id.h"
#include "online/razorov/service.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// In the order in which the conditions' addresses run through them.
constexpr std::array<unsigned, 4> MEMORY_IDS = {ZELTO_MEMORY_SYSTEM_RAM, ZELTO_MEMORY_SAVE_RAM,
                                                ZELTO_MEMORY_VIDEO_RAM, ZELTO_MEMORY_RTC};

using core_memories_t = std::array<razorov_memory_block_t, MEMORY_IDS.size()>;

struct {
    bool loaded = false;
    razorov_sets_t sets;       // empty unless loaded
    razorov_session_t session; // outlasts the game
} razorov_locals;

bool cheats_are_enabled;
// Sticky: it stays true after cheats are switched off, which keeps the tests suspended until
// RAZOROV_CTL_SET_CHEATS brings it back to the present state. Unloading a game does not clear it.
bool cheats_were_enabled;

const auto &options()
{
    return config_get_ptr()->razorov;
}

// The order of the blocks matters, since an address beyond one block counts on into the next: with
// 2048 bytes of system RAM, address 2050 is byte 2 of the save RAM.
core_memories_t core_memories()
{
    core_memories_t blocks;
    std::ranges::transform(MEMORY_IDS, blocks.begin(), [](unsigned id) {
        zelto_ctx_memory_info_t memory = {.id = id};
        core_ctl(CORE_CTL_ZELTO_GET_MEMORY, &memory);
        return razorov_memory_block_t{static_cast<const uint8_t *>(memory.data), memory.size};
    });
    return blocks;
}

// ---- Loading

bool unload()
{
    razorov_locals.sets = {};
    // Clears the flag and answers with its old value, so a second unload in a row returns false.
    return std::exchange(razorov_locals.loaded, false);
}

bool refuse(const char *notice)
{
    razorov_show_notice(notice);
    return false;
}

bool load_sets(unsigned game_id)
{
    int64_t budget = RAZOROV_BUDGET;
    if (!razorov_login(razorov_locals.session, budget))
        return false;
    std::optional<razorov_sets_t> sets = razorov_get_sets(razorov_locals.session, game_id, budget);
    if (!sets)
        return false;

    // Stored only now that login and fetch have both succeeded. After a failure the state stays as
    // empty as unload() left it.
    razorov_locals.sets = std::move(*sets);
    razorov_locals.loaded = true;
    razorov_playing(razorov_locals.session, game_id);
    return true;
}

bool load(const zelto_game_info *game)
{
    constexpr char NO_MEMORY[] = "This core doesn't support achievements";
    constexpr char NOT_LOADED[] = "Error loading achievements";

    // Must come before the early returns, or the previous game's achievements would go on being
    // tested against the new content.
    unload();
    // Having nothing to load counts as success and shows no notice, unlike the refusals below.
    if (!options().enable || !game)
        return true;
    // One block with a size is enough. Without any, every address would read 0, so the load ends
    // before the network is used.
    if (std::ranges::none_of(core_memories(), &razorov_memory_block_t::size)) {
        KESTA_LOG("%s\n", NO_MEMORY);
        return refuse(NO_MEMORY);
    }
    if (options().server_url.empty()) {
        KESTA_LOG("RAZOROV razorov_server_url is not set\n");
        return refuse(NOT_LOADED);
    }

    const unsigned game_id =
        razorov_find_game_id(*game, string_or_empty(runloop_system_info().info.valid_extensions));
    if (game_id == 0)
        return refuse("This game doesn't feature achievements");
    return load_sets(game_id) || refuse(NOT_LOADED);
}

// ---- Playing

void award(razorov_entry_t &entry)
{
    KESTA_LOG("RAZOROV %s\n", entry.title.c_str());
    KESTA_LOG("RAZOROV %s\n", entry.description.c_str());
    runloop_msg_queue_push(entry.title, 0, NOTICE_FRAMES, false);
    razorov_show_notice(entry.description);
    razorov_unlocker(razorov_locals.session, entry.id, kesta_hardcore_mode());
    // Keeps the entry from being awarded again in the next frame, and moves it to the unlocked
    // section of the menu.
    entry.active = false;
}

void razorov_test_set(razorov_set_t &set, razorov_memory_t memory)
{
    for (razorov_entry_t &entry : set) {
        if (entry.active && razorov_test_condsets(entry.condsets, memory))
            award(entry);
    }
}

bool test()
{
    if (!razorov_locals.loaded)
        return false;
    // Nothing is evaluated while cheats count: hit counts stand still, and delta operands keep
    // what they read in the last tested frame.
    if (cheats_are_enabled || cheats_were_enabled)
        return true;
    if (!options().enable)
        return false;

    const core_memories_t memory = core_memories();
    razorov_test_set(razorov_locals.sets.core, memory);
    if (options().test_unofficial)
        razorov_test_set(razorov_locals.sets.unofficial, memory);
    return true;
}

void apply_cheats(bool enabled)
{
    cheats_are_enabled = enabled;
    cheats_were_enabled |= enabled;
}

// The rewind setting itself is not touched, so that leaving hardcore mode can tell whether
// rewinding has to be started again. Only entering the mode resets the game.
void toggle_hardcore_mode()
{
    const bool hardcore = kesta_hardcore_mode();
    if (hardcore)
        event_cmd_ctl(EVENT_CMD_RESET);
    if (config_get_ptr()->rewind_enable)
        event_cmd_ctl(hardcore ? EVENT_CMD_REWIND_DEINIT : EVENT_CMD_REWIND_INIT);
    if (hardcore)
        runloop_announce(msg_hash_to_str(MSG_HARDCORE_MODE_ENABLED), true, 0);
}

// ---- The menu, which numbers the official achievements first and the unofficial ones after them

bool get_description(razorov_ctx_desc_t &request)
{
    const razorov_sets_t &sets = razorov_locals.sets;
    const bool official = request.idx < sets.core.size();
    // With 10 official entries, index 12 becomes 2 in the unofficial set. An index beyond both
    // sets ends with no text and false.
    if (!official)
        request.idx -= sets.core.size();
    const razorov_set_t &set = official ? sets.core : sets.unofficial;
    const bool exists = request.idx < set.size();
    request.s = exists ? set[request.idx].description : "";
    return exists;
}

void push_line(file_list_t &list, const char *text)
{
    menu_entries_push(&list, text, "", MENU_SETTINGS_INFO_LINE, 0, 0);
}

// Rows are numbered by their place in the whole set, not among the rows shown, so an entry keeps
// its number when it changes section. With 10 official entries, the unofficial one at index 2 gets
// ACHIEVEMENT_ENTRY_BASE + 12, in line with the numbering that get_description() takes apart.
void push_achievements(file_list_t &list, const razorov_set_t &set, size_t first_number,
                       bool locked)
{
    for (size_t index = 0; index < set.size(); index++) {
        if (set[index].active == locked)
            menu_entries_push(&list, set[index].title, set[index].description,
                              ACHIEVEMENT_ENTRY_BASE + first_number + index, 0, 0);
    }
}

void push_section(file_list_t &list, const char *heading, bool locked)
{
    const razorov_sets_t &sets = razorov_locals.sets;
    push_line(list, heading);
    push_line(list, "");
    push_achievements(list, sets.core, 0, locked);
    if (options().test_unofficial)
        push_achievements(list, sets.unofficial, sets.core.size(), locked);
}

void populate_menu(menu_displaylist_info_t &screen)
{
    push_section(*screen.list, "Unlocked Achievements:", false);
    push_line(*screen.list, "");
    push_section(*screen.list, "Locked Achievements:", true);
}

} // namespace

bool razorov_ctl(razorov_ctl_state state, void *data)
{
    switch (state) {
    case RAZOROV_CTL_TEST:
        return test();
    case RAZOROV_CTL_LOAD:
        return load(static_cast<const zelto_game_info *>(data));
    case RAZOROV_CTL_APPLY_CHEATS:
        return ctl_with<bool>(data, apply_cheats);
    case RAZOROV_CTL_UNLOAD:
        return unload();
    case RAZOROV_CTL_TOGGLE_HARDCORE_MODE:
        // A program without a hardcore mode answers true and leaves the game and rewinding alone.
        return !program_traits.has_hardcore_mode || ctl_call(toggle_hardcore_mode);
    case RAZOROV_CTL_SET_CHEATS:
        return ctl_set(cheats_were_enabled, cheats_are_enabled);
    case RAZOROV_CTL_GET_DESCRIPTION:
        return ctl_with<razorov_ctx_desc_t>(data, get_description);
    case RAZOROV_CTL_POPULATE_MENU:
        return ctl_with<menu_displaylist_info_t>(data, populate_menu);
    case RAZOROV_CTL_NONE:
        break;
    }
    return true;
}
