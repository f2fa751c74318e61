// What holds for every record of the catalogue. The keys of the configuration file are the witness
// for which field a setting has to edit.
#include "settings_fixture.h"

#include "menu/menu_hash.h"
#include "runtime/config/config_keys.h"
#include "runtime/config/configuration.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/string/string_format.h"
#include "support/test_files.h"

#include <map>
#include <set>
#include <utility>

namespace {

using field_value = std::variant<std::monostate, bool, int, unsigned, float, std::string>;

// The settings whose key has another name. An empty name: the setting lasts for one run.
const std::map<std::string, std::string> KEY_NAMES = {
    {"audio_output_rate", "audio_out_rate"},
    {"audio_resampler_driver", "audio_resampler"},
    {"buildbot_assets_url", "core_updater_buildbot_assets_url"},
    {"Content History Size", "content_history_size"},
    {"core_set_supports_no_content_enable", "core_set_supports_no_game_enable"},
    {"dummy_on_core_shutdown", "load_dummy_on_core_shutdown"},
    {"load_core", "ruzidaze_path"},
    {"netplay_enable", ""},
    {"netplay_tcp_udp_port", "netplay_ip_port"},
    {"overlay_autoload_preferred", "input_overlay_enable_autopreferred"},
    {"overlay_hide_in_menu", "input_overlay_hide_in_menu"},
    {"record_config", ""},
    {"record_enable", ""},
    {"record_path", ""},
    {"record_use_output_directory", ""},
    {"ruzidaze_dir_path", "ruzidaze_directory"},
    {"stdin_commands", "stdin_cmd_enable"},
    {"use_builtin_image_viewer", "builtin_imageviewer_enable"},
    {"use_builtin_player", "builtin_mediaplayer_enable"},
    {"video_refresh_rate_auto", "video_refresh_rate"},
    {"video_viewport_custom_height", "custom_viewport_height"},
    {"video_viewport_custom_width", "custom_viewport_width"},
    {"video_viewport_custom_x", "custom_viewport_x"},
    {"video_viewport_custom_y", "custom_viewport_y"},
};

std::optional<config_key> key_of(const kesta_setting_t &setting)
{
    const auto renamed = KEY_NAMES.find(setting.name);
    const std::string &name = renamed == KEY_NAMES.end() ? setting.name : renamed->second;
    // The keys point into the configuration, which each start of the frontend makes anew.
    static const settings_t *keys_of = nullptr;
    static std::map<std::string, config_key> keys;
    if (std::exchange(keys_of, config_get_ptr()) != config_get_ptr()) {
        keys.clear();
        for (const config_key &key : config_key_table(*config_get_ptr(), *global_get_ptr()))
            keys.emplace(string_format(key.name, key.user), key);
        keys.erase("");
    }
    const auto found = keys.find(name);
    return found == keys.end() ? std::nullopt : std::optional(found->second);
}

template <typename Variant> const void *address_in(const Variant &field)
{
    return std::visit(
        []<typename T>(const T &held) -> const void * {
            if constexpr (std::is_pointer_v<T>)
                return held;
            return nullptr;
        },
        field);
}

field_value field_of(const kesta_setting_t &setting)
{
    return std::visit(
        []<typename T>(T field) -> field_value {
            if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, zelto_keybind *>)
                return *field;
            return {};
        },
        setting.value);
}

void set_field(const kesta_setting_t &setting, const field_value &value)
{
    std::visit(
        [&]<typename T>(T field) {
            if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, zelto_keybind *>)
                *field = std::get<std::remove_pointer_t<T>>(value);
        },
        setting.value);
}

double number_of(const kesta_setting_t &setting)
{
    return std::visit(
        []<typename T>(const T &value) -> double {
            if constexpr (std::is_arithmetic_v<T>)
                return value;
            return 0;
        },
        field_of(setting));
}

