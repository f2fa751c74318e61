/*
 * Reads the information files of installed cores into one list and answers lookups on it.
 * read_core_info builds a record from a core path and an information file, and both the directory
 * scan and the name queries at the end go through it. Two optionals hold the shared state: the
 * list, and a separate record for the current core. core_info_ctl creates and drops them, while
 * the list functions work on whatever list the caller passes. Pointers handed out lead into the
 * list's vector, so reading the list anew, dropping it or sorting it leaves them stale or on
 * another core.
 */
#include "runtime/core_info.h"

#include "runtime/config/settings.h"
#include "runtime/dispatch.h"
#include "runtime/special_lists.h"
#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>

namespace {

// A larger count comes from a damaged file.
constexpr unsigned MAX_FIRMWARE = 1024;

// Empty when no core directory could be read, which differs from a list that holds no cores.
std::optional<core_info_list_t> known_cores;
// CORE_INFO_CTL_CURRENT_CORE_INIT must create this before CORE_INFO_CTL_LOAD can fill it. A copied
// record shares config_data through the shared_ptr, so the parsed file stays alive after the list
// is gone.
std::optional<core_info_t> current_core;

// Turns an empty optional into null, the one form of "nothing" that the list functions test for.
// The pointer holds while the optional keeps its value.
template <typename T> T *pointer_to(std::optional<T> &value)
{
    return value ? &*value : nullptr;
}

// Ties a key of the information file to the member that takes its text and, where the text is a
// list, to the member that takes the parts. A null list means the text is not split.
struct text_key {
    const char *key;
    std::string core_info_t::*text;
    string_list core_info_t::*list = nullptr;
};

constexpr text_key TEXT_KEYS[] = {
    {"display_name", &core_info_t::display_name},
    {"corename", &core_info_t::core_name},
    {"manufacturer", &core_info_t::system_manufacturer},
    {"systemname", &core_info_t::systemname},
    {"supported_extensions", &core_info_t::supported_extensions,
     &core_info_t::supported_extensions_list},
    {"authors", &core_info_t::authors, &core_info_t::authors_list},
    {"permissions", &core_info_t::permissions, &core_info_t::permissions_list},
    {"license", &core_info_t::licenses, &core_info_t::licenses_list},
    {"categories", &core_info_t::categories, &core_info_t::categories_list},
    {"database", &core_info_t::databases, &core_info_t::databases_list},
    {"notes", &core_info_t::notes, &core_info_t::note_list},
};

// An empty ruzidaze_info_path falls back to the main directory. A core program "abc.elf" is thus
// described by "abc.info" in whichever directory was chosen.
std::string info_file_of(std::string_view core_path)
{
    const settings_t &settings = *config_get_ptr();
    const std::string &directory = settings.ruzidaze_info_path.empty()
                                       ? settings.ruzidaze_directory
                                       : settings.ruzidaze_info_path;
    return fill_pathname_join(directory, fill_short_pathname_representation(core_path) + ".info");
}

std::vector<core_info_firmware_t> read_firmware(const config_file_t &conf)
{
    unsigned count = 0;
    // The count sizes the vector before an entry is read, so a missing count or one above the
    // limit gives no firmware at all instead of a shortened list: 1024 is accepted, 1025 is not.
    if (!config_get_uint(conf, "firmware_count", count) || count > MAX_FIRMWARE)
        return {};

    std::vector<core_info_firmware_t> firmware(count);
    // Keys are numbered from 0, so a count of 2 reads firmware0_path and firmware1_path with their
    // _desc and _opt. An entry without a path does not end the loop and keeps its place.
    for (unsigned i = 0; i < count; i++) {
        config_get_string(conf, string_format("firmware%u_path", i), firmware[i].path);
        config_get_string(conf, string_format("firmware%u_desc", i), firmware[i].desc);
        config_get_bool(conf, string_format("firmware%u_opt", i), firmware[i].optional);
    }
    return firmware;
}

core_info_t read_core_info(std::string_view path, std::string_view info_path)
{
    core_info_t core;
    core.path = path;
    // Set before the file is read, so that it stands when the file is absent or has no
    // display_name.
    core.display_name = path_basename(path);
    if (!info_path.empty())
        core.config_data = config_file_new(info_path);
    if (!core.config_data)
        return core;

    const config_file_t &conf = *core.config_data;
    for (const auto &[key, text, list] : TEXT_KEYS) {
        // A list is filled only when its key was found: "nes|fds" is kept whole in the text member
        // and gives two entries in the list.
        if (config_get_string(conf, key, core.*text) && list)
            core.*list = string_split(core.*text, "|");
    }
    config_get_bool(conf, "supports_no_game", core.supports_no_game);
    core.firmware = read_firmware(conf);
    return core;
}

std::optional<core_info_list_t> read_core_directory()
{
    const std::optional<string_list> files = dir_list_new_special({}, DIR_LIST_CORES);
    if (!files)
        return std::nullopt;

    core_info_list_t cores;
    for (const string_list_elem &file : *files) {
        // This reference into the vector holds until the next emplace_back, so it must not be used
        // beyond this round.
        const core_info_t &core =
            cores.list.emplace_back(read_core_info(file.data, info_file_of(file.data)));
        // Cores without extensions are left out, so they add no empty entry: "nes|fds" and then
        // "sfc" give "nes|fds|sfc|".
        if (!core.supported_extensions.empty())
            cores.all_ext += core.supported_extensions + '|';
    }
    return cores;
}

core_info_t *find_by_path(core_info_list_t &cores, std::string_view path)
{
    const auto core = std::ranges::find(cores.list, path, &core_info_t::path);
    return core != cores.list.end() ? &*core : nullptr;
}

// Compares file names alone, so a core is found even when the path names another directory. If two
// cores share a file name, the first in the list's present order wins, and sorting can change
// which that is.
const core_info_t *find_by_file_name(const core_info_list_t &cores, std::string_view path)
{
    const auto file_name = [](const core_info_t &core) { return path_basename(core.path); };
    const auto core = std::ranges::find(cores.list, path_basename(path), file_name);
    return core != cores.list.end() ? &*core : nullptr;
}

// An entry with an empty path names no file to look for, so its flag stays as it was.
void look_for_firmware(core_info_t &core, std::string_view system_directory)
{
    for (core_info_firmware_t &file : core.firmware) {
        if (!file.path.empty())
            file.missing = !path_file_exists(fill_pathname_join(system_directory, file.path));
    }
}

// The current record is a copy and needs its own search. The answer comes from the list alone:
// without a list it is false even if the current record was just updated.
bool update_missing_firmware(const core_info_ctx_firmware_t &request)
{
    if (current_core && current_core->path == request.path)
        look_for_firmware(*current_core, request.system_directory);
    return core_info_list_update_missing_firmware(pointer_to(known_cores), request.path,
                                                  request.system_directory);
}

// Without a current record the request fails and creates none. Otherwise a miss puts a blank
// record in place, so details of the previous core do not linger.
bool load_current_core(const core_info_ctx_find_t &request)
{
    if (!current_core)
        return false;
    const core_info_t *core = known_cores ? find_by_file_name(*known_cores, request.path) : nullptr;
    current_core = core ? *core : core_info_t{};
    return core != nullptr;
}

bool find_core(core_info_ctx_find_t &request)
{
    if (!known_cores)
        return false;
    request.inf = find_by_path(*known_cores, request.path);
    return request.inf != nullptr;
}

} // namespace

