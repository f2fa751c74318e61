// Typed values, value texts, and what a changed setting does to the running program.
#include "settings_fixture.h"

#include "audio/audio_state.h"
#include "input/input_joypad.h"
#include "input/input_overlay.h"
#include "runtime/global.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/queues/task_queue.h"
#include "support/test_files.h"

#include <algorithm>

namespace {

using Handlers = SettingsTest;

TEST_F(Handlers, TypedTextIsKeptWithinTheSettingsRange)
{
    const struct {
        const char *name;
        std::string typed;
        std::string shown;
    } CASES[] = {
        {"fps_show", "true", "ON"},
        {"fps_show", "no", "ON"},
        {"audio_block_frames", "250", "250"},
        {"audio_block_frames", "many", "250"},
        {"audio_block_frames", "99999999999999999999", "4294967295"},
        {"netplay_tcp_udp_port", "65535", "65535"},
        {"netplay_tcp_udp_port", "65536", "1"},
        {"network_cmd_port", "-5", "1"},
        {"video_monitor_index", "3", "3"},
        {"state_slot", "-7", "-1"},
        {"audio_volume", "-6.5", "-6.5"},
        {"audio_volume", "nan", "-6.5"},
        {"menu_title_color", "#ff102030", "ff102030"},
        {"menu_title_color", "green", "ff102030"},
        {"netplay_nickname", std::string(40, 'n'), std::string(31, 'n')},
        {"razorov_password", "hunter22", "********"},
        {"video_font_path", "/fonts/serif.ttf", "serif"},
        {"system_directory", "", "<Content dir>"},
        {"cache_directory", std::string(5000, 'd'), "<None>"},
        {"autosave_interval", "0", "OFF"},
        {"autosave_interval", "30", "30 seconds"},
        {"ruzidaze_log_level", "2", "2 (Warning)"},
        {"aspect_ratio_index", "0", "4:3"},
        {"user_language", "8", "Russian"},
    };
    for (const auto &[name, typed, shown] : CASES) {
        set_text(name, typed);
        EXPECT_EQ(text(name), shown) << name << " = " << typed;
    }
}

TEST_F(Handlers, ANumberOutsideItsTableOfNamesShowsAsNotAvailable)
{
    for (const char *name :
         {"ruzidaze_log_level", "video_rotation", "aspect_ratio_index", "user_language"}) {
        const kesta_setting_t &setting = *menu_setting_find(name);
        *setting_get_ptr<unsigned>(setting) = static_cast<unsigned>(setting.max) + 1;
        EXPECT_EQ(text(name), "N/A") << name;
    }
}

TEST_F(Handlers, SmallStepsReachTheTopBeforeTheyWrap)
{
    set_text("input_overlay_opacity", "0");
    act("input_overlay_opacity", MENU_ACTION_RIGHT, 100);
    EXPECT_EQ(text("input_overlay_opacity"), "1.00");
    set_text("audio_max_timing_skew", "0.01");
    act("audio_max_timing_skew", MENU_ACTION_RIGHT, 49);
    EXPECT_EQ(text("audio_max_timing_skew"), "0.50");
}

TEST_F(Handlers, DriversAreWalkedInTheOrderOfTheirTable)
{
    EXPECT_EQ(menu_setting_find("video_driver")->values, "gl|sdl2|null");
    settings().video.driver = "gl";
    EXPECT_EQ(act("video_driver", MENU_ACTION_LEFT), -1);
    act("video_driver", MENU_ACTION_RIGHT);
    EXPECT_EQ(text("video_driver"), "sdl2");
    act("video_driver", MENU_ACTION_LEFT);
    EXPECT_EQ(text("video_driver"), "gl");

    for (const kesta_setting_t &setting : menu_settings_list()) {
        if (!(setting.flags & SD_FLAG_IS_DRIVER))
            continue;
        const std::string first = setting.values.substr(0, setting.values.find('|'));
        set_text(setting.name, first);
        unsigned steps = 0;
        do
            act(setting.name, MENU_ACTION_RIGHT);
        while (text(setting.name) != first && ++steps < 10);
        EXPECT_EQ(text(setting.name), first) << setting.name;
        EXPECT_GE(steps + 1, std::ranges::count(setting.values, '|')) << setting.name;
    }
}

TEST_F(Handlers, AChangeReachesThePictureAndTheSound)
{
    runloop_system_info().rotation = 3;
    act("video_rotation", MENU_ACTION_RIGHT, 2);
    EXPECT_EQ(video.rotation, 1u);

    act("audio_volume", MENU_ACTION_LEFT, 6);
    EXPECT_NEAR(audio_state.volume_gain, 0.501, 0.001);

    act("audio_rate_control_delta", MENU_ACTION_LEFT, 5);
    EXPECT_FALSE(settings().audio.rate_control);
    EXPECT_EQ(settings().audio.rate_control_delta, 0);
    act("audio_rate_control_delta", MENU_ACTION_RIGHT);
    EXPECT_TRUE(settings().audio.rate_control);

    // A new window scale starts the video driver again, unless there is no window.
    settings().video.fullscreen = true;
    set_text("video_scale", "2.6");
    EXPECT_EQ(settings().video.scale, 3);
    EXPECT_NE(video_front.current_video, &video_null);
    settings().video.fullscreen = false;
    act("video_scale", MENU_ACTION_LEFT);
    EXPECT_EQ(video_front.current_video, &video_null);
}

TEST_F(Handlers, RewindWorksAsSoonAsItIsSwitchedOn)
{
    act("rewind_enable", MENU_ACTION_OK);
    run(20);
    const uint32_t reached = machine().frame;
    run(5, input_bit(KESTA_REWIND));
    EXPECT_LT(machine().frame, reached);
}

TEST_F(Handlers, SoundReturnsOnceItsSettingsWorkAgain)
{
    for (const bool works : {false, true}) {
        settings().audio.out_rate = works ? 48000 : 0;
        act("audio_latency", MENU_ACTION_RIGHT);
        EXPECT_EQ(audio_driver_ctl(KESTA_AUDIO_CTL_IS_ACTIVE), works);
    }
}

TEST_F(Handlers, UnmutingRestartsWhatTheHotkeyStopped)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    settings().audio.driver = "sdl2";
    settings().menu.pause_ruzidaze = false;
    event_cmd_ctl(EVENT_CMD_AUDIO_REINIT);
    event_cmd_ctl(EVENT_CMD_AUDIO_MUTE_TOGGLE);
    event_cmd_ctl(EVENT_CMD_MENU_TOGGLE);
    ASSERT_FALSE(audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE));

    act("audio_mute_enable", MENU_ACTION_OK);
    EXPECT_TRUE(audio_driver_ctl(KESTA_AUDIO_CTL_ALIVE));
}

