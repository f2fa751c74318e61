/*
 * Derives from the content's path the names of its save, state, cheat and patch files, and keeps
 * them in the global record. The base name is set first, the file names follow from it, and
 * redirection into save and state directories then replaces those names. The list of save-memory
 * files is built last, from the finished save name, together with the patch names that are still
 * empty. Beside the global record, the steps share `current_savefile_dir`, which is also what a
 * core is told. Two further parts move saves kept under an older name and report folders that
 * cannot be written.
 */
#include "runtime/paths.h"

#include "frontend/program_traits.h"
#include "intl/msg_hash.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> unwritable_folders; // already reported

// Compared letter for letter, so every accepted spelling needs its own entry.
constexpr std::string_view IMAGE_EXTENSIONS[] = {"png", "jpg", "jpeg", "bmp",
                                                 "tga", "PNG", "JPG",  "JPEG"};

// Where the running content's saves go; empty for "beside the content".
std::string current_savefile_dir;

std::string_view core_name()
{
    return string_or_empty(runloop_system_info().info.library_name);
}

// For a member of an archive, the base name is the member's, in the archive's directory.
void set_content(global_t &global, std::string_view path)
{
    const std::string directory = path.size() > 1 ? fill_pathname_basedir(path) : "./";
    // "/roms/game.sfc" gives the base "/roms/game", while the runloop gets the path with its
    // extension.
    global.name.base = fill_pathname_dir(directory, path, "");
    path_remove_extension(global.name.base);
    runloop_set_content_path(path);
}

// A name that is a directory becomes the content's file in that directory.
void redirect_into_directory(std::string &name, std::string_view extension, uint32_t message)
{
    // The base name must be set before this runs, since the file name comes from it. With the base
    // "/roms/game v1.2", the name "/saves" becomes "/saves/game v1.2.srm": the extension is
    // appended, so a dot within the name stays.
    if (!path_is_directory(name))
        return;
    name = fill_pathname_join(name, kesta_content_file_name()) + std::string(extension);
    KESTA_LOG("%s \"%s\".\n", msg_hash_to_str(message), name.c_str());
}

// The running core's own folder in `shared`, or `shared` where it cannot have one.
std::string core_directory(const std::string &shared, const char *kind)
{
    if (shared.empty() || core_name().empty() || core_name() == "No Core")
        return shared;
    // For "/saves" and a core named "Foo" this is "/saves/Foo". Creation is tried only where the
    // folder is missing, and a failure falls back to the shared directory, so that files still
    // have a place to go.
    const std::string own = fill_pathname_join(shared, core_name());
    if (path_is_directory(own) || path_mkdir(own))
        return own;
    KESTA_LOG("Reverting %s directory to %s\n", kind, shared.c_str());
    return shared;
}

void set_paths_redirect(global_t &global)
{
    const settings_t &settings = *config_get_ptr();
    current_savefile_dir = settings.sort_savefiles_enable
                               ? core_directory(global.dir.savefile, "savefile")
                               : global.dir.savefile;
    const std::string state_dir = settings.sort_savestates_enable
                                      ? core_directory(global.dir.savestate, "savestate")
                                      : global.dir.savestate;

    // The bare directory stands in as the name until `redirect_into_directory` below adds the file
    // name. Starting again from the directory also keeps a second call from building on the result
    // of the first. Where the directory does not exist, the name set earlier stays.
    if (path_is_directory(current_savefile_dir))
        global.name.savefile = current_savefile_dir;
    if (path_is_directory(state_dir))
        global.name.savestate = state_dir;

    redirect_into_directory(global.name.savefile, ".srm", MSG_REDIRECTING_SAVEFILE_TO);
    redirect_into_directory(global.name.savestate, ".state", MSG_REDIRECTING_SAVESTATE_TO);
    // No directory is assigned to cheats above, so this changes the name only when it is itself a
    // directory.
    redirect_into_directory(global.name.cheatfile, ".cht", MSG_REDIRECTING_CHEATFILE_TO);
}

// Adds one entry for each memory that the slot declares, with its type beside the path. The test
// is on the shared save directory itself, so a core's own sorted folder plays no part here.
void list_slot_savefiles(global_t &global, const zelto_subsystem_rom_info &slot,
                         const std::string &content)
{
    for (const zelto_subsystem_memory_info &memory : std::span(slot.memory, slot.num_memory)) {
        const std::string suffix = std::string(".") + memory.extension;
        global.savefiles.push_back({path_is_directory(global.dir.savefile)
                                        ? fill_pathname_dir(global.dir.savefile, content, suffix)
                                        : fill_pathname(content, suffix),
                                    memory.type});
    }
}