// Stores a value that the setting does not have now, without its side effects.
void disturb(kesta_setting_t &setting)
{
    const change_handler_t follow_up = std::exchange(setting.change_handler, nullptr);
    if (setting.type == ST_BOOL || setting.step != 0) {
        setting.action_right(setting);
    } else if (setting.type == ST_DIR || setting.type == ST_PATH) {
        test::write_file(test::scratch_path(setting.name + "/file"), "");
        menu_setting_set_with_string_representation(&setting, test::scratch_path(setting.name));
    } else {
        menu_setting_set_with_string_representation(&setting, "5");
    }
    setting.change_handler = follow_up;
}

class Catalogue : public SettingsTest {
protected:
    // Builds the catalogue as it is with drivers that bring out the optional records.
    static void build_in_full(const char *menu_driver)
    {
        const settings_t before = settings();
        settings().video.driver = "gl";
        settings().menu.driver = menu_driver;
        settings().record.driver = settings().camera.driver = settings().location.driver = "real";
        menu_setting_new();
        settings() = before;
    }

    // Calls `check` for every setting that holds a number, a switch or a text.
    template <typename Check> static void for_each_value(Check check)
    {
        std::set<std::string> seen;
        for (const char *menu_driver : {"voz", "vivo"}) {
            build_in_full(menu_driver);
            for (kesta_setting_t &setting : menu_settings_list()) {
                if (field_of(setting).index() == 0 || !seen.insert(setting.name).second)
                    continue;
                SCOPED_TRACE(setting.name);
                check(setting);
            }
        }
        EXPECT_GT(seen.size(), 200u);
    }

    static std::vector<std::string> names_of(setting_type type)
    {
        std::vector<std::string> names;
        for (const kesta_setting_t &setting : menu_settings_list()) {
            if (setting.type == type)
                names.push_back(setting.name);
        }
        return names;
    }
};

TEST_F(Catalogue, EverySettingEditsTheFieldThatItsKeyStores)
{
    for_each_value([](const kesta_setting_t &setting) {
        EXPECT_EQ(menu_setting_find(setting.name), &setting);
        if (const auto key = key_of(setting))
            EXPECT_EQ(address_in(setting.value), address_in(key->field));
        else
            EXPECT_TRUE(KEY_NAMES.contains(setting.name) && KEY_NAMES.at(setting.name).empty());
    });
}

TEST_F(Catalogue, EveryNumberStepsWithinItsLimits)
{
    for_each_value([](kesta_setting_t &setting) {
        if (!setting.enforce_minrange || setting.name.starts_with("video_viewport"))
            return;
        const auto enter = [&](double value) { set_text(setting.name, std::to_string(value)); };
        const double close = setting.step / 20;

        enter(setting.min + setting.step / 2);
        act(setting.name, MENU_ACTION_LEFT, 2);
        EXPECT_NEAR(number_of(setting), setting.min, close);
        act(setting.name, MENU_ACTION_RIGHT);
        EXPECT_NEAR(number_of(setting), setting.min + setting.step, close);

        enter(setting.max);
        if (setting.enforce_maxrange) {
            settings().menu.navigation.wraparound.setting_enable = false;
            act(setting.name, MENU_ACTION_RIGHT);
            EXPECT_NEAR(number_of(setting), setting.max, close);
            settings().menu.navigation.wraparound.setting_enable = true;
            act(setting.name, MENU_ACTION_RIGHT);
            EXPECT_NEAR(number_of(setting), setting.min, close);
        }
        act(setting.name, MENU_ACTION_START);
    });
}