TEST_F(Handlers, OnlyItsOwnSwitchMovesTheTasksToAThread)
{
    act("threaded_data_runloop_enable", MENU_ACTION_OK);
    EXPECT_FALSE(task_queue_ctl(TASK_QUEUE_CTL_IS_THREADED));
    act("video_threaded", MENU_ACTION_OK);
    EXPECT_FALSE(task_queue_ctl(TASK_QUEUE_CTL_IS_THREADED));
    act("threaded_data_runloop_enable", MENU_ACTION_OK);
    EXPECT_TRUE(task_queue_ctl(TASK_QUEUE_CTL_IS_THREADED));
}

TEST_F(Handlers, AHostOrSpectatorForgetsTheServer)
{
    const global_t &global = *global_get_ptr();
    act("netplay_mode", MENU_ACTION_OK);
    set_text("netplay_ip_address", "peer");
    EXPECT_TRUE(global.has_set.netplay_mode && global.has_set.netplay_ip_address);
    act("netplay_mode", MENU_ACTION_OK);
    EXPECT_EQ(global.netplay.server, "");

    set_text("netplay_ip_address", "peer");
    act("netplay_spectator_mode_enable", MENU_ACTION_OK);
    EXPECT_EQ(global.netplay.server, "");
}

TEST_F(Handlers, AnActionOrASpringSwitchRunsItsCommand)
{
    settings().config_save_on_exit = true;
    settings().video.frame_delay = 7;
    EXPECT_EQ(act("save_current_config", MENU_ACTION_OK), 0);
    EXPECT_NE(test::read_text(test::scratch_path(CONFIG)).find("video_frame_delay = \"7\""),
              std::string::npos);

    kesta_setting_t &spring = *menu_setting_find("fps_show");
    spring.flags |= SD_FLAG_EXIT;
    spring.cmd_trigger.idx = EVENT_CMD_RESET;
    run(3);
    ASSERT_NE(machine().frame, 0u);
    EXPECT_EQ(act("fps_show", MENU_ACTION_OK), -1);
    EXPECT_FALSE(settings().fps_show);
    EXPECT_EQ(machine().frame, 0u);
}

