/*
 * Gives each voz_texture value a file name and picks the texture that stands for a menu entry. The
 * choice runs through two constant tables in turn, first by the entry's label and then by its
 * type, and an entry found in neither falls to rules that also look at the depth of the screen.
 * Nothing here holds state or loads a file: callers turn the name into a path and the value into
 * an index of loaded textures.
 */
#include "menu/drivers/voz/voz_icons.h"

#include "menu/menu_file_type.h"
#include "ruzidaze-common/file/file_list.h"

#include <iterator>
#include <utility>

namespace {

// In the order of voz_texture.
constexpr std::string_view FILE_NAMES[] = {
    "kestavane",
    "settings",
    "history",
    "setting",
    "subsetting",
    "arrow",
    "run",
    "close",
    "resume",
    "savestate",
    "loadstate",
    "core-infos",
    "core-options",
    "core-input-remapping-options",
    "core-cheat-options",
    "core-disk-options",
    "core-shader-options",
    "achievement-list",
    "screenshot",
    "reload",
    "file",
    "folder",
    "zip",
    "music",
    "image",
    "movie",
    "core",
    "database",
    "cursor",
    "on",
    "off",
    "clock",
    "pointer",
    "add",
};
// Only the counts are compared: a name without its enumerator stops the build, but two swapped
// names would compile and show the wrong pictures.
static_assert(std::size(FILE_NAMES) == VOZ_TEXTURE_LAST);

// These win over the types below, so an entry labelled "savestate" gets the savestate icon
// whatever its type is.
constexpr std::pair<std::string_view, voz_texture> ICONS_BY_LABEL[] = {
    {"achievement_list", VOZ_TEXTURE_ACHIEVEMENT_LIST},
    {"savestate", VOZ_TEXTURE_SAVESTATE},
    {"loadstate", VOZ_TEXTURE_LOADSTATE},
    {"restart_content", VOZ_TEXTURE_RELOAD},
    {"resume_content", VOZ_TEXTURE_RESUME},
    {"take_screenshot", VOZ_TEXTURE_SCREENSHOT},
    {"core_options", VOZ_TEXTURE_CORE_OPTIONS},
    {"core_input_remapping_options", VOZ_TEXTURE_INPUT_REMAPPING_OPTIONS},
    {"core_cheat_options", VOZ_TEXTURE_CHEAT_OPTIONS},
    {"disk_options", VOZ_TEXTURE_DISK_OPTIONS},
    {"shader_options", VOZ_TEXTURE_SHADER_OPTIONS},
};

// The first match counts, so a second row for the same type would have no effect.
constexpr std::pair<menu_file_type, voz_texture> ICONS_BY_TYPE[] = {
    {MENU_FILE_PLAIN, VOZ_TEXTURE_FILE},
    {MENU_FILE_DIRECTORY, VOZ_TEXTURE_FOLDER},
    {MENU_FILE_CORE, VOZ_TEXTURE_CORE},
    {MENU_FILE_PLAYLIST_ENTRY, VOZ_TEXTURE_RUN},
    {MENU_FILE_CARCHIVE, VOZ_TEXTURE_ZIP},
    {MENU_FILE_IMAGEVIEWER, VOZ_TEXTURE_IMAGE},
    {MENU_FILE_RDB, VOZ_TEXTURE_RDB},
    {MENU_FILE_RDB_ENTRY, VOZ_TEXTURE_CORE_INFO},
    {MENU_FILE_CURSOR, VOZ_TEXTURE_CURSOR},
    {MENU_FILE_MOVIE, VOZ_TEXTURE_MOVIE},
    {MENU_FILE_MUSIC, VOZ_TEXTURE_MUSIC},
    {MENU_INFO_MESSAGE, VOZ_TEXTURE_CORE_INFO},
    {MENU_SETTING_GROUP, VOZ_TEXTURE_SETTING},
    {MENU_SETTING_ACTION_RUN, VOZ_TEXTURE_RUN},
    {MENU_SETTING_ACTION_CLOSE, VOZ_TEXTURE_CLOSE},
    {MENU_SETTING_ACTION_CORE_INFORMATION, VOZ_TEXTURE_CORE_INFO},
    {MENU_SETTING_ACTION_CORE_OPTIONS, VOZ_TEXTURE_CORE_OPTIONS},
    {MENU_SETTING_ACTION_CORE_INPUT_REMAPPING_OPTIONS, VOZ_TEXTURE_INPUT_REMAPPING_OPTIONS},
    {MENU_SETTING_ACTION_CORE_CHEAT_OPTIONS, VOZ_TEXTURE_CHEAT_OPTIONS},
    {MENU_SETTING_ACTION_CORE_DISK_OPTIONS, VOZ_TEXTURE_DISK_OPTIONS},
    {MENU_SETTING_ACTION_CORE_SHADER_OPTIONS, VOZ_TEXTURE_SHADER_OPTIONS},
    {MENU_SETTING_ACTION_SAVESTATE, VOZ_TEXTURE_SAVESTATE},
    {MENU_SETTING_ACTION_LOADSTATE, VOZ_TEXTURE_LOADSTATE},
    {MENU_SETTING_ACTION_SCREENSHOT, VOZ_TEXTURE_SCREENSHOT},
    {MENU_SETTING_ACTION_RESET, VOZ_TEXTURE_RELOAD},
};

constexpr int SUBSETTING_DEPTH = 3;

} // namespace

// The value must be below VOZ_TEXTURE_LAST, which is the number of names and would index one past
// the end.
std::string_view voz_icon_file_name(voz_texture icon)
{
    return FILE_NAMES[icon];
}

std::optional<voz_texture> voz_icon_get_id(const item_file &entry, int depth)
{
    for (const auto &[label, icon] : ICONS_BY_LABEL) {
        if (entry.label == label)
            return icon;
    }
    for (const auto &[type, icon] : ICONS_BY_TYPE) {
        if (entry.type == type)
            return icon;
    }
    // This comes after both tables, so a game whose label is listed above would still get that
    // label's icon.
    if (entry.type == MENU_FILE_RPL_ENTRY)
        return std::nullopt;
    // A MENU_SETTING_ACTION entry gets the setting icon at depth 2 and the subsetting icon at
    // depth 3. Other types that reach this line get the subsetting icon at every depth.
    return entry.type == MENU_SETTING_ACTION && depth != SUBSETTING_DEPTH ? VOZ_TEXTURE_SETTING
                                                                          : VOZ_TEXTURE_SUBSETTING;
}