TEST_F(Catalogue, StartGivesTheValueOfAFreshConfiguration)
{
    // Start measures these, or gives a value that the fresh configuration leaves to others.
    const std::set<std::string> OWN_RULE = {
        "load_core", "netplay_tcp_udp_port", "video_refresh_rate_auto",
        "video_viewport_custom_height", "video_viewport_custom_width"};
    const settings_t fixture = settings();
    for_each_value([&](kesta_setting_t &setting) {
        if (OWN_RULE.contains(setting.name))
            return;
        const bool is_driver = setting.flags & SD_FLAG_IS_DRIVER;
        settings() = is_driver ? settings_t() : fixture;
        // The fixture has switched the one off, and the menu's start the other.
        settings().config_save_on_exit = settings().menu_show_start_screen = true;
        const field_value fresh = setting.type == ST_DIR ? std::string() : field_of(setting);
        disturb(setting);
        ASSERT_NE(field_of(setting), fresh);
        EXPECT_EQ(act(setting.name, MENU_ACTION_START), 0);
        EXPECT_EQ(field_of(setting), fresh);
    });
    act("netplay_tcp_udp_port", MENU_ACTION_START);
    EXPECT_EQ(text("netplay_tcp_udp_port"), "55435");
}

TEST_F(Catalogue, EveryStoredSettingSurvivesSavingAndLoading)
{
    const config_values fresh = {settings(), *global_get_ptr()};
    // Some switches are kept outside both records, for the whole process.
    std::map<std::string, field_value> before;
    for_each_value([&](kesta_setting_t &setting) { before[setting.name] = field_of(setting); });
    std::map<std::string, field_value> changed;
    for_each_value([](kesta_setting_t &setting) { disturb(setting); });
    for_each_value([&](kesta_setting_t &setting) { changed[setting.name] = field_of(setting); });
    const std::string file = test::scratch_path("saved.cfg");
    ASSERT_TRUE(config_save_file(file));

    settings() = fresh.settings;
    *global_get_ptr() = fresh.global;
    ASSERT_TRUE(config_load_file(file.c_str(), true));
    for_each_value([&](kesta_setting_t &setting) {
        const auto key = key_of(setting);
        if (!key || key->flags & CONFIG_NOT_WRITTEN)
            return;
        if (setting.type == ST_FLOAT)
            EXPECT_NEAR(number_of(setting), std::get<float>(changed[setting.name]), 1e-5);
        else
            EXPECT_EQ(field_of(setting), changed[setting.name]);
    });
    for_each_value([&](kesta_setting_t &setting) {
        if (const auto kept = before.find(setting.name); kept != before.end())
            set_field(setting, kept->second);
    });
    settings() = fresh.settings;
    *global_get_ptr() = fresh.global;
}

TEST_F(Catalogue, EveryLanguageDescribesTheSameRecords)
{
    build_in_full("voz");
    const std::vector<std::string> groups = names_of(ST_GROUP);
    for (unsigned language = 0; language < ZELTO_LANGUAGE_LAST; language++) {
        settings().user_language = language;
        build_in_full("voz");
        EXPECT_EQ(names_of(ST_GROUP), groups);
        for (const kesta_setting_t &setting : menu_settings_list()) {
            if (setting.type == ST_NONE || setting.type > ST_GROUP)
                continue;
            EXPECT_EQ(menu_setting_find(setting.name), &setting) << setting.name;
            EXPECT_NE(setting.short_description, "null") << setting.name;
            EXPECT_EQ(setting.short_description.find('%'), std::string::npos) << setting.name;
        }
    }
}

TEST_F(Catalogue, DescriptionsFollowAChangeOfLanguage)
{
    const kesta_setting_t *language = menu_setting_find("user_language");
    const kesta_setting_t *binds = menu_setting_find("Input User 12 Binds");
    const kesta_setting_t *device = menu_setting_find("input_ruzidaze_device_p12");
    EXPECT_EQ(device->short_description, "User 12 Device Type");

    act("user_language", MENU_ACTION_RIGHT, ZELTO_LANGUAGE_GERMAN);
    EXPECT_EQ(language->short_description, "Sprache");
    EXPECT_EQ(binds->short_description,
              string_format(menu_hash_to_str(MENU_TEXT_INPUT_USER_BINDS), 12));
    EXPECT_EQ(device->short_description, "Spieler 12 Device Type");
    EXPECT_EQ(menu_setting_find(menu_setting_user_binds_group_name(11)), binds);
}