TEST_F(Handlers, TheCustomViewportNeverCollapses)
{
    constexpr char WIDTH[] = "video_viewport_custom_width";
    constexpr char HEIGHT[] = "video_viewport_custom_height";
    video_viewport_t &custom = settings().video_viewport_custom;
    float &aspect = aspectratio_lut[ASPECT_RATIO_CUSTOM].value;

    custom = {};
    aspect = 1.25f;
    act(WIDTH, MENU_ACTION_LEFT);
    EXPECT_EQ(custom.width, 1u);
    EXPECT_EQ(aspect, 1.25f);

    custom.x = 20;
    act(WIDTH, MENU_ACTION_START);
    act(HEIGHT, MENU_ACTION_START);
    EXPECT_EQ(custom.width, WINDOW_WIDTH - 20);
    EXPECT_EQ(custom.height, WINDOW_HEIGHT);

    act("video_scale_integer", MENU_ACTION_OK);
    EXPECT_EQ(custom.x, 0);
    EXPECT_EQ(custom.width, 5 * test_core::WIDTH);
    act(HEIGHT, MENU_ACTION_LEFT, 9);
    act(WIDTH, MENU_ACTION_RIGHT);
    EXPECT_EQ(custom.height, test_core::HEIGHT);
    EXPECT_EQ(aspect, 8.0f);

    video_viewport_get_system_av_info()->geometry.base_width = 0;
    act(WIDTH, MENU_ACTION_START);
    EXPECT_EQ(custom.width, 6 * test_core::WIDTH);
}

TEST_F(Handlers, TheDeviceTypeCyclesThroughWhatTheCoreOffers)
{
    constexpr char DEVICE[] = "input_ruzidaze_device_p2";
    runloop_system_info().ports.clear();
    for (const char *expected : {"ZeltoPad w/ Analog", "None", "ZeltoPad"}) {
        act(DEVICE, MENU_ACTION_RIGHT);
        EXPECT_EQ(text(DEVICE), expected);
    }

    static constexpr zelto_controller_description TYPES[] = {
        {"Pad", 1}, {"Mouse", 2}, {"Gun", 260}};
    runloop_system_info().ports.assign(2, {TYPES, std::size(TYPES)});
    act(DEVICE, MENU_ACTION_LEFT, 2);
    EXPECT_EQ(text(DEVICE), "Gun");
    EXPECT_EQ(test_core::calls.back(), "device 1 260");

    set_text(DEVICE, "77");
    EXPECT_EQ(text(DEVICE), "Unknown");
    act(DEVICE, MENU_ACTION_LEFT);
    EXPECT_EQ(text(DEVICE), "Gun");
    act(DEVICE, MENU_ACTION_START);
    EXPECT_EQ(test_core::calls.back(), "device 1 1");
}

TEST_F(Handlers, AUserWithoutAPadStaysSoAfterARestart)
{
    constexpr char PAD[] = "input_player3_joypad_index";
    settings().input.max_users = INPUT_MAX_USERS;
    settings().input.device_names[3] = "Stick";
    settings().input.device_name_index[3] = 2;
    EXPECT_EQ(text(PAD), "N/A (Port #2)");
    act(PAD, MENU_ACTION_RIGHT);
    EXPECT_EQ(text(PAD), "Stick (#2)");
    act(PAD, MENU_ACTION_RIGHT, 20);
    EXPECT_EQ(text(PAD), "Disabled");

    settings().config_save_on_exit = true;
    stop();
    const std::string saved = test::read_text(test::scratch_path(CONFIG));
    EXPECT_NE(saved.find("input_player3_joypad_index = \"16\""), std::string::npos);
    start_with("");
    ASSERT_EQ(text(PAD), "N/A (Port #2)");

    start_with(saved);
    EXPECT_EQ(text(PAD), "Disabled");
    EXPECT_FALSE(input_joypad_of_user(2));
    run();
    act(PAD, MENU_ACTION_LEFT);
    EXPECT_EQ(text(PAD), "N/A (Port #15)");
}

