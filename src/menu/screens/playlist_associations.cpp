// The core that is chosen for a whole playlist. Two settings hold the choices as parallel lists
// separated by ";": the playlists' file names, and for each a core's path or "DETECT".
#include "library/playlist.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/special_lists.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char SEPARATOR[] = ";";

struct association {
    std::string playlist;
    std::string core = PLAYLIST_DETECT_CORE;
};

using association_list = std::vector<association>;

association_list load_associations()
{
    const string_list names = string_split(config_get_ptr()->playlist_names, SEPARATOR);
    const string_list cores = string_split(config_get_ptr()->playlist_cores, SEPARATOR);
    association_list associations;
    for (size_t i = 0; i < names.size(); i++)
        associations.push_back(
            {names[i].data, i < cores.size() ? cores[i].data : PLAYLIST_DETECT_CORE});
    return associations;
}

// False for a text that would be read back as two, or as none, or for which there is no room.
bool can_append(const std::string &joined, const std::string &text)
{
    return !text.empty() && text.find(SEPARATOR) == std::string::npos &&
           joined.size() + 1 + text.size() < PATH_MAX_LENGTH;
}

// A pair is stored whole or not at all, so that neither list shifts against the other.
void store_associations(const association_list &associations)
{
    std::string names;
    std::string cores;
    for (const auto &[playlist, core] : associations) {
        if (!can_append(names, playlist) || !can_append(cores, core))
            continue;
        const char *separator = names.empty() ? "" : SEPARATOR;
        names += separator + playlist;
        cores += separator + core;
    }
    config_get_ptr()->playlist_names = names;
    config_get_ptr()->playlist_cores = cores;
}

} // namespace

void menu_displaylist_parse_playlist_associations(menu_displaylist_info_t &info)
{
    std::optional<string_list> files =
        dir_list_new_special(config_get_ptr()->playlist_directory, DIR_LIST_COLLECTIONS);
    if (!files || files->empty())
        return;
    dir_list_sort(*files, false);

    association_list associations = load_associations();
    unsigned type = PLAYLIST_ASSOCIATION_ENTRY_BASE;
    for (const string_list_elem &file : *files) {
        const std::string_view name = path_basename(file.data);
        if (std::ranges::count(associations, name, &association::playlist) == 0)
            associations.push_back({std::string(name)});
        screen_push_row(info, fill_short_pathname_representation(name), file.data, type++);
    }
    store_associations(associations);
}

std::optional<std::string> menu_playlist_find_associated_core(std::string_view playlist_name)
{
    const association_list associations = load_associations();
    const auto found = std::ranges::find(associations, playlist_name, &association::playlist);
    return found == associations.end() ? std::nullopt : std::optional(found->core);
}

void menu_playlist_associate_core(std::string_view playlist_name, std::string_view core_path)
{
    association_list associations = load_associations();
    const auto found = std::ranges::find(associations, playlist_name, &association::playlist);
    if (found == associations.end())
        return;
    found->core = core_path;
    store_associations(associations);
}
