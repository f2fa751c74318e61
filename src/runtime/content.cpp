/*
 * Brings the game files to the core and keeps what is needed to identify them and clean up
 * afterwards. Requests come in through `content_ctl`; its INIT state builds a list of entries, one
 * for a plain game or one per file of a subsystem, prepares them in order and hands them to the
 * core in a single call. Preparing may swap an entry's path for an extracted copy and may read its
 * bytes into memory. A failure on the way ends in `content_deinit`, which removes the copies and
 * resets the shared state. That state lives in unguarded variables of this namespace, so calls
 * must not overlap.
 */
#include "runtime/content.h"

#include "frontend/frontend_driver.h"
#include "frontend/program_traits.h"
#include "intl/msg_hash.h"
#include "library/playlist.h"
#include "online/razorov.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/content_file.h"
#include "runtime/content_start.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/patch.h"
#include "runtime/paths.h"
#include "runtime/runloop.h"
#include "runtime/runloop_messages.h"
#include "runtime/save_memory.h"
#include "runtime/save_state.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/mapped_file.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

bool content_is_inited;
// Read while the entry is built, so it has to be set before INIT. `content_deinit` clears it, also
// after a failed INIT, and it must then be set again.
bool core_does_not_need_content;
// Taken from the first file's bytes after patching, when they were read here and not by the core.
uint32_t content_crc;
std::string path_given_to_core;             // of the first file, when the core opens it itself
std::vector<std::string> temporary_content; // the files that this run has extracted

// One file on its way to the core.
struct content_entry {
    std::string path;
    zelto_subsystem_rom_info slot; // what the core wants of it
    // Stays empty when the core opens the path itself.
    std::vector<uint8_t> data = {};
};

bool unreadable(const std::string &path)
{
    KESTA_ERR("%s \"%s\".\n", msg_hash_to_str(MSG_COULD_NOT_READ_CONTENT_FILE), path.c_str());
    return false;
}

// The subsystem that the command line names, if it was given the files that it takes.
const zelto_subsystem_info *find_subsystem(const global_t &global)
{
    const zelto_subsystem_info *special =
        ruzidaze_find_subsystem_info(runloop_system_info().subsystem, global.subsystem);
    const size_t given = global.subsystem_fullpaths.size();
    // The null test has to come first, as the other branches read `special`.
    if (!special)
        KESTA_ERR("%s has no subsystem named \"%s\".\n", program_traits.self.name,
                  global.subsystem.c_str());
    else if (given == special->num_roms)
        return special;
    else
        KESTA_ERR("The subsystem \"%s\" takes %u game file%s, but %zu %s given.\n", special->desc,
                  special->num_roms, special->num_roms == 1 ? "" : "s", given,
                  given == 1 ? "was" : "were");
    return nullptr;
}

content_entry plain_entry()
{
    const zelto_system_info &core = runloop_system_info().info;
    // A core that can run without a game gets an empty path, even if a content path is set, as
    // long as the setting allows it. With the setting off the path is passed on, but it is still
    // not required, so an empty one is accepted too.
    const bool no_game =
        core_does_not_need_content && config_get_ptr()->set_supports_no_game_enable;
    return {no_game ? "" : runloop_content_path(),
            {.valid_extensions = core.valid_extensions,
             .need_fullpath = core.need_fullpath,
             .block_extract = core.block_extract,
             .required = !core_does_not_need_content}};
}

std::vector<content_entry> list_entries(const zelto_subsystem_info *special)
{
    if (!special)
        return {plain_entry()};
    std::vector<content_entry> entries;
    // `find_subsystem` has checked that there are as many paths as roms, so the index fits both
    // lists. The order of the paths decides which rom each one fills.
    for (unsigned i = 0; i < special->num_roms; ++i)
        entries.push_back({global_get_ptr()->subsystem_fullpaths[i], special->roms[i]});
    return entries;
}

void use_extracted(content_entry &entry, const std::string &copy)
{
    entry.path = copy;
    KESTA_LOG("Extracting file : %s\n", copy.c_str());
    // Noting the copy here is what gets it deleted later by `remove_temporary_content`.
    temporary_content.push_back(copy);
}