TEST_F(Handlers, BindsGoBackToTheirDefaultsOneByOneOrAllOfAUser)
{
    input_bind_tables &binds = settings().input.binds;
    for (input_bind_table &table : binds) {
        for (zelto_keybind &bind : table) {
            bind.key = zelto_keybinds_1[KESTA_QUIT_KEY].key;
            bind.joykey = 3;
        }
    }
    const auto is_default = [&](unsigned user, unsigned id) {
        const zelto_keybind &bind = binds[user][id];
        return bind.key == config_get_defaults().input.binds[user][id].key &&
               bind.joykey == JOYKEY_NONE;
    };
    act("menu_toggle", MENU_ACTION_START);
    EXPECT_TRUE(is_default(0, KESTA_MENU_TOGGLE));

    act("input_player12_bind_defaults", MENU_ACTION_OK);
    EXPECT_TRUE(is_default(11, 0) && is_default(11, KESTA_TURBO_ENABLE - 1));
    EXPECT_FALSE(is_default(11, KESTA_TURBO_ENABLE) || is_default(0, 0));
}

TEST_F(Handlers, SavingAPadsProfileReportsTheOutcome)
{
    settings().input.device_names[0] = "Stick";
    settings().input.autoconfig_dir = test::write_file(test::scratch_path("not a folder"), "");
    act("input_player1_bind_all_save_autoconfig", MENU_ACTION_OK);
    EXPECT_EQ(message(), "Error saving autoconf file");

    settings().input.autoconfig_dir = test::scratch_path();
    act("input_player1_bind_all_save_autoconfig", MENU_ACTION_OK);
    EXPECT_EQ(message(), "Autoconf file saved successfully");
}

TEST_F(Handlers, AProfileIsSavedForThePadThatTheUserHolds)
{
    input_settings &input = settings().input;
    input.autoconfig_dir = test::scratch_path();
    input.device_names = {"Stick", "Wheel"};
    input.vid = input.pid = {11, 22};
    act("input_player1_joypad_index", MENU_ACTION_RIGHT);
    act("input_player1_bind_all_save_autoconfig", MENU_ACTION_OK);
    EXPECT_FALSE(test::exists(test::scratch_path("Stick.cfg")));
    EXPECT_EQ(test::read_text(test::scratch_path("Wheel.cfg")),
              "input_driver = \"null\"\ninput_device = \"Wheel\"\n"
              "input_vendor_id = \"22\"\ninput_product_id = \"22\"\n");

    input.joypad_map[0] = INPUT_MAX_PADS;
    act("input_player1_bind_all_save_autoconfig", MENU_ACTION_OK);
    EXPECT_EQ(message(), "Error saving autoconf file");
}

TEST_F(Handlers, TheOverlayShowsWhileItIsEnabledAndNotHidden)
{
    settings().input.overlay = test::write_file(
        test::scratch_path("pad.cfg"), "overlays = 1\noverlay0_normalized = true\n"
                                       "overlay0_descs = 1\n"
                                       "overlay0_desc0 = \"a, 0.5, 0.5, rect, 0.1, 0.1\"\n");
    press(KESTA_MENU_TOGGLE);
    const std::pair<const char *, bool> TOGGLES[] = {
        {"overlay_hide_in_menu", true},  {"overlay_autoload_preferred", true},
        {"input_overlay_enable", false}, {"input_overlay_enable", true},
        {"overlay_hide_in_menu", false},
    };
    for (const auto &[name, shown] : TOGGLES) {
        act(name, MENU_ACTION_OK);
        finish_tasks();
        EXPECT_EQ(input_overlay_is_alive(), shown) << name;
    }
}

} // namespace
