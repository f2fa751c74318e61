/*
 * Checks how settings are read from config files, reset to defaults and written back, using real
 * files in a scratch folder that serves as the home directory. A typical test writes a short text,
 * loads it and then looks at the shared settings, at the messages on stderr or at the file that a
 * save produces. Saving merges into the text already in the file, so what a test wrote there
 * earlier affects the result. Loading also depends on process-wide state: the environment, the
 * platform defaults, the command line's flags and the mark that the config has been read.
 */
#include "runtime/config/configuration.h"

#include "frontend/frontend_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/config_keys.h"
#include "runtime/kesta.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "runtime/special_paths.h"
#include "support/growth.h"
#include "support/service_fixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace test;

struct Configuration : service_fixture {
    // Where the search ends up when HOME is the scratch folder and XDG_CONFIG_HOME gives no other
    // place.
    const std::string main_file = scratch_path(".config/kestavane/kestavane.cfg");

    // The `true` puts the settings back to their defaults before the text is read, so a value from
    // one text does not leak into the next: after an `aspect_ratio_index` of 22, a refused 23
    // gives the default 21.
    void load_text(std::string_view text)
    {
        ASSERT_TRUE(config_load_file(write_file(scratch_path("given.cfg"), text).c_str(), true));
    }

    // The old file is removed first because a save keeps lines it finds there; what comes back is
    // then made from the current settings alone.
    stored_keys saved()
    {
        const std::string path = scratch_path("saved.cfg");
        std::filesystem::remove(path);
        EXPECT_TRUE(config_save_file(path));
        return read_keys(path);
    }
};