void list_subsystem_savefiles(global_t &global)
{
    if (const zelto_subsystem_info *subsystem =
            ruzidaze_find_subsystem_info(runloop_system_info().subsystem, global.subsystem)) {
        // The smaller count keeps both arrays in range: with three declared slots and two files
        // given, slots 0 and 1 are listed.
        const size_t count =
            std::min<size_t>(subsystem->num_roms, global.subsystem_fullpaths.size());
        for (size_t i = 0; i < count; ++i)
            list_slot_savefiles(global, subsystem->roms[i], global.subsystem_fullpaths[i]);
    }

    // No memory goes under this name, but movies are named after it.
    if (!global.has_set.save_path)
        global.name.savefile = fill_pathname_noext(global.name.base, ".srm");
    redirect_into_directory(global.name.savefile, ".srm", MSG_REDIRECTING_SAVEFILE_TO);
}

// Where the core keeps a game's own save files.
std::string core_save_folder(std::string_view content_folder)
{
    // The directory must exist at this moment and the core must honour it; otherwise the saves are
    // looked for beside the content.
    if (!program_traits.core_ignores_save_directory && path_is_directory(current_savefile_dir))
        return current_savefile_dir;
    return std::string(content_folder);
}

bool beside_is_a_game_named(const std::string &folder, std::string_view name)
{
    const std::string_view extensions =
        string_or_empty(runloop_system_info().info.valid_extensions);
    const string_list wanted = string_split(extensions, "|");
    // Each extension is tried as the core spells it and in capitals: "sfc|smc" looks for game.sfc,
    // game.SFC, game.smc and game.SMC.
    for (const string_list_elem &extension : wanted)
        for (const std::string &case_of : {extension.data, string_to_upper(extension.data)})
            if (path_file_exists(fill_pathname_join(folder, name) + "." + case_of))
                return true;
    return false;
}

// Two names of one file, as a link makes them; a symbolic link is not followed.
bool name_one_file(const std::string &one, const std::string &other)
{
    struct stat first, second;
    // Inode numbers are unique only within one device, so both are compared. A missing file on
    // either side gives false. The paths passed in must differ, because one path given twice also
    // counts as one file.
    return lstat(one.c_str(), &first) == 0 && lstat(other.c_str(), &second) == 0 &&
           S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A link fails rather than replace a file; a card without links takes a rename after a check. A
// move that a kill cut short between the link and the unlink is finished by the next.
bool move_without_replacing(const std::string &from, const std::string &to)
{
    if (link(from.c_str(), to.c_str()) == 0) {
        // The result is true even if this unlink fails: both names then lead to one file, which
        // `name_one_file` recognises on a later run.
        unlink(from.c_str());
        return true;
    }
    // `errno` still holds the failure of `link`, so it is tested before the calls that may change
    // it. EEXIST means that the new name is taken, and then no rename is tried.
    return errno != EEXIST && !path_is_valid(to) && std::rename(from.c_str(), to.c_str()) == 0;
}

// Earlier versions named an archived game's saves after its member, as if it lay beside the
// archive. Such a save moves to the game's own name once, and never over one of that name.
void take_over_member_saves(const std::string &folder, std::string_view member,
                            std::string_view game)
{
    // A game of the member's name beside the archive may own these saves, so they are left alone.
    if (beside_is_a_game_named(folder, member))
        return;
    const std::string saves = core_save_folder(folder);
    // The frontend's own save-memory files, and those that the core keeps itself.
    const std::string extensions = std::string("srm|rtc|") + program_traits.core_save_extensions;
    for (const string_list_elem &extension : string_split(extensions, "|")) {
        const std::string old = fill_pathname_join(saves, member) + "." + extension.data;
        const std::string now = fill_pathname_join(saves, game) + "." + extension.data;
        if (!path_file_exists(old))
            continue;
        const bool cut_short = name_one_file(old, now);
        // A different file under the new name wins, and the old save stays where it is. Only when
        // both names lead to the same file does the work go on, to drop the old name.
        if (!cut_short && path_is_valid(now))
            continue;
        if (cut_short ? unlink(old.c_str()) == 0 : move_without_replacing(old, now))
            kesta_notice("The save %s is now %s.\n", old.c_str(), now.c_str());
    }
}

// The save, state and cheat files that the command line has not named.
void name_files_after_base(global_t &global)
{
    if (!global.has_set.save_path)
        global.name.savefile = fill_pathname_noext(global.name.base, ".srm");
    if (!global.has_set.state_path)
        global.name.savestate = fill_pathname_noext(global.name.base, ".state");
    global.name.cheatfile = fill_pathname_noext(global.name.base, ".cht");
    // Comes after the naming above, which would otherwise overwrite the redirected names.
    set_paths_redirect(global);
}

// A name left from earlier content counts as given, so whoever changes the content has to clear it
// first to get a new one.
void name_unless_given(std::string &name, std::string_view extension)
{
    if (name.empty())
        name = fill_pathname_noext(global_get_ptr()->name.base, extension);
}

} // namespace

