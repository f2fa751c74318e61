/*
 * Turns a list type into strings. For files, the type picks a folder and an extension filter, and
 * the directory listing is returned as it comes, or nullopt. For names, the list is built here
 * from the cores that support a content file or from the table of one driver family, and the
 * joined form is made from that same list.
 */
#include "runtime/special_lists.h"

#include "frontend/frontend_driver.h"
#include "runtime/config/settings.h"
#include "runtime/core_info.h"
#include "runtime/driver_families.h"
#include "ruzidaze-common/file/dir_list.h"

namespace {

std::optional<string_list> list_files(std::string_view dir, const char *filter)
{
    return dir_list_new(dir, filter, false, false);
}

// Every file, when no core says what it supports. Archives are named in the filter, which ignores
// case, so that "GAMES.ZIP" is listed as well.
std::optional<string_list> list_supported_content(std::string_view dir)
{
    const core_info_list_t *cores = core_info_installed_cores();
    if (!cores || cores->all_ext.empty())
        return dir_list_new(dir, nullptr, false, true);
    // The parts are joined without a separator, so all_ext has to end in its own '|' for zip to be
    // an entry by itself: "sfc|" becomes "sfc|zip|7z".
    return dir_list_new(dir, (cores->all_ext + "zip|7z").c_str(), false, true);
}

// The member pointer selects the field to copy, so paths and display names share one lookup.
string_list list_supporting_cores(std::string_view content_path, std::string core_info_t::*text)
{
    string_list list;
    for (const core_info_t &core :
         core_info_list_get_supported_cores(core_info_installed_cores(), content_path))
        string_list_append(list, core.*text);
    return list;
}

string_list list_idents(const driver_family &family)
{
    string_list list;
    // The first null ident ends the walk, so a family has to number its idents from 0 without
    // gaps.
    for (int index = 0; const char *ident = family.find_ident(index); index++)
        string_list_append(list, ident);
    return list;
}

} // namespace

std::optional<string_list> dir_list_new_special(std::string_view dir, dir_list_type type,
                                                const char *filter)
{
    const settings_t &settings = *config_get_ptr();
    switch (type) {
    // Types with a folder in the settings ignore `dir`; only the content and plain lists read it,
    // and only the plain list reads `filter`.
    case DIR_LIST_CORES:
        return list_files(settings.ruzidaze_directory, frontend_driver_get_core_extension());
    case DIR_LIST_CORE_INFO:
        return list_supported_content(dir);
    case DIR_LIST_DATABASES:
        return list_files(settings.content_database, "rdb");
    case DIR_LIST_COLLECTIONS:
        return list_files(settings.playlist_directory, "lpl");
    case DIR_LIST_PLAIN:
        return list_files(dir, filter);
    case DIR_LIST_SHADERS:
        return list_files(settings.video.shader_dir, "cg|cgp|glsl|glslp|slang|slangp");
    default:
        return std::nullopt;
    }
}

string_list string_list_new_special(string_list_type type, std::string_view content_path)
{
    if (type == STRING_LIST_SUPPORTED_CORES_PATHS)
        return list_supporting_cores(content_path, &core_info_t::path);
    if (type == STRING_LIST_SUPPORTED_CORES_NAMES)
        return list_supporting_cores(content_path, &core_info_t::display_name);
    // Here `content_path` plays no part. A type that no family carries falls through to the empty
    // list.
    for (const driver_family &family : driver_families()) {
        if (family.list == type)
            return list_idents(family);
    }
    return {};
}

std::string char_list_new_special(string_list_type type, std::string_view content_path)
{
    std::string text;
    string_list_join_concat(text, string_list_new_special(type, content_path), "|");
    return text;
}