// Returns the permission bits without the file type. If `stat` fails, the zeroed struct makes the
// result 0, which matches no mode expected here.
unsigned mode_of(const std::string &path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST_F(Configuration, FirstRunCreatesAPrivateFileAndTakesThePlatformsDirectories)
{
    // Sets up the platform's directories, so it has to run before the load that takes them over.
    frontend_ctx_linux.environment_get(nullptr, nullptr, nullptr, nullptr);
    config_load();

    EXPECT_EQ(global().path.config, main_file);
    EXPECT_EQ(read_text(main_file), "config_save_on_exit = \"true\"\n");
    EXPECT_EQ(mode_of(main_file), 0600u);
    EXPECT_EQ(settings().content_database, scratch_path(".config/kestavane/database/rdb"));
    EXPECT_EQ(global().dir.osk_overlay, scratch_path(".config/kestavane/overlay"));
    EXPECT_EQ(settings().content_history_path,
              scratch_path(".config/kestavane/content_history.lpl"));
}

TEST_F(Configuration, IsSearchedInOrderAndAnEmptyXdgVariableCountsAsUnset)
{
    // The path is cleared so that a result comes from a new search and not from the one before;
    // the null argument asks for that search.
    const auto found = [] {
        global().path.config.clear();
        EXPECT_TRUE(config_load_file(nullptr, false));
        return global().path.config;
    };
    const std::string dot_file = write_file(scratch_path(".kestavane.cfg"), "");
    EXPECT_EQ(found(), dot_file);
    write_file(main_file, "");
    // The empty value falls back to ~/.config, whose file wins over the dot file.
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(found(), main_file);
    // The new folder holds no file yet, so the search moves on to the dot file. ~/.config no
    // longer counts, although its file still exists: once the dot file is gone, the path in `xdg`
    // is chosen.
    setenv("XDG_CONFIG_HOME", scratch_path("xdg").c_str(), 1);
    EXPECT_EQ(found(), dot_file);
    std::filesystem::remove(dot_file);
    EXPECT_EQ(found(), scratch_path("xdg/kestavane/kestavane.cfg"));
    // With neither variable set there is nowhere to look, yet the load still succeeds, with an
    // empty path.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(found(), "");
}

TEST_F(Configuration, WhatIsNotUnderstoodIsReportedOnceAndTheUsersLineStays)
{
    const std::string path =
        write_file(scratch_path("mine.cfg"), "video_vsync = \"maybe\"\n"
                                             "no equals here\n"
                                             "state_slot = \"abc\"\n"
                                             "unknown_key = 1\n"
                                             "fastforward_ratio = \"fast\"\n"
                                             "audio_volume = \"12dB\"\n"
                                             "video_scale = \"0\"\n"
                                             "video_swap_interval = \"9\"\n"
                                             "key=value\n"
                                             "audio_latency =\n"
                                             "  # a comment\n"
                                             "video_shader = \"\"\n"
                                             "video_smooth = \"FALSE\"\n"
                                             "rewind_granularity = \"-3\"\n"
                                             "audio_latency = 4294967295\n"
                                             "video_rotation = \"\"\n"
                                             "video_filter = ~/" +
                                                 std::string(5000, 'f') + "\n");
    const auto load = [&] {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(config_load_file(path.c_str(), true));
        return testing::internal::GetCapturedStderr();
    };
    const std::string at = path + ":";
    EXPECT_EQ(load(),
              at +
                  "1: video_vsync takes true or false, not \"maybe\"; the setting is left as it "
                  "was.\n" +
                  at + "2: \"no equals here\" is no line of the form key = \"value\".\n" + at +
                  "3: state_slot takes a number of -1 or more, not \"abc\"; the setting is left "
                  "as it was.\n" +
                  at + "4: unknown_key is not a setting.\n" + at +
                  "5: fastforward_ratio takes a number of 0 or more, not \"fast\"; the setting is "
                  "left as it was.\n" +
                  at +
                  "6: audio_volume takes a number, not \"12dB\"; the setting is left as it was.\n" +
                  at +
                  "7: video_scale takes a number above 0, not \"0\"; the setting is left as it "
                  "was.\n" +
                  at + "9: \"key=value\" is no line of the form key = \"value\".\n" + at +
                  "10: \"audio_latency =\" is no line of the form key = \"value\".\n" + at +
                  "14: rewind_granularity takes a number of 0 or more, not \"-3\"; the setting is "
                  "left as it was.\n" +
                  at +
                  "15: audio_latency takes a number from 1 to 1000, not \"4294967295\"; the "
                  "setting is left as it was.\n" +
                  at +
                  "16: video_rotation takes a number of 0 or more, not \"\"; the setting is left "
                  "as it was.\n" +
                  at + "17: video_filter takes a path of at most 4095 bytes, not \"~/" +
                  std::string(5000, 'f') + "\"; the setting is left as it was.\n");
    // A refused value leaves the default in place, so these numbers are defaults, apart from the
    // capped swap interval and `smooth`, which the file did set.
    EXPECT_TRUE(settings().video.vsync);
    EXPECT_EQ(settings().state_slot, 0);
    EXPECT_EQ(settings().fastforward_ratio, 0.0f);
    EXPECT_EQ(settings().audio.volume, 0.0f);
    EXPECT_EQ(settings().video.scale, 3.0f);
    EXPECT_EQ(settings().video.swap_interval, 4u);
    EXPECT_FALSE(settings().video.smooth);
    EXPECT_EQ(settings().rewind_granularity, 1u);
    EXPECT_EQ(settings().audio.latency, 64u);
    // The same complaints about the same file are not repeated within the process.
    EXPECT_EQ(load(), "");

    // The save goes over the file just loaded. Refused values stay as the user wrote them because
    // their settings have not changed since; "FALSE" was understood, so it comes back in the
    // program's own spelling.
    ASSERT_TRUE(config_save_file(path));
    const std::string text = read_text(path);
    for (const char *line : {"\nno equals here\n", "\nkey=value\n", "\naudio_latency =\n",
                             "\n  # a comment\n", "\nvideo_rotation = \"\"\n",
                             "\nrewind_granularity = \"-3\"\n", "\naudio_latency = 4294967295\n"})
        EXPECT_NE(text.find(line), text.npos) << line;
    stored_keys kept = read_keys(path);
    EXPECT_EQ(kept["video_filter"], "~/" + std::string(5000, 'f'));
    EXPECT_EQ(kept["video_vsync"], "maybe");
    EXPECT_EQ(kept["state_slot"], "abc");
    EXPECT_EQ(kept["fastforward_ratio"], "fast");
    EXPECT_EQ(kept["audio_volume"], "12dB");
    EXPECT_EQ(kept["unknown_key"], "1");
    EXPECT_EQ(kept["video_smooth"], "false");

    // A real change replaces the refused "maybe", while the untouched `state_slot` keeps its
    // "abc".
    settings().video.vsync = false; // chosen in the menu
    ASSERT_TRUE(config_save_file(path));
    EXPECT_EQ(read_keys(path)["video_vsync"], "false");
    EXPECT_EQ(read_keys(path)["state_slot"], "abc");
}

// The program writes every key, so a line that the player appends repeats one of them.
TEST_F(Configuration, ALineAppendedToAWrittenFileHoldsAndIsReported)
{
    config_set_defaults();
    const std::string path = scratch_path("mine.cfg");
    ASSERT_TRUE(config_save_file(path));
    const std::string written = read_text(path);
    const auto first = written.begin() + written.find("video_vsync = ");
    const unsigned line = 1 + std::count(written.begin(), first, '\n');
    const unsigned lines = std::ranges::count(written, '\n');
    write_file(path, written + "video_vsync = false\n");

    testing::internal::CaptureStderr();
    ASSERT_TRUE(config_load_file(path.c_str(), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ":" + std::to_string(lines + 1) +
                  ": video_vsync is set again: this line holds, not line " + std::to_string(line) +
                  ".\n");
    EXPECT_FALSE(settings().video.vsync);

    // Both lines are the player's: the later still holds after the file is written back.
    const std::string earlier = "\nvideo_vsync = \"true\"\n";
    ASSERT_TRUE(config_save_file(path));
    EXPECT_TRUE(read_text(path).ends_with("\nvideo_vsync = false\n"));
    EXPECT_NE(read_text(path).find(earlier), std::string::npos);
    // The earlier line already says true, but the later one would still win with false. The save
    // therefore has to end the file with true as well, and the same text then occurs twice.
    settings().video.vsync = true;
    ASSERT_TRUE(config_save_file(path));
    EXPECT_TRUE(read_text(path).ends_with(earlier));
    EXPECT_NE(read_text(path).find(earlier), read_text(path).rfind(earlier));
}

// An include is read where it stands, and the line read last holds, whichever file it is in.
TEST_F(Configuration, AnIncludeIsReadWhereItStandsAndTheLastLineHolds)
{
    config_set_defaults();
    const std::string included = write_file(scratch_path("slot.cfg"), "state_slot = \"2\"\n");
    const std::string text = "# mine\nstate_slot = \"1\"\n#include \"slot.cfg\"\n"
                             "state_slot = \"3\"\n\nvideo_vsync = \"false\"\n";
    const std::string path = write_file(scratch_path("mine.cfg"), text);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(config_load_file(path.c_str(), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ":4: state_slot is set again: this line holds, not line 2 or line 1 of " +
                  included + ".\n");
    EXPECT_EQ(settings().state_slot, 3);

    ASSERT_TRUE(config_save_file(path));
    const std::string saved = read_text(path);
    // The player's text stays unchanged at the top, and the keys it does not mention follow after
    // it.
    EXPECT_TRUE(saved.starts_with(text)) << saved;
    EXPECT_EQ(read_keys(path)["state_slot"], "3");

    // An included line that holds keeps its say while its value is not changed.
    write_file(path, "state_slot = \"1\"\n#include \"slot.cfg\"\n");
    ASSERT_TRUE(config_load_file(path.c_str(), true));
    EXPECT_EQ(settings().state_slot, 2);
    ASSERT_TRUE(config_save_file(path));
    EXPECT_TRUE(read_text(path).starts_with("state_slot = \"1\"\n#include \"slot.cfg\"\n"));
    // The search starts with a newline, so it passes over the line at the very start of the file;
    // a match would mean that the save had added a line although the include already gives 2.
    EXPECT_EQ(read_text(path).find("\nstate_slot"), std::string::npos);
    // The new value must be written below the include, or its 2 would be read last and win again.
    settings().state_slot = 5;
    ASSERT_TRUE(config_save_file(path));
    ASSERT_TRUE(config_load_file(path.c_str(), true));
    EXPECT_EQ(settings().state_slot, 5);
}

// A file of many keys, each said once, is read and written back in time that grows with them:
// square growth took 34 s for 100,000 keys.
TEST_F(Configuration, StartUpTimeGrowsInStepWithTheKeys)
{
    const auto load = [&](unsigned keys) {
        std::string text;
        for (unsigned key = 0; key < keys; key++)
            text += "key_" + std::to_string(key) + " = \"" + std::to_string(key) + "\"\n";
        // None of these keys is a setting, so each load can print thousands of complaints; they
        // are caught and dropped.
        testing::internal::CaptureStderr();
        load_text(text);
        EXPECT_TRUE(config_save_file(scratch_path("given.cfg")));
        testing::internal::GetCapturedStderr();
    };
    // Eight times the keys should take about eight times as long, while square growth would take
    // 64 times. The limit of 24 leaves room for noise between the two.
    EXPECT_LT(growth(load, 4000, 8), 24);
}

TEST_F(Configuration, AFileThatItWroteReadsBackWithoutAWord)
{
    config_set_defaults();
    // These values sit at the ends of their ranges, where a reader stricter than the writer would
    // refuse its own file.
    settings().state_slot = -1;
    settings().audio.latency = 1000;
    global().netplay.port = UINT16_MAX;
    const std::string path = scratch_path("written.cfg");
    ASSERT_TRUE(config_save_file(path));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(config_load_file(path.c_str(), true));
    // Looks just for messages that name this file, so other output on stderr does not fail the
    // test.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find(path + ":"), std::string::npos);
    EXPECT_EQ(settings().state_slot, -1);
    EXPECT_EQ(global().netplay.port, UINT16_MAX);
}

TEST_F(Configuration, IsReadOnlyOnceInAProcess)
{
    write_file(main_file, "audio_latency = 10\n");
    config_load();
    // The second load is blocked and leaves the 20 alone. Once the block is lifted, the third
    // reads the file again and brings back its 10.
    settings().audio.latency = 20;
    config_load();
    EXPECT_EQ(settings().audio.latency, 20u);
    kesta_ctl(KESTA_CTL_UNSET_BLOCK_CONFIG_READ);
    config_load();
    EXPECT_EQ(settings().audio.latency, 10u);
}

// A value that differs from `value`, is valid for the key, and that no other text key has.
std::string other_value(const std::string &key, const std::string &value)
{
    if (value == "true" || value == "false")
        return value == "true" ? "false" : "true";
    // The character at index 11 tells the colour keys apart, so they get different values, such as
    // 80aaaaaa for an `n`.
    if (key.ends_with("_color"))
        return "80" + std::string(6, key[11] == 'n' ? 'a' : key[11] == 'h' ? 'b' : 'c');
    if (key.ends_with("_axis"))
        return "-3";
    if (key.starts_with("input_") && key.ends_with("_btn"))
        return "h2left";
    // Fractions move by 0.25, so 3.000000 becomes 3.250000. Whole numbers become 2, or 3 where
    // they are 2 already, which keeps them small enough for keys with narrow ranges. Colours, axes
    // and buttons are dealt with above because their values could look like numbers too.
    if (!value.empty() && value.find_first_not_of("-.0123456789") == value.npos) {
        if (value.find('.') != value.npos)
            return std::to_string(std::stod(value) + 0.25);
        return value == "2" ? "3" : "2";
    }
    if (value == "default" || value.empty()) {
        // The folder has to exist for keys that accept nothing but a real folder. The core path
        // gets a file name instead, since a folder given there is taken as the core directory.
        std::filesystem::create_directory(scratch_path(key));
        return key == "ruzidaze_path" ? "~/core.elf" : "~/" + key;
    }
    return key.ends_with("_driver") ? "my_" + key : "f15";
}

// Saves the defaults, changes the values, loads them and saves again; a key that is read into the
// wrong field or not written back shows up as a difference. A key added to the program also
// changes the expected count, now 1595.
TEST_F(Configuration, EveryWrittenKeyComesBackFromTheFile)
{
    config_set_defaults();
    const stored_keys defaults = saved();
    stored_keys changed;
    std::string text;
    for (const auto &[key, value] : defaults) {
        // These keys are written but ignored on loading, so the second save must show their first
        // value again.
        const bool never_read = key.starts_with("input_device_p") || key == "custom_bgm_enable";
        changed[key] = never_read ? value : other_value(key, value);
        // These are expanded when read but written as they are.
        if (key == "video_filter" || key == "audio_dsp_plugin" || key.ends_with("_url") ||
            key == "netplay_ip_address")
            changed[key] = "/" + key;
        text += key + " = \"" + changed[key] + "\"\n";
    }
    load_text(text);

    // Fixed keys, the video front's, five for each user, and three for each bind.
    EXPECT_EQ(defaults.size(), 213 + 6 + 5 * 16 + 3 * (57 + 15 * 25));
    for (const auto &[key, value] : saved())
        EXPECT_EQ(value, changed[key]) << key;
}

TEST_F(Configuration, NoTwoKeysShareAField)
{
    std::map<const void *, const char *> owners;
    for (const config_key &key : config_key_table(settings(), global())) {
        std::visit(
            [&]<typename Field>(Field field) {
                // Alternatives of the variant that are not pointers have no address to compare and
                // are skipped. `emplace` reports false when an earlier key already owns the
                // address.
                if constexpr (std::is_pointer_v<Field>) {
                    EXPECT_TRUE(owners.emplace(field, key.name).second) << key.name;
                }
            },
            key.field);
    }
}

// A number out of range is either moved to the nearest limit, as a swap interval of 9 becomes 4,
// or refused, so that the default shows, as 17 users become 5. Refused too are nan, inf and words,
// while hexadecimal is read: 0x10 gives 16.
TEST_F(Configuration, NumbersAreCappedOrRefused)
{
    const struct {
        const char *key, *stored, *expected;
    } cases[] = {
        {"video_swap_interval", "0", "1"},
        {"video_swap_interval", "9", "4"},
        {"video_frame_delay", "40", "15"},
        {"video_hard_sync_frames", "4", "3"},
        {"slowmotion_ratio", "0.5", "1.000000"},
        {"slowmotion_ratio", "nan", "3.000000"},
        {"fastforward_ratio", "-2", "0.000000"},
        {"input_max_users", "0", "5"},
        {"input_max_users", "17", "5"},
        {"input_max_users", "0x10", "16"},
        {"aspect_ratio_index", "22", "22"},
        {"aspect_ratio_index", "23", "21"},
        {"input_player3_joypad_index", "16", "16"},
        {"input_player3_joypad_index", "17", "2"},
        {"menu_ok_btn", "16", "8"},
        {"menu_scroll_up_btn", "-1", "10"},
        {"video_refresh_rate", "0", "59.950001"},
        {"video_scale", "inf", "3.000000"},
        {"video_font_size", "large", "32.000000"},
        {"audio_out_rate", "-44100", "48000"},
        {"state_slot", "-1", "-1"},
    };
    for (const auto &[key, stored, expected] : cases) {
        load_text(std::string(key) + " = " + stored);
        EXPECT_EQ(saved()[key], expected) << key << " = " << stored;
    }
}

TEST_F(Configuration, ReadsKeysThatItNeverWrites)
{
    // The buffer size is given in units of 1,000,000 bytes. The colour is split into pairs of hex
    // digits: ff gives 1, 80 gives 128 of 255 and 00 gives 0.
    load_text("rewind_buffer_size = 20\nvideo_message_color = ff8000\nvideo_force_aspect = 0\n");
    EXPECT_EQ(settings().rewind_buffer_size, 20'000'000u);
    EXPECT_FLOAT_EQ(settings().video.msg_color_r, 1);
    EXPECT_FLOAT_EQ(settings().video.msg_color_g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(settings().video.msg_color_b, 0);
    EXPECT_FALSE(settings().video.force_aspect);

    // 4295 million is just above 4,294,967,295, the largest 32-bit number. The default is 20 times
    // 1,048,576, so it cannot be mistaken for a stored 20.
    for (const char *unusable : {"-1", "4295"}) {
        load_text(std::string("rewind_buffer_size = ") + unusable);
        EXPECT_EQ(settings().rewind_buffer_size, 20u << 20);
    }
}

TEST_F(Configuration, TextsAreCutAndOnlyPathsAreExpanded)
{
    // The nickname is cut to 31 characters and keeps its tilde because it is no path. The font
    // path has 4092 bytes as written, within the limit of 4095, but grows past it when `~` is
    // replaced by the home folder, so it is refused.
    load_text("netplay_nickname = \"~" + std::string(40, 'n') + "\"\n" +
              "video_shader = ~/a.glsl\n" + "voz_font = ~/" + std::string(4090, 'f'));
    EXPECT_EQ(settings().username, "~" + std::string(30, 'n'));
    EXPECT_EQ(settings().video.shader_path, scratch_path("a.glsl"));
    EXPECT_EQ(settings().menu.voz_font, "");
}

TEST_F(Configuration, DirectoriesAreChecked)
{
    g_defaults.dir.system = g_defaults.dir.savestate = g_defaults.dir.sram = "/platform";
    global().name.base = "/roms/game";
    // An ordinary file at saves/x makes it impossible to create the folder saves/x/states below
    // it.
    write_file(scratch_path("saves/x"), "");
    // A save or screenshot folder that is missing is made; one that cannot be is kept as it is
    // written.
    load_text("savefile_directory = ~/saves\nsavestate_directory = ~/saves/x/states\n"
              "screenshot_directory = ~/absent\nruzidaze_path = ~/saves\n");

    EXPECT_EQ(global().dir.savefile, scratch_path("saves"));
    EXPECT_EQ(global().name.savefile, scratch_path("saves/game.srm"));
    EXPECT_EQ(global().dir.savestate, scratch_path("saves/x/states"));
    // The folder could not be made, so no state file name is built from it, although the setting
    // keeps the path.
    EXPECT_EQ(global().name.savestate, "");
    EXPECT_EQ(settings().screenshot_directory, scratch_path("absent"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch_path("absent")));
    EXPECT_EQ(settings().system_directory, "");
    // A core path that names a folder sets the core directory and leaves the core itself empty.
    EXPECT_EQ(settings().ruzidaze, "");
    EXPECT_EQ(settings().ruzidaze_directory, scratch_path("saves"));
    load_text("savestate_directory = ~/states\n");
    EXPECT_EQ(global().dir.savestate, scratch_path("states"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch_path("states")));
}

TEST_F(Configuration, TheCommandLineWinsOverDefaultsAndFile)
{
    g_defaults.dir.core = "/platform";
    // These flags mark what the command line has set, and a load must leave those values alone.
    // Devices are marked for each user: the second keeps its 7 although the file says 5, while the
    // unmarked first one drops from 7 to the default 1.
    auto &has_set = global().has_set;
    has_set.ruzidaze_directory = has_set.save_path = has_set.ips_pref = true;
    has_set.ruzidaze_device[1] = has_set.netplay_ip_port = true;
    settings().ruzidaze_directory = "/cores";
    settings().input.ruzidaze_device = {7, 7};
    global().dir.savefile = "/saves";
    global().patch.ips_pref = true;
    global().netplay.port = 1;
    kesta_ctl(KESTA_CTL_SET_FORCE_FULLSCREEN);

    load_text("ruzidaze_directory = /x\nsavefile_directory = ~\nips_pref = false\n"
              "input_ruzidaze_device_p2 = 5\nnetplay_ip_port = 2\nvideo_fullscreen = false\n");

    EXPECT_EQ(settings().ruzidaze_directory, "/cores");
    EXPECT_EQ(settings().input.ruzidaze_device[0], 1u);
    EXPECT_EQ(settings().input.ruzidaze_device[1], 7u);
    EXPECT_EQ(global().dir.savefile, "/saves");
    EXPECT_TRUE(global().patch.ips_pref);
    EXPECT_EQ(global().netplay.port, 1u);
    EXPECT_TRUE(settings().video.fullscreen);
    // A value from the command line holds for this run, so the save leaves its key out.
    EXPECT_FALSE(saved().contains("ips_pref"));
}

TEST_F(Configuration, DefaultsResetSettingsButKeepTheSession)
{
    load_text("state_slot = 3\nnetplay_nickname = me\nlumo_show_start_screen = false\n"
              "audio_volume = -6\ninput_player1_a = k\nvideo_message_color = 0\n");
    settings().input.device_names[0] = "pad";
    // The platform's values take the place of the built-in latency of 64 and refresh rate of
    // 59.95.
    g_defaults.settings = {.out_latency = 100, .video_refresh_rate = 50};
    config_set_defaults();

    EXPECT_EQ(settings().state_slot, 3);
    EXPECT_EQ(settings().username, "me");
    EXPECT_FALSE(settings().menu_show_start_screen);
    EXPECT_EQ(settings().input.device_names[0], "pad");
    EXPECT_EQ(settings().audio.volume, 0);
    EXPECT_EQ(settings().input.binds[0][ZELTO_DEVICE_ID_JOYPAD_A].key, ZELTOK_x);
    EXPECT_EQ(settings().video.msg_color_r, 1);
    EXPECT_EQ(settings().audio.latency, 100u);
    EXPECT_EQ(settings().video.refresh_rate, 50);
}

TEST_F(Configuration, LaterAppendedFilesWinAndAMissingOneIsSkipped)
{
    // The appended files are read after the main one, in the order of the list. The latency goes
    // from 9 to 1 to 2, the slot from 9 to 1, and the language stays at 9 because no appended file
    // mentions it.
    global().path.append_config = write_file("a.cfg", "audio_latency = 1\nstate_slot = 1\n") +
                                  "|absent.cfg|" + write_file("b.cfg", "audio_latency = 2\n");
    load_text("audio_latency = 9\nstate_slot = 9\nuser_language = 9\n");
    EXPECT_EQ(settings().audio.latency, 2u);
    EXPECT_EQ(settings().state_slot, 1);
    EXPECT_EQ(settings().user_language, 9u);
}

TEST_F(Configuration, ThePerCoreFileTakesTheMainFilesPlace)
{
    write_file(main_file, "core_specific_config = true\nruzidaze_path = /x/a.elf\n"
                          "audio_latency = 10\nuser_language = 2\n");
    // The per-core file sits beside the main one and is named after the core's file, with ".cfg"
    // added.
    const std::string own = write_file(scratch_path(".config/kestavane/a.elf.cfg"),
                                       "user_language = 3\nruzidaze_path = /x/b.elf\n");
    EXPECT_TRUE(config_load());

    EXPECT_EQ(global().path.core_specific_config, own);
    EXPECT_EQ(settings().user_language, 3u);
    // The main file's 10 is not merged in, so the default shows. The core path and the per-core
    // switch are the exceptions: both keep what the main file said.
    EXPECT_EQ(settings().audio.latency, 64u);
    EXPECT_EQ(settings().ruzidaze, "/x/a.elf");
    EXPECT_TRUE(settings().core_specific_config);
}

TEST_F(Configuration, APerCoreFileSwitchedOnDuringARunIsReadAtTheNextStart)
{
    config_load();
    settings().core_specific_config = true;
    settings().user_language = 3;
    event_cmd_ctl(EVENT_CMD_MENU_SAVE_CURRENT_CONFIG);
    // The changed language must not end up in the main file, since the per-core file is in charge
    // from the moment of the switch.
    EXPECT_FALSE(read_keys(main_file).contains("user_language"));

    // Forgetting the path and lifting the block makes the next load behave like that of a new
    // process.
    global().path.core_specific_config.clear();
    kesta_ctl(KESTA_CTL_UNSET_BLOCK_CONFIG_READ);
    EXPECT_TRUE(config_load());
    EXPECT_EQ(settings().user_language, 3u);
}

TEST_F(Configuration, TheStoredCorePathCountsOnlyWhenItIsNotAnotherProgram)
{
    const auto core_after_storing = [&](const std::string &path) {
        write_file(main_file, "ruzidaze_path = \"" + path + "\"\n");
        kesta_ctl(KESTA_CTL_UNSET_BLOCK_CONFIG_READ);
        config_load();
        return kesta_core_path();
    };
    // The core in use is part of this program, so a stored path counts if it leads to the running
    // file. Another file is passed over for the program's own path, while a link to the program is
    // accepted and kept as it was written.
    const std::string self = fill_pathname_application_path();
    EXPECT_EQ(core_after_storing(write_file(scratch_path("other.elf"), "")), self);

    const std::string link = scratch_path("self.elf");
    std::filesystem::create_symlink(self, link);
    EXPECT_EQ(core_after_storing(link), link);
}

TEST_F(Configuration, SavingKeepsForeignKeysAndHidesThePassword)
{
    // The last line is neither valid UTF-8 nor a setting, and it has to survive byte for byte, as
    // does the include.
    write_file(main_file, "#include \"more.cfg\"\nforeign = \"kept\"\n\xff\xfe = = \"\n");
    // Starts with a file that others can read; the save has to narrow it to 0600, as it now holds
    // a password.
    chmod(main_file.c_str(), 0644);
    start_log();
    settings().razorov.password = "hunter2";
    ASSERT_TRUE(config_save_file(main_file));

    EXPECT_TRUE(
        read_text(main_file).starts_with("#include \"more.cfg\"\nforeign = \"kept\"\n\xff\xfe = = "
                                         "\"\ninput_turbo_period = \"6\"\n"));
    EXPECT_EQ(read_keys(main_file)["razorov_password"], "hunter2");
    EXPECT_EQ(mode_of(main_file), 0600u);
    EXPECT_FALSE(logged("hunter2"));
}

TEST_F(Configuration, SettingsAreNeverSavedOverADevice)
{
    const std::string device = scratch_path("null");
    // Device 1, 3 is the null device on Linux. A save that put a new file in its place would leave
    // an ordinary file, which the check of the type at the end would notice.
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "only the superuser makes devices";
    EXPECT_FALSE(config_save_file(device));
    struct stat status = {};
    ASSERT_EQ(stat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(Configuration, SavingReportsFailureAndIsRefusedUnderOverrides)
{
    // A missing parent folder is not created for a config file, unlike the save folders above, so
    // the save fails.
    EXPECT_FALSE(config_save_file(scratch_path("absent/a.cfg")));
    EXPECT_FALSE(config_save_file(""));
    runloop_ctl(RUNLOOP_CTL_SET_OVERRIDES_ACTIVE);
    EXPECT_FALSE(config_save_file("a.cfg"));
    EXPECT_FALSE(exists("a.cfg"));
}

TEST_F(Configuration, AFileThatCannotBeReadIsNeverReplaced)
{
    write_file(main_file, "mine = 1\n");
    // The folders are opened to all users so that a new file could be put in place of the old one.
    // What must stop the save is that the old content cannot be read, not a lack of rights to the
    // folder.
    chmod(scratch_path().c_str(), 0777);
    std::filesystem::permissions(scratch_path(".config/kestavane"), std::filesystem::perms::all);
    chmod(main_file.c_str(), 0222);
    const uid_t user = geteuid();
    // Permission bits do not hold back the superuser, so the test goes on as another user or is
    // skipped.
    if (user == 0 && setreuid(65534, 0) + seteuid(65534) != 0)
        GTEST_SKIP() << "the superuser can read every file";

    config_load();
    const bool was_saved = config_save_file(main_file);

    // The effective ID has to come back first, because setting the real one to root's needs root's
    // rights.
    ASSERT_EQ(seteuid(user), 0);
    ASSERT_EQ(setreuid(user, user), 0); // the real one too, or later tests would run as nobody
    EXPECT_FALSE(was_saved);
    // Mode 0222 lets nobody but the superuser read the file, so reading is allowed again before
    // the content is compared.
    chmod(main_file.c_str(), 0600);
    EXPECT_EQ(read_text(main_file), "mine = 1\n");
}

} // namespace
