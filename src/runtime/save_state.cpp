#include "runtime/save_state.h"

#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/runloop_messages.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr int AUTO_SLOT = -1;

std::string slot_path(int slot)
{
    const std::string suffix = slot > 0 ? std::to_string(slot) : slot < 0 ? ".auto" : "";
    return fill_pathname_noext(global_get_ptr()->name.savestate, suffix);
}

void log_state_size(size_t size)
{
    KESTA_LOG("%s: %zu %s.\n", msg_hash_to_str(MSG_STATE_SIZE), size, msg_hash_to_str(MSG_BYTES));
}

std::string failure_text(uint32_t message, const std::string &path)
{
    return string_format("%s \"%s\".", msg_hash_to_str(message), path.c_str());
}

bool fail(uint32_t message, const std::string &path)
{
    KESTA_ERR("%s\n", failure_text(message, path).c_str());
    return false;
}

std::string slot_name(int slot)
{
    return slot < 0 ? "#-1 (auto)" : string_format("#%d", slot);
}

std::string success_text(uint32_t message, int slot)
{
    return string_format("%s %s.", msg_hash_to_str(message), slot_name(slot).c_str());
}

// Set by the core when the state that it refuses, or is asked about, was taken in another game.
bool refused_as_another_games;

uint32_t load_failure()
{
    return refused_as_another_games ? MSG_STATE_OF_ANOTHER_GAME : MSG_FAILED_TO_LOAD_STATE;
}

// Set while a save is refused because the file holds something else than this game's state.
bool refused_to_replace;

uint32_t save_failure()
{
    return refused_to_replace ? MSG_STATE_NOT_REPLACED : MSG_FAILED_TO_SAVE_STATE_TO;
}

// Set while the core is only asked whether a state is the loaded game's; `probe_heard` once it
// has asked whether it is being probed, which a core that loads nothing on a probe does.
bool probing;
bool probe_heard;

// Whether the program made the state's name from the game's, rather than the command line giving
// the file: a folder given with -S is filled with names of the program's own.
bool is_own_slot(const std::string &path)
{
    const global_t &global = *global_get_ptr();
    if (!global.has_set.state_path)
        return true;
    const std::string own = std::string(kesta_content_file_name()) + ".state";
    return std::string_view(path_basename(path)).starts_with(own);
}

// A state takes the place of nothing but a state of the same game: a file that -S names may be
// a list of another game's states, or no state at all. In the game's own slot a state that names
// no game, as those written before states were marked do, is taken for this game's, since it
// loads as such. The core is the judge: it is given the file to load as a probe, and says so
// when the file is marked with another game. A core that knows no probes loads it, and is then
// given the state that has just been taken, which puts the game back as it was.
bool may_replace(const std::string &path, std::span<const uint8_t> state)
{
    std::vector<uint8_t> stored;
    // A state of this core is as long as the one it takes now.
    switch (zelto_read_saved_data(path, stored, state.size() + 1)) {
    case saved_data::absent:
        return true;
    case saved_data::unreadable:
        return false;
    case saved_data::read:
        break;
    }
    if (stored.empty() || std::ranges::equal(stored, state))
        return true;
    if (stored.size() != state.size())
        return false;
    probing = true;
    probe_heard = false;
    bool of_another_game;
    const bool taken = content_unserialize(stored, of_another_game);
    probing = false;
    if (!probe_heard) {
        core_unserialize(state);
        return taken;
    }
    return taken || (!of_another_game && is_own_slot(path));
}

bool unserialize_keeping_save_memory(std::span<const uint8_t> state)
{
    const std::vector<ram_type> &files = global_get_ptr()->savefiles;
    KESTA_LOG("%s.\n", msg_hash_to_str(MSG_BLOCKING_SRAM_OVERWRITE));

    std::vector<std::vector<uint8_t>> kept;
    for (const ram_type &file : files) {
        const std::span<uint8_t> block = core_memory(file.type);
        kept.emplace_back(block.begin(), block.end());
    }
    const bool loaded = core_unserialize(state);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::span<uint8_t> block = core_memory(files[i].type);
        std::copy_n(kept[i].begin(), std::min(kept[i].size(), block.size()), block.begin());
    }
    return loaded;
}

// The slot that a file holds, or 0 when its name is not the prefix followed by a number.
int slot_of(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return 0;
    int slot = 0;
    const char *end = name.data() + name.size();
    return std::from_chars(name.data() + prefix.size(), end, slot).ptr == end ? slot : 0;
}

} // namespace