TEST_F(Catalogue, MarkersPairUpAndOnlyGroupsAreFound)
{
    std::vector<setting_type> open;
    for (const kesta_setting_t &setting : menu_settings_list()) {
        if (setting.type == ST_GROUP || setting.type == ST_SUB_GROUP) {
            open.push_back(setting.type == ST_GROUP ? ST_END_GROUP : ST_END_SUB_GROUP);
        } else if (setting.type > ST_SUB_GROUP) {
            ASSERT_TRUE(!open.empty() && open.back() == setting.type);
            open.pop_back();
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(menu_settings_list().back().type, ST_NONE);
    EXPECT_EQ(menu_setting_get_type(menu_setting_find("Video")), ST_GROUP);
    EXPECT_FALSE(menu_setting_find("Synchronization"));
    EXPECT_FALSE(menu_setting_find(""));
}

TEST_F(Catalogue, OptionalRecordsFollowTheSettingsAtTheTimeOfTheBuild)
{
    const struct {
        const char *name;
        void (*enable)(settings_t &);
    } CASES[] = {
        {"Recording", [](settings_t &s) { s.record.driver = "real"; }},
        {"recording_output_directory", [](settings_t &s) { s.record.driver = "real"; }},
        {"camera_allow", [](settings_t &s) { s.camera.driver = "real"; }},
        {"video_force_srgb_disable", [](settings_t &s) { s.video.driver = "gl"; }},
        {"voz_font", [](settings_t &s) { s.menu.driver = "voz"; }},
        {"dpi_override_value", [](settings_t &s) { s.menu.driver = "vivo"; }},
        {"load_recent", [](settings_t &s) { s.history_list_enable = true; }},
        {"network_remote_enable_user_p16", [](settings_t &s) { s.input.max_users = 1000; }},
    };
    settings().history_list_enable = false;
    const settings_t plain = settings();
    for (const auto &[name, enable] : CASES) {
        menu_setting_new();
        enable(settings());
        EXPECT_FALSE(menu_setting_find(name)) << name;
        menu_setting_new();
        EXPECT_TRUE(menu_setting_find(name)) << name;
        EXPECT_FALSE(menu_setting_find("network_remote_enable_user_p17"));
        settings() = plain;
    }
}

TEST_F(Catalogue, BindsAreNamedByTheCoreWhereItNamesThem)
{
    const auto description = [](const char *name) {
        menu_setting_new();
        const kesta_setting_t *bind = menu_setting_find(name);
        return bind ? bind->short_description : "absent";
    };
    global_get_ptr()->has_set.input_descriptors = true;
    runloop_system_info().input_desc_btn[1] = {"Jump"};
    EXPECT_EQ(description("p2_b"), "User 2 Jump");
    EXPECT_EQ(description("p2_y"), "User 2 N/A");

    settings().input.input_descriptor_hide_unbound = true;
    EXPECT_EQ(description("p2_y"), "absent");
    EXPECT_EQ(description("p2_turbo"), "User 2 Turbo enable");

    settings().input.input_descriptor_label_show = false;
    EXPECT_EQ(description("p2_y"), "User 2 Y button (left)");

    EXPECT_EQ(names_of(ST_BIND).size(), 16u * 25 + 32);
    const auto target = [](const char *name) {
        return setting_get_ptr<zelto_keybind>(*menu_setting_find(name));
    };
    EXPECT_EQ(target("p12_start"), &settings().input.binds[11][ZELTO_DEVICE_ID_JOYPAD_START]);
    EXPECT_EQ(target("menu_toggle"), &settings().input.binds[0][KESTA_MENU_TOGGLE]);
}

} // namespace