// The folder of copies goes into the cache directory when there is one.
std::string cache_directory()
{
    const std::string &cache = config_get_ptr()->cache_directory;
    return path_is_directory(cache) ? cache : std::string();
}

// An archive of several games stands for the first: the player is told which, and how to reach
// the others.
void name_the_other_games(const std::string &archive, const char *extensions,
                          const std::string &played)
{
    const std::optional<string_list> games = compressed_file_list_new(archive, extensions);
    if (!games || games->size() < 2)
        return;
    const std::string name = fill_pathname_base(played);
    // Names are compared without their folders, because the played file is a copy that lies
    // elsewhere. If pack.zip holds a.bin and b.bin and a.bin is played, the hint reads
    // pack.zip#b.bin. Should all names be the same, the word NAME stands in.
    const auto other = std::ranges::find_if(*games, [&](const string_list_elem &game) {
        return fill_pathname_base(game.data) != name;
    });
    const std::string archive_name = fill_pathname_base(archive);
    const std::string text = string_format(
        "%s holds %zu games, and %s is played. Another is played when it is named, as %s#%s, "
        "or chosen in Load Content, where %s opens as a folder.",
        archive_name.c_str(), games->size(), name.c_str(), archive_name.c_str(),
        other == games->end() ? "NAME" : other->data.c_str(), archive_name.c_str());
    kesta_notice("%s\n", text.c_str());
    runloop_msg_queue_push(text, NOTICE_PRIORITY, NOTICE_FRAMES, false);
}

// A zip or 7z archive stands for the first file in it that the core can take.
bool extract_from_plain_archive(content_entry &entry)
{
    const std::string_view extension = path_get_extension(entry.path);
    // True here means that there is nothing to extract: the core wants archives whole, or the file
    // is neither zip nor 7z. The load goes on with the path as it is.
    if (entry.slot.block_extract || (!string_is_equal_noncase(extension, std::string_view("zip")) &&
                                     !string_is_equal_noncase(extension, std::string_view("7z"))))
        return true;

    const auto file = content_extract_first_file(
        entry.path, string_or_empty(entry.slot.valid_extensions), cache_directory());
    if (file) {
        name_the_other_games(entry.path, entry.slot.valid_extensions, *file);
        use_extracted(entry, *file);
    }
    // An archive from which no file could be taken stops the load.
    return file.has_value();
}

// A core that opens its content itself cannot look into an archive.
bool extract_member(content_entry &entry)
{
    if (runloop_system_info().info.block_extract || !path_contains_compressed_file(entry.path))
        return true;
    KESTA_LOG("Compressed file in case of need_fullpath. Now extracting to temporary directory.\n");

    const std::string directory = cache_directory();
    if (directory.empty())
        KESTA_WARN("Tried extracting to cache directory, but cache directory was not set or found. "
                   "Setting cache directory to directory derived by basename...\n");
    const auto file = content_file_extract(entry.path, directory);
    if (!file)
        return unreadable(entry.path);
    KESTA_LOG("New path is: [%s]\n", file->c_str());
    use_extracted(entry, *file);
    return true;
}

// The first file is the game proper: patches and the checksum are about it.
bool read_first_file(content_entry &entry)
{
    KESTA_LOG("%s: %s.\n", msg_hash_to_str(MSG_LOADING_CONTENT_FILE), entry.path.c_str());
    if (!content_file_read(entry.path, entry.data))
        return unreadable(entry.path);
    if (!global_get_ptr()->patch.block_patch && !patch_content(entry.data))
        return false;
    // The checksum comes after the patch, so it describes the bytes that the core receives and can
    // differ from that of the file on disk.
    content_crc = crc32_calculate(0, entry.data);
    KESTA_LOG("CRC32: 0x%x .\n", content_crc);
    return true;
}

bool listed(std::string_view extensions, std::string_view extension)
{
    // The extensions come as one text cut at "|", so "abc|def" lists abc and def.
    return string_list_find_elem_prefix(string_split(extensions, "|"), ".", extension);
}