bool content_save_state(const std::string &path)
{
    KESTA_LOG("%s: \"%s\".\n", msg_hash_to_str(MSG_SAVING_STATE), path.c_str());
    std::vector<uint8_t> state;
    if (!try_resize(state, core_serialize_size()) || state.empty())
        return false;
    log_state_size(state.size());
    refused_to_replace = false;
    if (!core_serialize(state))
        return fail(MSG_FAILED_TO_SAVE_STATE_TO, path);
    if (!may_replace(path, state)) {
        refused_to_replace = true;
        return fail(MSG_STATE_NOT_REPLACED, path);
    }
    return file_replace(path, state) || fail(MSG_FAILED_TO_SAVE_STATE_TO, path);
}

bool content_is_probing_state()
{
    probe_heard = true;
    return probing;
}

bool content_unserialize(std::span<const uint8_t> state, bool &of_another_game)
{
    refused_as_another_games = false;
    const bool loaded = core_unserialize(state);
    of_another_game = !loaded && refused_as_another_games;
    return loaded;
}

void content_refuse_state_of_another_game()
{
    refused_as_another_games = true;
}

bool content_load_state(const std::string &path)
{
    KESTA_LOG("%s: \"%s\".\n", msg_hash_to_str(MSG_LOADING_STATE), path.c_str());
    std::vector<uint8_t> state;
    if (!zelto_try_read_file(path, state))
        return fail(MSG_FAILED_TO_LOAD_STATE, path);
    log_state_size(state.size());

    const bool keep =
        config_get_ptr()->block_sram_overwrite && !global_get_ptr()->savefiles.empty();
    refused_as_another_games = false;
    return (keep ? unserialize_keeping_save_memory(state) : core_unserialize(state)) ||
           fail(load_failure(), path);
}

void event_main_state(event_command command)
{
    const int slot = config_get_ptr()->state_slot;
    const std::string path = slot_path(slot);

    std::string text;
    if (core_serialize_size() == 0)
        text = msg_hash_to_str(MSG_CORE_DOES_NOT_SUPPORT_SAVESTATES);
    else if (command == EVENT_CMD_SAVE_STATE)
        text = content_save_state(path) ? success_text(MSG_SAVED_STATE_TO_SLOT, slot)
                                        : failure_text(save_failure(), path);
    else if (!path_is_valid(path))
        text = string_format(msg_hash_to_str(MSG_STATE_SLOT_EMPTY), slot_name(slot).c_str());
    else
        text = content_load_state(path) ? success_text(MSG_LOADED_STATE_FROM_SLOT, slot)
                                        : failure_text(load_failure(), path);
    runloop_announce(shortened_notice(text), true, 2);
}

bool event_save_auto_state()
{
    if (!config_get_ptr()->savestate_auto_save || kesta_ctl(KESTA_CTL_IS_DUMMY_CORE) ||
        content_ctl(CONTENT_CTL_DOES_NOT_NEED_CONTENT) || kesta_hardcore_mode())
        return false;

    const std::string path = slot_path(AUTO_SLOT);
    const bool saved = content_save_state(path);
    KESTA_LOG("Auto save state to \"%s\" %s.\n", path.c_str(), saved ? "succeeded" : "failed");
    // The game is closing, so the player reads this where the program was started.
    if (!saved)
        kesta_notice("%s\n", failure_text(save_failure(), path).c_str());
    return true;
}

void event_load_auto_state()
{
    const auto &netplay = global_get_ptr()->netplay;
    const std::string path = slot_path(AUTO_SLOT);
    if (!config_get_ptr()->savestate_auto_load || (netplay.enable && !netplay.is_spectate) ||
        kesta_hardcore_mode() || !path_file_exists(path))
        return;

    const bool loaded = content_load_state(path);
    KESTA_LOG("Found auto savestate in: %s\n", path.c_str());
    const std::string text = !loaded && refused_as_another_games
                                 ? failure_text(MSG_STATE_OF_ANOTHER_GAME, path)
                                 : string_format("Auto-loading savestate from \"%s\" %s.",
                                                 path.c_str(), loaded ? "succeeded" : "failed");
    runloop_msg_queue_push(text, 1, NOTICE_FRAMES, false);
    KESTA_LOG("%s\n", text.c_str());
}

void event_set_savestate_auto_index()
{
    settings_t &settings = *config_get_ptr();
    if (!settings.savestate_auto_index)
        return;
    const std::string &base = global_get_ptr()->name.savestate;
    const auto files = dir_list_new(fill_pathname_basedir(base), nullptr, false, false);
    if (!files)
        return;

    settings.state_slot = 0;
    for (const string_list_elem &file : *files)
        settings.state_slot =
            std::max(settings.state_slot, slot_of(path_basename(file.data), path_basename(base)));
    KESTA_LOG("Found last state slot: #%d\n", settings.state_slot);
}
