// Fetching indexes and files from the update server, whose two addresses are settings. The server
// offers no digests, so a downloaded core is only stored, and runs when the player chooses it.
#include "menu/cbs/ok_actions.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/string/stdstring.h"
#include "tasks/task_decompress.h"
#include "tasks/task_http.h"

#include <cstdio>

namespace {

// ---- Addresses: empty while the server's setting is

std::string below(const std::string &address, std::string_view name)
{
    // An empty address has to stay empty. Joined with a name it would no longer be empty, and the
    // callers' tests for a missing setting would not notice. Local directories go through here for
    // the same reason.
    return address.empty() ? "" : fill_pathname_join(address, name);
}

std::string cores_address()
{
    // This address is used as it is set, while the other two get a folder appended through
    // `below`.
    return config_get_ptr()->network.buildbot_url;
}

std::string content_address()
{
    return below(config_get_ptr()->network.buildbot_assets_url, "cores/gw");
}

std::string frontend_address()
{
    return below(config_get_ptr()->network.buildbot_assets_url, "frontend");
}

// ---- Files

struct download_kind {
    // The key by which a download action finds its row.
    download_id id;
    // Names the transfer to the HTTP task, and identifies it in the warning for a kind without a
    // directory.
    const char *transfer_type;
    // A function and not a text, so the setting is read when the download starts and a changed
    // address takes effect at once.
    std::string (*address)();
    const char *archive;                                  // null: the row names the file
    std::string (*directory)(const settings_t &settings); // null: it has no place here
    // Runs after an extraction without error; a file that is merely stored does not trigger it.
    event_command after_extraction = EVENT_CMD_NONE;
};

// Turns a member of the settings into a plain function that fits the `directory` pointer. Members
// of nested structures, such as `input.autoconfig_dir`, are out of reach for such a member
// pointer, so their rows use lambdas without captures.
template <std::string settings_t::*directory> std::string setting(const settings_t &settings)
{
    return settings.*directory;
}

constexpr download_kind DOWNLOADS[] = {
    {DOWNLOAD_CORE, "cb_core_updater_download", cores_address, nullptr,
     setting<&settings_t::ruzidaze_directory>, EVENT_CMD_CORE_INFO_INIT},
    {DOWNLOAD_CONTENT, "cb_core_content_download", content_address, nullptr,
     setting<&settings_t::core_assets_directory>},
    {DOWNLOAD_MORVA, "cb_morva_download", cores_address, nullptr,
     [](const settings_t &) { return std::string("/storage/.update/"); }},
    {DOWNLOAD_ASSETS, "cb_update_assets", frontend_address, "assets.zip",
     setting<&settings_t::assets_directory>, EVENT_CMD_REINIT},
    {DOWNLOAD_CORE_INFO, "cb_update_core_info_files", frontend_address, "info.zip",
     setting<&settings_t::ruzidaze_info_path>},
    {DOWNLOAD_AUTOCONFIG, "cb_update_autoconfig_profiles", frontend_address, "autoconf.zip",
     [](const settings_t &settings) { return settings.input.autoconfig_dir; }},
    {DOWNLOAD_AUTOCONFIG_HID, "cb_update_autoconfig_profiles_hid", cores_address, nullptr, nullptr},
    {DOWNLOAD_CHEATS, "cb_update_cheats", frontend_address, "cheats.zip",
     setting<&settings_t::cheat_database>},
    {DOWNLOAD_OVERLAYS, "cb_update_overlays", frontend_address, "overlays.zip",
     setting<&settings_t::overlay_directory>},
    {DOWNLOAD_DATABASES, "cb_update_databases", frontend_address, "database-rdb.zip",
     setting<&settings_t::content_database>},
    {DOWNLOAD_SHADERS_GLSL, "cb_update_shaders_glsl", frontend_address, "shaders_glsl.zip",
     [](const settings_t &settings) { return below(settings.video.shader_dir, "shaders_glsl"); }},
    {DOWNLOAD_SHADERS_CG, "cb_update_shaders_cg", frontend_address, "shaders_cg.zip",
     [](const settings_t &settings) { return below(settings.video.shader_dir, "shaders_cg"); }},
};

struct menu_file_transfer_t {
    // Refers to a row of DOWNLOADS, which lives as long as the program and so outlasts the
    // transfer.
    const download_kind &kind;
    std::string path; // the file's name on the server and in its directory
};

void report_failure(const menu_file_transfer_t &transfer, const char *reason)
{
    KESTA_ERR("Download of '%s' failed: %s\n", transfer.path.c_str(), reason);
}

// `user_data` is a row of the constant table, so it is not freed here. On an error the follow-up
// command is skipped.
void cb_decompressed(void *task_data, void *user_data, const char *error)
{
    if (error)
        KESTA_ERR("%s", error);
    else
        event_cmd_ctl(static_cast<const download_kind *>(user_data)->after_extraction);
    // The archive is deleted whether or not its extraction succeeded. Without task data its name
    // is unknown, and nothing is removed.
    if (task_data)
        std::remove(static_cast<decompress_task_data_t *>(task_data)->source_file.c_str());
}

void store_download(const menu_file_transfer_t &transfer, std::string_view contents)
{
    const settings_t &settings = *config_get_ptr();
    const download_kind &kind = transfer.kind;
    // Has to come before the call through the pointer below, which is null for the HID profiles.
    if (!kind.directory) {
        KESTA_WARN("Unknown transfer type '%u' bailing out.\n",
                   menu_hash_calculate(kind.transfer_type));
        return;
    }

    // If the setting is empty, `file` becomes empty too, and the download is reported as failed
    // instead of being written to a relative path.
    const std::string directory = kind.directory(settings);
    const std::string file = below(directory, transfer.path);
    // The folder is taken from the file and not from `directory`, because the name may contain
    // folders: "a/b.zip" needs "a" below the directory.
    if (file.empty() || !path_mkdir(fill_pathname_basedir(file)))
        return report_failure(transfer, "Failed to create the directory.");
    if (!file_replace(file, contents))
        return report_failure(transfer, "Write failed.");
    // The ending is compared without regard to case, so "INFO.ZIP" is extracted as well. Other
    // files stay as they were stored.
    if (settings.network.buildbot_auto_extract_archive && string_ends_with_noncase(file, ".zip")) {
        // The cast is needed because user data is passed as a pointer to non-const; the callback
        // reads the row as const again.
        kesta_task_push_decompress({file, directory, ""}, cb_decompressed,
                                   const_cast<download_kind *>(&kind));
    }
}

// Takes over the transfer that `action_ok_download_generic` released, and frees it on both paths.
// The task data is read only when there is no error.
void cb_generic_download(void *task_data, void *user_data, const char *error)
{
    const std::unique_ptr<menu_file_transfer_t> transfer(
        static_cast<menu_file_transfer_t *>(user_data));
    if (error)
        report_failure(*transfer, error);
    else
        store_download(*transfer, static_cast<http_transfer_data_t *>(task_data)->data);
}

// ---- Indexes

void cb_net_generic(void *task_data, void *, const char *error)
{
    if (error)
        KESTA_ERR("Download failed: %s\n", error);
    // After an error the buffer is emptied, so the screen is built without entries from the
    // server.
    menu_screen_state.core_buf =
        error ? "" : std::move(static_cast<http_transfer_data_t *>(task_data)->data);
    // Lifts the refresh flag that `generic_action_ok_network` set. This happens after errors too,
    // since the flag would otherwise stay set.
    bool nonblocking = true;
    menu_entries_ctl(MENU_ENTRIES_CTL_UNSET_REFRESH, &nonblocking);
    // The screen may have been left and opened again meanwhile, and so be built already.
    menu_entries_request_refresh();
}

// Opens the screen of an index, which is built once the index has arrived.
int generic_action_ok_network(const menu_row &row, const std::string &address,
                              const char *transfer_type, action_ok_dl_type screen)
{
    const std::string url = below(address, ".index");
    if (url.empty())
        return -1;
    // The network is brought up before the transfer is queued.
    event_cmd_ctl(EVENT_CMD_NETWORK_INIT);
    // The buffer is shared by all the index screens, so an index left from another list must not
    // show up in this one.
    menu_screen_state.core_buf.clear();
    // The flag is set only if the transfer was queued, since its callback is what clears it. If
    // queuing failed, the screen still opens, with an empty buffer.
    if (kesta_task_push_http_transfer(url, transfer_type, cb_net_generic, nullptr)) {
        bool nonblocking = true;
        menu_entries_ctl(MENU_ENTRIES_CTL_SET_REFRESH, &nonblocking);
    }
    return ok_open_screen(row, screen);
}

} // namespace