// What a player most often gives by mistake. The core would refuse it too, but without naming the
// file or what is wrong with it. A file that is missing is named once the core has refused it.
bool usable(const content_entry &entry)
{
    const std::string &path = entry.path;
    if (path.empty() || path_contains_compressed_file(path) || !path_is_valid(path))
        return true;
    // A folder is not a regular file either, so it is tested first to get the clearer message.
    if (path_is_directory(path)) {
        KESTA_ERR("%s is a folder, not a game.\n", path.c_str());
        return false;
    }
    if (!path_is_regular_file(path)) {
        KESTA_ERR("%s is not an ordinary file, so it is not read as a game.\n", path.c_str());
        return false;
    }
    if (path_get_size(path) == 0) {
        KESTA_ERR("%s is empty.\n", path.c_str());
        return false;
    }
    const std::string_view extension = path_get_extension(path);
    const program_identity &other = program_traits.other;
    // Both tests are needed: an extension that the two programs share is accepted, and only one
    // that the other program lists and this slot does not is refused.
    if (listed(other.extensions, extension) &&
        !listed(string_or_empty(entry.slot.valid_extensions), extension)) {
        KESTA_ERR("%s is a %s game, which %s plays.\n", path.c_str(), other.console, other.name);
        return false;
    }
    return true;
}

// The folder, without a trailing slash, where the game's saves go as the settings stand.
std::string wanted_save_folder(const std::string &game)
{
    // Null, from either side of the choice, means that saves go beside the game.
    const char *told =
        program_traits.core_ignores_save_directory ? nullptr : kesta_get_current_savefile_dir();
    std::string folder = told ? told : fill_pathname_basedir(game);
    path_remove_trailing_slashes(folder);
    // `access` fails on an empty path, so the current folder is named explicitly.
    return folder.empty() ? "." : folder;
}

// Where a game keeps its saves when the folder that they would go to cannot be written, as a
// game on a read-only card: the save folder of the settings, or else the program's own.
std::string other_save_folder(const std::string &wanted)
{
    const std::string &configured = global_get_ptr()->dir.savefile;
    // The configured folder is passed over when it equals the wanted one, which the caller has
    // just found unwritable.
    if (!configured.empty() && configured != wanted && path_is_directory(configured) &&
        access(configured.c_str(), W_OK) == 0)
        return configured;
    const std::string base = config_directory();
    if (base.empty())
        return {};
    const std::string own = fill_pathname_join(base, "saves");
    // The folder is made only when it is not there yet, and it is tested for writing in both
    // cases. An empty result tells the caller that no folder was found.
    if ((!path_is_directory(own) && !path_mkdir(own)) || access(own.c_str(), W_OK) != 0)
        return {};
    return own;
}

// Saves that cannot be written would be lost when the game ends, so it does not start unless
// they can go elsewhere.
bool saves_can_be_written(const content_entry &entry)
{
    if (global_get_ptr()->sram.save_disable || entry.path.empty())
        return true;
    const std::string game = file_archive_standing_for(entry.path);
    const std::string folder = wanted_save_folder(game);
    if (access(folder.c_str(), W_OK) == 0)
        return true;
    // Kept at once, because the calls that look for another folder can overwrite `errno` before
    // the message is built.
    const int error = errno;
    const std::string name(path_basename(game));
    if (const std::string other = other_save_folder(folder); !other.empty()) {
        kesta_use_save_folder(other);
        kesta_notice("Saves of %s cannot be written to %s (%s), so they go to %s.\n", name.c_str(),
                     folder.c_str(), std::strerror(error), other.c_str());
        return true;
    }
    KESTA_ERR("Saves of %s cannot be written to %s: %s.\n", name.c_str(), folder.c_str(),
              std::strerror(error));
    return false;
}

