// What is known of the installed cores: each "NAME.elf" in the core directory, as its information
// file "NAME.info" describes it. Main thread only.
#pragma once

#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/string/string_list.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct core_info_firmware_t {
    std::string path; ///< Relative to the system directory.
    std::string desc;
    bool missing = false; ///< False until it has been looked for.
    bool optional = false;
};

/// A text or list that the information file lacks is empty.
struct core_info_t {
    std::string path;                                 ///< Of the core program.
    std::shared_ptr<const config_file_t> config_data; ///< Null without an information file.
    std::string display_name;                         ///< The program's file name if none is given.
    std::string core_name;
    std::string system_manufacturer;
    std::string systemname;

    // Each of these is kept as written, and split at '|'.
    std::string supported_extensions, authors, permissions, licenses, categories, databases, notes;
    string_list supported_extensions_list, authors_list, permissions_list, licenses_list,
        categories_list, databases_list, note_list;

    std::vector<core_info_firmware_t> firmware;
    bool supports_no_game = false;
};

struct core_info_list_t {
    std::vector<core_info_t> list;
    std::string all_ext; ///< The extensions of all cores, each followed by '|'.
};

struct core_info_ctx_find_t {
    core_info_t *inf = nullptr;
    std::string_view path;
};

struct core_info_ctx_firmware_t {
    std::string_view path; ///< Of the core program.
    std::string_view system_directory;
};

/// A request that takes an argument returns false for a null one. The current core's record is a
/// copy, and outlives the list.
enum core_info_state {
    CORE_INFO_CTL_NONE,
    CORE_INFO_CTL_LIST_DEINIT,
    CORE_INFO_CTL_LIST_INIT, ///< Reads the list anew; there is none without a core directory.
    CORE_INFO_CTL_LIST_GET,  ///< `core_info_list_t **`: the list, or null.
    /// `core_info_ctx_firmware_t *`: updates the list and the current record; false for a core that
    /// is not listed.
    CORE_INFO_CTL_LIST_UPDATE_MISSING_FIRMWARE,
    CORE_INFO_CTL_CURRENT_CORE_FREE,
    CORE_INFO_CTL_CURRENT_CORE_INIT, ///< Creates an empty current record.
    CORE_INFO_CTL_CURRENT_CORE_GET,  ///< `core_info_t **`: the current record, or null.
    /// `core_info_ctx_find_t *`: fills the current record from the core with the file name of
    /// `path`; empties it and returns false when there is none.
    CORE_INFO_CTL_LOAD,
    /// `core_info_ctx_find_t *`: `inf` becomes the core with exactly this `path`, or null.
    CORE_INFO_CTL_FIND,
};

bool core_info_ctl(core_info_state state, void *data = nullptr);

/// The list of installed cores that CORE_INFO_CTL_LIST_GET gives: null when there is none.
core_info_list_t *core_info_installed_cores();

// Each function below takes a null list as an empty one.

/// Sorts the list in place by display name, with the cores that support the content first, and
/// returns those. A core supports a zip archive also when it supports one of its members.
std::span<const core_info_t> core_info_list_get_supported_cores(core_info_list_t *cores,
                                                                std::string_view content_path);

/// Looks for a core's firmware files and sets their `missing` flags. False for an unlisted core.
bool core_info_list_update_missing_firmware(core_info_list_t *cores, std::string_view core_path,
                                            std::string_view system_directory);

/// The number of cores that have an information file.
size_t core_info_list_num_info_files(const core_info_list_t *cores);

/// The display name of the core with the file name of `core_path`.
std::optional<std::string> core_info_list_get_display_name(const core_info_list_t *cores,
                                                           std::string_view core_path);

/// Null past the end.
core_info_t *core_info_get(core_info_list_t *cores, size_t index);

/// A core's short name, read afresh from its information file; its file name when there is none.
std::string core_info_get_name(std::string_view core_path);

/// The display name in an information file, or else that file's name. Nothing when the file is
/// missing or does not name a core.
std::optional<std::string> core_info_get_display_name(std::string_view info_path);