kesta_content_type kesta_path_is_media_type(std::string_view path)
{
    return std::ranges::count(IMAGE_EXTENSIONS, path_get_extension(path)) ? KESTA_CONTENT_IMAGE
                                                                          : KESTA_CONTENT_NONE;
}

std::string kesta_game_options_validate(bool make_directory)
{
    const std::string_view game = path_basename(global_get_ptr()->name.base);
    const std::string base = config_directory();
    if (core_name().empty() || game.empty() || base.empty())
        return {};

    const std::string directory = fill_pathname_join(base, core_name());
    // The result is not checked: the path is returned whether or not the folder could be made. The
    // base "/roms/game" with the core "Foo" and the configuration directory "/cfg" gives the
    // folder "/cfg/Foo" and the game name "game".
    if (make_directory)
        path_mkdir(directory);
    return fill_pathname_dir(directory, game, ".opt");
}

const char *kesta_get_current_savefile_dir()
{
    const std::string &content = global_get_ptr()->name.base;
    // The answer is stored, not just returned, so later uses of the save directory in this run see
    // the same folder until it is assigned again.
    if (current_savefile_dir.empty() && program_traits.saves_beside_content && !content.empty())
        current_savefile_dir = fill_pathname_basedir(content);

    KESTA_LOG("Environ SAVE_DIRECTORY: \"%s\".\n", current_savefile_dir.c_str());
    // Null is for cores that do not save beside the content. One that does gets an empty text when
    // there is no content yet.
    if (current_savefile_dir.empty() && !program_traits.saves_beside_content)
        return nullptr;
    return current_savefile_dir.c_str();
}

void kesta_set_paths(std::string_view path)
{
    global_t &global = *global_get_ptr();
    // The base has to be in place before names are made from it. The save-memory list and the
    // patch names are not touched here; `kesta_fill_pathnames` makes those.
    set_content(global, path);
    name_files_after_base(global);
}

std::string_view kesta_content_file_name()
{
    const std::string &base = global_get_ptr()->name.base;
    // Without a slash `rfind` gives npos, and adding one wraps to 0, so the whole base is
    // returned. The view points into the global record and ends with the next change of the base.
    return std::string_view(base).substr(base.rfind('/') + 1);
}

void kesta_set_archived_content(std::string_view standing_for)
{
    global_t &global = *global_get_ptr();
    const size_t slash = standing_for.rfind('/');
    const std::string folder =
        slash == std::string_view::npos ? "." : std::string(standing_for.substr(0, slash + 1));
    // Set before `kesta_content_file_name` is asked, which reads it. `game` then views this text,
    // so the base must not change again while `game` is in use.
    global.name.base = file_archive_saves_name(standing_for);
    const std::string_view game = kesta_content_file_name();
    const std::string_view member_file = path_basename(standing_for);
    // "DIR/pack.zip#game.sfc" leaves "game.sfc" here, and cutting at the last dot below leaves
    // "game". A name without '#' or without a dot is kept whole by the same arithmetic.
    const std::string member(member_file.substr(member_file.rfind('#') + 1));
    // Runs before the files are renamed, so it looks in the save directory that an earlier call
    // left in place.
    take_over_member_saves(folder, member.substr(0, member.rfind('.')), game);

    name_files_after_base(global);
    // Patch names made for the previous base would otherwise survive, as `kesta_fill_pathnames`
    // fills in only empty ones.
    if (!global.has_set.ups_pref)
        global.name.ups.clear();
    if (!global.has_set.bps_pref)
        global.name.bps.clear();
    if (!global.has_set.ips_pref)
        global.name.ips.clear();
    kesta_fill_pathnames();
}