// A game from an archive has a name of its own for its saves, whether it was copied or is read.
void name_archived_game(const content_entry &entry)
{
    if (!global_get_ptr()->subsystem.empty())
        return;
    // Two cases. For an extracted copy the lookup gives a path other than the entry's own. For a
    // member read in place the path is split at the delimiter: pack.zip#a.bin gives pack.zip and
    // a.bin. A plain file matches neither and keeps its usual name.
    if (const std::string copied = file_archive_standing_for(entry.path); copied != entry.path)
        kesta_set_archived_content(copied);
    else if (const size_t delimiter = path_find_archive_delimiter(entry.path);
             delimiter != std::string::npos)
        kesta_set_archived_content(file_archive_member_standing(entry.path.substr(0, delimiter),
                                                                entry.path.substr(delimiter + 1)));
}

// The steps build on each other: the path is checked as given, then an archive is replaced by its
// copy, then the saves are named and tested, and the bytes are read last. `first` marks the game
// proper, which alone gets the save test, the patches and the checksum.
bool prepare(content_entry &entry, bool first)
{
    if (entry.path.empty() && entry.slot.required) {
        KESTA_ERR("No game was given: name a game file, or start with --menu.\n");
        return false;
    }
    if (!usable(entry))
        return false;
    if (!extract_from_plain_archive(entry))
        return false;
    // The name must be settled before the save test below. Entries that the core opens itself are
    // named further down, since `extract_member` may still change their path.
    if (first && !(entry.slot.need_fullpath || entry.path.empty()))
        name_archived_game(entry);

    if (entry.slot.need_fullpath || entry.path.empty()) {
        KESTA_LOG("Content loading skipped. Implementation will load it on its own.\n");
        if (!extract_member(entry))
            return false;
        if (first)
            name_archived_game(entry);
        if (first && !saves_can_be_written(entry))
            return false;
        // The core reads this file itself, so no patch can be applied to bytes in memory;
        // `patch_check_unapplied` decides whether the load may go on.
        return !first || entry.path.empty() || patch_check_unapplied(entry.path);
    }
    // With the save test first, a game that cannot start is not read at all.
    if (first)
        return saves_can_be_written(entry) && read_first_file(entry);
    // Further files of a subsystem reach the core unpatched and leave the checksum alone.
    return content_file_read(entry.path, entry.data) || unreadable(entry.path);
}

// A core does not always say why it refuses, and a wrong path is the usual reason.
void report_refusal(const std::vector<content_entry> &entries)
{
    KESTA_ERR("%s.\n", msg_hash_to_str(MSG_FAILED_TO_LOAD_CONTENT));
    // Files that were read here have already proved readable, so only paths left to the core are
    // checked.
    for (const content_entry &entry : entries)
        if (entry.slot.need_fullpath && !entry.path.empty() && !path_file_exists(entry.path))
            unreadable(entry.path);
}

bool load_content(const zelto_subsystem_info *special)
{
    // `games` holds bare pointers into these paths and buffers. The list must therefore not grow
    // or change once the loop has begun, and it has to outlive the load call. Both are released on
    // return.
    std::vector<content_entry> entries = list_entries(special);
    std::vector<zelto_game_info> games;
    for (content_entry &entry : entries) {
        // Each prepared entry adds one game, so `games` is empty for the first entry alone.
        if (!prepare(entry, games.empty()))
            return false;
        games.push_back({.path = entry.path.empty() ? nullptr : entry.path.c_str(),
                         .data = entry.data.data(),
                         .size = entry.data.size()});
    }

    // Taken after preparation, so for an archived game this is the extracted copy, which
    // `content_identify` can open.
    if (!entries.empty() && entries[0].slot.need_fullpath)
        path_given_to_core = entries[0].path;

    zelto_ctx_load_content_info_t content = {games, special};
    if (!core_ctl(CORE_CTL_ZELTO_LOAD_GAME, &content)) {
        report_refusal(entries);
        return false;
    }
    if (!special) {
        razorov_ctl(RAZOROV_CTL_SET_CHEATS);
        // A plain load has exactly one entry, so `games[0]` exists. Null is passed when the core
        // was started without a game.
        razorov_ctl(RAZOROV_CTL_LOAD, games[0].path ? games.data() : nullptr);
    }
    return true;
}

