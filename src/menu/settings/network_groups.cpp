// The settings of the online services, and of the user whom they know.
#include "frontend/program_traits.h"
#include "menu/settings/catalogue.h"
#include "menu/settings/handlers.h"
#include "netplay/netplay.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "ruzidaze-common/string/string_format.h"

namespace catalogue {
namespace {

constexpr number_range PORT_RANGE = between(1, UINT16_MAX);

void append_netplay_rows(open_group &group)
{
    settings_t &s = *config_get_ptr();
    global_t &g = *global_get_ptr();
    const auto rows = {
        START_SUB_GROUP("Netplay"),
        CONFIG_BOOL("netplay_enable", MENU_TEXT_NETPLAY_ENABLE, g.netplay.enable),
        CONFIG_BOOL("netplay_client_swap_input", MENU_TEXT_SWAP_NETPLAY_INPUT,
                    s.input.netplay_client_swap_input),
        CONFIG_STRING("netplay_ip_address", MENU_TEXT_IP_ADDRESS, g.netplay.server),
        CONFIG_BOOL("netplay_mode", MENU_TEXT_NETPLAY_CLIENT_ENABLE, g.netplay.is_client),
        CONFIG_BOOL("netplay_spectator_mode_enable", MENU_TEXT_NETPLAY_SPECTATOR_ENABLE,
                    g.netplay.is_spectate),
        CONFIG_UINT("netplay_delay_frames", MENU_TEXT_NETPLAY_DELAY_FRAMES, g.netplay.sync_frames,
                    {.range = usually_between(0, 10), .flags = ADVANCED}),
        CONFIG_UINT("netplay_tcp_udp_port", MENU_TEXT_NETPLAY_TCP_UDP_PORT, g.netplay.port,
                    {.range = PORT_RANGE, .flags = TYPED, .reset = NETPLAY_DEFAULT_PORT}),
    };
    append(group, rows);
}

void append_remote_control_rows(open_group &group)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("Miscellaneous"),
        CONFIG_BOOL("network_cmd_enable", MENU_TEXT_NETWORK_COMMANDS, s.network_cmd_enable,
                    {.flags = ADVANCED}),
        CONFIG_UINT("network_cmd_port", MENU_TEXT_NETWORK_COMMAND_PORT, s.network_cmd_port,
                    {.range = PORT_RANGE, .flags = ADVANCED}),
        CONFIG_BOOL("network_remote_enable", MENU_TEXT_NETWORK_GAMEPAD, s.network_remote_enable,
                    {.flags = ADVANCED}),
        CONFIG_UINT("network_remote_base_port", "Network Remote Base Port",
                    s.network_remote_base_port, {.range = PORT_RANGE, .flags = ADVANCED}),
    };
    append(group, rows);
    for (unsigned user = 0; user < std::min(s.input.max_users, INPUT_MAX_USERS); user++) {
        const std::string name = string_format("network_remote_enable_user_p%u", user + 1);
        const std::string text = string_format("User %u Remote Enable", user + 1);
        append(group,
               {CONFIG_BOOL(name, text, s.network_remote_enable_user[user], {.flags = ADVANCED})});
    }
    append(group, {CONFIG_BOOL("stdin_commands", MENU_TEXT_STDIN_COMMANDS, s.stdin_cmd_enable,
                               {.flags = ADVANCED})});
}

} // namespace

void setting_append_list_razorov_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_BOOL("razorov_enable", MENU_TEXT_ENABLE, s.razorov.enable),
        CONFIG_BOOL("razorov_test_unofficial", MENU_TEXT_TEST_UNOFFICIAL,
                    s.razorov.test_unofficial),
        CONFIG_BOOL("razorov_hardcore_mode_enable", MENU_TEXT_HARDCORE_MODE,
                    s.razorov.hardcore_mode_enable,
                    {.when = program_traits.has_hardcore_mode,
                     .command = EVENT_CMD_RAZOROV_HARDCORE_MODE_TOGGLE}),
    };
    append_group(list, MENU_TEXT_RAZOROV_SETTINGS, rows, PARENT_MAIN_MENU);
}

void setting_append_list_core_updater_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_STRING("core_updater_buildbot_url", MENU_TEXT_BUILDBOT_CORES_URL,
                      s.network.buildbot_url),
        CONFIG_STRING("buildbot_assets_url", MENU_TEXT_BUILDBOT_ASSETS_URL,
                      s.network.buildbot_assets_url),
        CONFIG_BOOL("core_updater_auto_extract_archive",
                    MENU_TEXT_AUTOMATICALLY_EXTRACT_DOWNLOADED_ARCHIVE,
                    s.network.buildbot_auto_extract_archive),
    };
    append_group(list, MENU_TEXT_UPDATER, rows, PARENT_MAIN_MENU);
}

void setting_append_list_netplay_options(setting_list &list)
{
    open_group group =
        START_GROUP(list, menu_setting_group_name(MENU_TEXT_NETWORK), MENU_TEXT_NETWORK);
    append_netplay_rows(group);
    append_remote_control_rows(group);
    END_GROUP(group);
}

void setting_append_list_user_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_ACTION("accounts_list", MENU_TEXT_ACCOUNTS),
        CONFIG_STRING("netplay_nickname", MENU_TEXT_USERNAME, s.username,
                      {.size = SHORT_TEXT_SIZE}),
        CONFIG_UINT("user_language", MENU_TEXT_LANGUAGE, s.user_language,
                    {.range = between(0, ZELTO_LANGUAGE_LAST - 1),
                     .flags = TYPED,
                     .command = EVENT_CMD_MENU_REFRESH,
                     .text = setting_get_string_representation_uint_user_language}),
    };
    append_group(list, MENU_TEXT_USER_SETTINGS, rows);
}

void setting_append_list_accounts_options(setting_list &list)
{
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_ACTION("razorov_account", MENU_TEXT_RAZOROV_ACCOUNT),
    };
    append_group(list, MENU_TEXT_ACCOUNTS_LIST_ENDPOINT, rows);
}

void setting_append_list_accounts_razorov_options(setting_list &list)
{
    settings_t &s = *config_get_ptr();
    const auto rows = {
        START_SUB_GROUP("State"),
        CONFIG_STRING("razorov_username", MENU_TEXT_RAZOROV_USERNAME, s.razorov.username,
                      {.size = SHORT_TEXT_SIZE}),
        CONFIG_STRING("razorov_password", MENU_TEXT_PASSWORD, s.razorov.password,
                      {.flags = SD_FLAG_SECRET, .size = SHORT_TEXT_SIZE}),
    };
    append_group(list, MENU_TEXT_ACCOUNTS_RAZOROV, rows);
}

} // namespace catalogue