bool core_info_ctl(core_info_state state, void *data)
{
    switch (state) {
    case CORE_INFO_CTL_LIST_DEINIT:
        known_cores.reset();
        return true;
    case CORE_INFO_CTL_LIST_INIT:
        // Answers true even when no directory could be read; callers learn that from the null that
        // CORE_INFO_CTL_LIST_GET gives.
        known_cores = read_core_directory();
        return true;
    case CORE_INFO_CTL_LIST_GET:
        return ctl_answer(data, pointer_to(known_cores));
    case CORE_INFO_CTL_LIST_UPDATE_MISSING_FIRMWARE:
        return ctl_with<core_info_ctx_firmware_t>(data, update_missing_firmware);
    case CORE_INFO_CTL_CURRENT_CORE_FREE:
        current_core.reset();
        return true;
    case CORE_INFO_CTL_CURRENT_CORE_INIT:
        current_core.emplace();
        return true;
    case CORE_INFO_CTL_CURRENT_CORE_GET:
        return ctl_answer(data, pointer_to(current_core));
    case CORE_INFO_CTL_LOAD:
        return ctl_with<core_info_ctx_find_t>(data, load_current_core);
    case CORE_INFO_CTL_FIND:
        return ctl_with<core_info_ctx_find_t>(data, find_core);
    default:
        return true;
    }
}