void kesta_set_subsystem_paths()
{
    global_t &global = *global_get_ptr();
    // The list must hold at least one file; the first one gives the whole set its base name. The
    // save name is left to `list_subsystem_savefiles`.
    const std::string &first = global.subsystem_fullpaths.front();
    set_content(global, first);
    if (!global.has_set.state_path)
        global.name.savestate = fill_pathname_noext(global.name.base, ".state");
    redirect_into_directory(global.name.savestate, ".state", MSG_REDIRECTING_SAVESTATE_TO);
    if (config_get_ptr()->system_directory.empty())
        KESTA_WARN("SYSTEM DIR is empty, assume CONTENT DIR %s\n", first.c_str());
}

bool kesta_redirect_paths()
{
    global_t &global = *global_get_ptr();
    const settings_t &settings = *config_get_ptr();

    // The configuration is read after the content was set, and may have named this directory. A
    // folder that could not be made is kept in the settings, but nothing goes there.
    current_savefile_dir =
        path_is_directory(global.dir.savefile) ? global.dir.savefile : std::string();

    // With both settings off, only the save directory above is refreshed, and the names already
    // derived stay.
    if (!settings.sort_savefiles_enable && !settings.sort_savestates_enable)
        return true;
    if (content_ctl(CONTENT_CTL_DOES_NOT_NEED_CONTENT))
        return false;
    set_paths_redirect(global);
    return true;
}

// Belongs after the calls that set the content or redirect paths, since those assign the save
// directory and the names anew.
void kesta_use_save_folder(const std::string &folder)
{
    global_t &global = *global_get_ptr();
    const std::string name(kesta_content_file_name());
    current_savefile_dir = folder;
    global.name.savefile = fill_pathname_join(folder, name) + ".srm";
    // A state path from the command line is kept even if its folder cannot be written.
    if (!global.has_set.state_path &&
        access(fill_pathname_basedir(global.name.savestate).c_str(), W_OK) != 0)
        global.name.savestate = fill_pathname_join(folder, name) + ".state";
    // The save-memory list was built from the former save name, so it has to be built again.
    kesta_fill_pathnames();
}

bool kesta_fill_pathnames()
{
    global_t &global = *global_get_ptr();
    global.savefiles.clear();
    if (global.subsystem.empty())
        global.savefiles = {{global.name.savefile, ZELTO_MEMORY_SAVE_RAM},
                            {fill_pathname(global.name.savefile, ".rtc"), ZELTO_MEMORY_RTC}};
    else
        list_subsystem_savefiles(global);
    // Done before the test for content, so the movie path and the list above are set even when the
    // result is false.
    bsv_movie_set_path(global.name.savefile);

    if (global.name.base.empty())
        return false;
    name_unless_given(global.name.ups, ".ups");
    name_unless_given(global.name.bps, ".bps");
    name_unless_given(global.name.ips, ".ips");
    return true;
}

void kesta_report_unwritable_folder(const std::string &path, int error,
                                    std::string_view consequence)
{
    // What could not be written is the last folder on the way that exists.
    std::string folder = fill_pathname_slash(path);
    // With only "/a" existing, "/a/b/c/" shortens to "/a/b/" and then "/a/". The size test ends
    // the walk at "/", which has no parent.
    while (folder.size() > 1 && !path_is_directory(folder))
        folder = fill_pathname_basedir(folder.substr(0, folder.size() - 1));
    for (const std::string &reported : unwritable_folders)
        if (folder.starts_with(reported))
            return;
    unwritable_folders.push_back(folder);
    const std::string shown = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    // `consequence` need not end in a zero byte, so its length is passed as the precision.
    kesta_notice("Cannot write to %s: %s.%s%.*s\n", shown.c_str(), std::strerror(error),
                 consequence.empty() ? "" : " ", static_cast<int>(consequence.size()),
                 consequence.data());
}

bool kesta_make_folder(const std::string &path)
{
    if (path.empty() || path_is_directory(path) || path_mkdir(path))
        return true;
    // `path_mkdir` is the last call made before this, so `errno` is read before anything else can
    // change it.
    kesta_report_unwritable_folder(path, errno, "");
    return false;
}
