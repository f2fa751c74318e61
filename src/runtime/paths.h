// The names that follow from the content's path: saves, states, cheats, patches and options.
#pragma once

#include <string>
#include <string_view>

enum kesta_content_type {
    KESTA_CONTENT_NONE,
    KESTA_CONTENT_MOVIE,
    KESTA_CONTENT_MUSIC,
    KESTA_CONTENT_IMAGE,
};

// Whether a built-in core opens this file, judged by its extension.
kesta_content_type kesta_path_is_media_type(std::string_view path);

// The path of the running game's own core options file, or an empty text without a core name, a
// game or a configuration directory. With `make_directory` its folder is created.
std::string kesta_game_options_validate(bool make_directory);

// The save directory that a core is told, or null. The text stays valid until content is set.
const char *kesta_get_current_savefile_dir();

// Makes `path` the content, and derives the names of its save, state and cheat files.
void kesta_set_paths(std::string_view path);

// Names the saves, state, cheats and patches of a game copied out of an archive after what the
// copy stands for ("DIR/pack.zip#game.sfc", see file_archive_standing_for), which is the name of
// no other game, whichever way the archive's member was asked for. Saves that an earlier version
// kept under the member's own name are taken over, when no other game of that name is beside the
// archive.
void kesta_set_archived_content(std::string_view standing_for);

// The same for the files of a subsystem, which are already in the global record.
void kesta_set_subsystem_paths();

// The file name of the content's base name, archive and member alike: "pack.zip#game" of
// "DIR/pack.zip#game".
std::string_view kesta_content_file_name();

// Moves saves and states into the running core's own folders, when the settings ask for that.
// False when they do but the core runs without content.
bool kesta_redirect_paths();

// Sends the saves of the running game into `folder`, for a game whose own folder cannot be
// written: the save-memory files, the folder that a core is told, and the states where their
// folder cannot be written either.
void kesta_use_save_folder(const std::string &folder);

// Lists the save-memory files and names the patches; false without content.
bool kesta_fill_pathnames();

// Tells the user, on standard error, that `path` could not be made or written in, and why (`error`
// is an errno value), and what follows from it. The folder named is the last one on the way that
// exists, and each is named once in a run, so that a tree that cannot be made is one line.
void kesta_report_unwritable_folder(const std::string &path, int error,
                                    std::string_view consequence);

// Makes the folder that a setting names where it is missing; false where it cannot be made, which
// is reported as above. An empty name asks for no folder.
bool kesta_make_folder(const std::string &path);