core_info_list_t *core_info_installed_cores()
{
    core_info_list_t *cores = nullptr;
    core_info_ctl(CORE_INFO_CTL_LIST_GET, &cores);
    return cores;
}

std::span<const core_info_t> core_info_list_get_supported_cores(core_info_list_t *cores,
                                                                std::string_view content_path)
{
    if (!cores)
        return {};

    string_list names;
    if (string_is_equal_noncase(path_get_extension(content_path), "zip"))
        names = file_archive_get_file_list(content_path, nullptr);
    // The content's own path is tested too, so for a zip archive a core that lists zip itself
    // matches next to those that support a member.
    string_list_append(names, content_path);

    const auto supports_content = [&](const core_info_t &core) {
        return std::ranges::any_of(names, [&](const string_list_elem &name) {
            return string_list_find_elem_prefix(core.supported_extensions_list, ".",
                                                path_get_extension(name.data));
        });
    };
    // Sorting comes first because stable_partition keeps the order within both groups. If b and c
    // of the sorted cores A, b, c support the content, the list ends as b, c, A and the span
    // covers b and c.
    std::ranges::sort(cores->list, [](const core_info_t &a, const core_info_t &b) {
        return string_compare_noncase(a.display_name, b.display_name) < 0;
    });
    const auto begin = cores->list.begin();
    return {begin, std::stable_partition(begin, cores->list.end(), supports_content)};
}

bool core_info_list_update_missing_firmware(core_info_list_t *cores, std::string_view core_path,
                                            std::string_view system_directory)
{
    core_info_t *core = cores ? find_by_path(*cores, core_path) : nullptr;
    if (core)
        look_for_firmware(*core, system_directory);
    return core != nullptr;
}

size_t core_info_list_num_info_files(const core_info_list_t *cores)
{
    const auto has_file = [](const core_info_t &core) { return core.config_data != nullptr; };
    return cores ? std::ranges::count_if(cores->list, has_file) : 0;
}

// Matches by file name, unlike core_info_list_update_missing_firmware, which needs the exact path.
std::optional<std::string> core_info_list_get_display_name(const core_info_list_t *cores,
                                                           std::string_view core_path)
{
    const core_info_t *core = cores ? find_by_file_name(*cores, core_path) : nullptr;
    return core ? std::optional(core->display_name) : std::nullopt;
}

// The index follows the list's present order, so it can mean another core once
// core_info_list_get_supported_cores has sorted the list.
core_info_t *core_info_get(core_info_list_t *cores, size_t index)
{
    return cores && index < cores->list.size() ? &cores->list[index] : nullptr;
}

// Builds a throwaway record, so it works without a list or a current core and changes neither.
std::string core_info_get_name(std::string_view core_path)
{
    const core_info_t core = read_core_info(core_path, info_file_of(core_path));
    return core.core_name.empty() ? fill_pathname_base(core_path) : core.core_name;
}

// The information file's path stands in for the core path, which makes display_name fall back to
// that file's name. An empty core_name covers both failures: no readable file, and no corename in
// it.
std::optional<std::string> core_info_get_display_name(std::string_view info_path)
{
    const core_info_t core = read_core_info(info_path, info_path);
    return core.core_name.empty() ? std::nullopt : std::optional(core.display_name);
}