bool remove_temporary_content()
{
    // The list is emptied before the files are removed, so a second call finds nothing and a
    // failed removal is not tried again. The result tells whether there were copies, not whether
    // they could be deleted.
    const std::vector<std::string> paths = std::exchange(temporary_content, {});
    for (const std::string &path : paths) {
        KESTA_LOG("%s: %s.\n", msg_hash_to_str(MSG_REMOVING_TEMPORARY_CONTENT_FILE), path.c_str());
        if (!file_archive_remove_placed(path))
            KESTA_ERR("%s: %s.\n", msg_hash_to_str(MSG_FAILED_TO_REMOVE_TEMPORARY_FILE),
                      path.c_str());
    }
    return !paths.empty();
}

void content_deinit()
{
    remove_temporary_content();
    content_crc = 0;
    path_given_to_core.clear();
    content_is_inited = core_does_not_need_content = false;
}

bool content_init_file()
{
    const global_t &global = *global_get_ptr();
    const bool plain = global.subsystem.empty();
    const zelto_subsystem_info *special = plain ? nullptr : find_subsystem(global);

    // A null `special` means a plain game to `load_content`, so an unknown subsystem has to be
    // stopped here or it would be loaded as one.
    content_is_inited = (plain || special) && load_content(special);
    // Preparation may have failed after some files were extracted, and this removes them.
    if (!content_is_inited)
        content_deinit();
    return content_is_inited;
}

void calculate_crc(content_stream_t &stream)
{
    stream.crc = crc32_calculate(stream.a, {stream.b, stream.c});
}

} // namespace

bool content_ctl(content_ctl_state state, void *data)
{
    switch (state) {
    case CONTENT_CTL_NONE:
    case CONTENT_CTL_STREAM_INIT:
        break;
    case CONTENT_CTL_LOAD:
        return ctl_with<content_ctx_info_t>(data, content_load);
    case CONTENT_CTL_INIT:
        return content_init_file();
    case CONTENT_CTL_DEINIT:
        return ctl_call(content_deinit);
    case CONTENT_CTL_TEMPORARY_FREE:
        return remove_temporary_content();
    case CONTENT_CTL_IS_INITED:
        return content_is_inited;
    case CONTENT_CTL_DOES_NOT_NEED_CONTENT:
        return core_does_not_need_content;
    case CONTENT_CTL_SET_DOES_NOT_NEED_CONTENT:
    case CONTENT_CTL_UNSET_DOES_NOT_NEED_CONTENT:
        // Both states share this line; the comparison gives true for SET and false for UNSET.
        return ctl_set(core_does_not_need_content, state == CONTENT_CTL_SET_DOES_NOT_NEED_CONTENT);
    case CONTENT_CTL_GET_CRC:
        return ctl_answer(data, &content_crc);
    case CONTENT_CTL_STREAM_CRC_CALCULATE:
        return ctl_with<content_stream_t>(data, calculate_crc);
    case CONTENT_CTL_LOAD_RAM_FILE:
        return ctl_with<ram_type>(data, load_ram_file);
    case CONTENT_CTL_SAVE_RAM_FILE:
        return ctl_with<ram_type>(data, save_ram_file);
    case CONTENT_CTL_LOAD_STATE:
        return ctl_with_text(data, content_load_state);
    case CONTENT_CTL_SAVE_STATE:
        return ctl_with_text(data, content_save_state);
    }
    return true;
}

uint32_t content_identify()
{
    // A file that the core opened itself was never summed at load time, so it is read through here
    // on each call. If it cannot be mapped, the checksum from loading is the answer.
    const mapped_file file = mapped_file_open(path_given_to_core);
    return file ? crc32_calculate(0, mapped_file_bytes(file)) : content_crc;
}

void content_push_to_history_playlist(bool push, std::string_view path,
                                      const zelto_system_info *info)
{
    // A missing history list is normal here and means that nothing is recorded, just as when the
    // user has switched the history off.
    if (!push || !info || !g_defaults.history || !config_get_ptr()->history_list_enable)
        return;
    content_playlist_push(*g_defaults.history,
                          {.path = std::string(path),
                           .core_path = kesta_core_path(),
                           .core_name = std::string(string_or_empty(info->library_name))});
}