int action_ok_core_updater_list(const menu_row &row)
{
    return generic_action_ok_network(row, cores_address(), "cb_core_updater_list",
                                     ACTION_OK_DL_CORE_UPDATER_LIST);
}

int action_ok_core_content_list(const menu_row &row)
{
    return generic_action_ok_network(row, content_address(), "cb_core_content_list",
                                     ACTION_OK_DL_CORE_CONTENT_LIST);
}

// No setting holds an address for this list.
int action_ok_morva_list(const menu_row &row)
{
    return generic_action_ok_network(row, "", "cb_morva_list", ACTION_OK_DL_MORVA_LIST);
}

int action_ok_download_generic(const menu_row &row, download_id what)
{
    // The result is dereferenced without a test, so each id that is passed here needs a row in
    // DOWNLOADS.
    const download_kind &kind = *find_in(DOWNLOADS, &download_kind::id, what);
    // A fixed archive name takes precedence over the row's path. The object stays owned here until
    // the task is queued, so each failing branch below frees it.
    auto transfer = std::make_unique<menu_file_transfer_t>(
        menu_file_transfer_t{kind, kind.archive ? kind.archive : std::string(row.path)});
    const std::string url = below(kind.address(), transfer->path);
    // The name may come from a row, and it is later joined to a local directory, so a path that
    // leads out of that directory is refused before anything is fetched.
    if (transfer->path.empty() || path_leads_outside(transfer->path))
        report_failure(*transfer, "Invalid file name.");
    else if (url.empty())
        report_failure(*transfer, "No server address.");
    else if (kesta_task_push_http_transfer(url, kind.transfer_type, cb_generic_download,
                                           transfer.get()))
        transfer.release(); // now the callback's
    // Failures are logged and not returned, so the row yields 0 in each case.
    return 0;
}
