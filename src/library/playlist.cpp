#include "library/playlist.h"

#include "runtime/log.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

// The lines of an entry, in the file's order.
constexpr std::array ENTRY_FIELDS = {
    &content_playlist_entry_t::path,      &content_playlist_entry_t::label,
    &content_playlist_entry_t::core_path, &content_playlist_entry_t::core_name,
    &content_playlist_entry_t::crc32,     &content_playlist_entry_t::db_name,
};

bool has_core(const content_playlist_entry_t &entry)
{
    return !entry.core_path.empty() && !entry.core_name.empty();
}

// A line feed would shift the file's lines, so that some other text became a core path, which gets
// executed. Other fields can be written with a blank in its place, but a path cannot.
bool accept_paths(const content_playlist_entry_t &entry)
{
    if (entry.path.find('\n') == std::string::npos &&
        entry.core_path.find('\n') == std::string::npos)
        return true;
    KESTA_ERR("cannot put a path with a line feed into the playlist.\n");
    return false;
}

void parse_entries(content_playlist_t &playlist, std::string_view text)
{
    while (playlist.entries.size() < playlist.cap) {
        content_playlist_entry_t entry;
        for (const auto field : ENTRY_FIELDS) {
            if (text.empty())
                return;
            std::string_view line = string_take_until(text, '\n');
            entry.*field = string_take_until(line, '\0');
        }
        if (has_core(entry))
            playlist.entries.push_back(std::move(entry));
    }
}

std::string serialize(const content_playlist_t &playlist)
{
    std::string text;
    for (const content_playlist_entry_t &entry : playlist.entries) {
        for (const auto field : ENTRY_FIELDS) {
            const size_t start = text.size();
            text += entry.*field;
            std::replace(text.begin() + start, text.end(), '\n', ' ');
            text += '\n';
        }
    }
    return text;
}

} // namespace

std::unique_ptr<content_playlist_t> content_playlist_init(std::string_view path, size_t capacity)
{
    auto playlist = std::make_unique<content_playlist_t>();
    playlist->cap = capacity;
    playlist->conf_path = path;

    std::string text;
    if (zelto_try_read_file(path, text))
        parse_entries(*playlist, text);
    else
        playlist->unreadable = errno != ENOENT;
    return playlist;
}

bool content_playlist_write_file(const content_playlist_t &playlist)
{
    const char *path = playlist.conf_path.c_str();
    if (playlist.unreadable) {
        KESTA_ERR("Not overwriting the playlist \"%s\", which could not be read.\n", path);
        return false;
    }
    if (!file_replace(path, serialize(playlist))) {
        KESTA_ERR("Failed to write the playlist \"%s\": %s.\n", path, std::strerror(errno));
        return false;
    }
    return true;
}

void content_playlist_push(content_playlist_t &playlist, content_playlist_entry_t entry)
{
    if (!has_core(entry)) {
        KESTA_ERR("cannot push NULL or empty core info into the playlist.\n");
        return;
    }
    if (!accept_paths(entry))
        return;

    auto &entries = playlist.entries;
    const auto known = std::find_if(entries.begin(), entries.end(), [&](const auto &other) {
        return other.path == entry.path && other.core_path == entry.core_path;
    });
    if (known != entries.end()) {
        std::rotate(entries.begin(), known, known + 1);
        return;
    }

    entries.insert(entries.begin(), std::move(entry));
    if (entries.size() > playlist.cap)
        entries.pop_back();
}

void content_playlist_update(content_playlist_t &playlist, size_t index,
                             content_playlist_entry_t changes)
{
    if (index >= playlist.entries.size() || !accept_paths(changes))
        return;
    for (const auto field : ENTRY_FIELDS) {
        if (!(changes.*field).empty())
            playlist.entries[index].*field = std::move(changes.*field);
    }
}

void content_playlist_clear(content_playlist_t &playlist)
{
    playlist.entries.clear();
}

size_t content_playlist_size(const content_playlist_t *playlist)
{
    return playlist ? playlist->entries.size() : 0;
}

const content_playlist_entry_t *content_playlist_get_index(const content_playlist_t *playlist,
                                                           size_t index)
{
    return index < content_playlist_size(playlist) ? &playlist->entries[index] : nullptr;
}

const content_playlist_entry_t *
content_playlist_get_index_by_path(const content_playlist_t *playlist, std::string_view path)
{
    if (!playlist || path.empty())
        return nullptr;
    for (const content_playlist_entry_t &entry : playlist->entries) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

bool content_playlist_entry_exists(const content_playlist_t &playlist, std::string_view path)
{
    return content_playlist_get_index_by_path(&playlist, path) != nullptr;
}

int content_playlist_compare_labels(const content_playlist_entry_t &a,
                                    const content_playlist_entry_t &b)
{
    if (a.label.empty() || b.label.empty())
        return a.label.empty() - b.label.empty();
    return string_compare_noncase(a.label, b.label);
}

void content_playlist_qsort(content_playlist_t &playlist, content_playlist_sort_fun_t compare)
{
    std::stable_sort(playlist.entries.begin(), playlist.entries.end(),
                     [&](const auto &a, const auto &b) { return compare(a, b) < 0; });
}
