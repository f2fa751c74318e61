// An ordered list of content, newest first, and its .lpl file: six lines for each entry. The
// history, the collections that a scan builds and the menu's lists are all playlists. Changes reach
// the file only through content_playlist_write_file. A playlist is used by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The capacity with which collections are opened: a limit, not an allocation.
constexpr size_t COLLECTION_SIZE = 99999;

// Stands for the core's path and name until the player has chosen a core.
constexpr char PLAYLIST_DETECT_CORE[] = "DETECT";

// An empty field is an absent one. The core's path and name are always present.
struct content_playlist_entry_t {
    std::string path = {}; // "archive.zip#member" for a member of an archive
    std::string label = {};
    std::string core_path = {};
    std::string core_name = {};
    std::string crc32 = {};   // "%08X|crc"
    std::string db_name = {}; // the file name of the collection that a scan put it in
};

struct content_playlist_t {
    std::vector<content_playlist_entry_t> entries;
    size_t cap = 0;
    std::string conf_path;
    bool unreadable = false; // the file exists but could not be read, so it is never overwritten
};

// Reads the first `capacity` entries of the file; a missing file gives an empty list. Never null.
[[nodiscard]] std::unique_ptr<content_playlist_t> content_playlist_init(std::string_view path,
                                                                        size_t capacity);

// Replaces the file safely. A failure is logged and leaves the old file.
bool content_playlist_write_file(const content_playlist_t &playlist);

// Puts the entry at the front, dropping the oldest of a full list. If one with the same path and
// core path is there already, that one moves to the front with the fields it has. An entry without
// a core, or with a line feed in either path, is refused with a log line.
void content_playlist_push(content_playlist_t &playlist, content_playlist_entry_t entry);

// Replaces the fields that are present in `changes`. A bad index is ignored, and so is a change
// with a line feed in either path.
void content_playlist_update(content_playlist_t &playlist, size_t index,
                             content_playlist_entry_t changes);

void content_playlist_clear(content_playlist_t &playlist);

// 0 for null.
size_t content_playlist_size(const content_playlist_t *playlist);

// Null when there is no such entry or no playlist. Valid until the playlist changes.
const content_playlist_entry_t *content_playlist_get_index(const content_playlist_t *playlist,
                                                           size_t index);
const content_playlist_entry_t *
content_playlist_get_index_by_path(const content_playlist_t *playlist, std::string_view path);

bool content_playlist_entry_exists(const content_playlist_t &playlist, std::string_view path);

// Negative, zero or positive.
using content_playlist_sort_fun_t = int (*)(const content_playlist_entry_t &a,
                                            const content_playlist_entry_t &b);

// The menu's order: by label ignoring case, with unlabelled entries last.
int content_playlist_compare_labels(const content_playlist_entry_t &a,
                                    const content_playlist_entry_t &b);

// Entries that compare equal keep their order.
void content_playlist_qsort(content_playlist_t &playlist, content_playlist_sort_fun_t compare);
