// Left, Right and Start on each kind of row, and the text beside it.
#include "settings_fixture.h"

#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_entry_setting.h"
#include "menu/menu_navigation.h"
#include "menu/menu_shader.h"
#include "runtime/cheats.h"
#include "runtime/core_info.h"
#include "runtime/performance.h"
#include "runtime/system_info.h"
#include "support/test_files.h"

namespace {

// Puts rows of a chosen type and label on the current screen and checks their text and their
// answer to Left, Right, Start and OK. show() replaces the selection list, after() calls the
// callbacks bound to row 0 directly and notes the text after each call, and the tests compare
// these texts with the settings, shader, cheat or core state behind them. That state lives in the
// running frontend and not in the rows, so it outlasts a call of show(), and later steps of a test
// often build on earlier ones.
class Rows : public SettingsTest {
protected:
    // Makes the current screen so many rows of this kind.
    static void show(unsigned type, std::string_view label = "", size_t rows = 1)
    {
        file_list_t *list = menu_entries_get_selection_buf_ptr();
        menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, list);
        for (size_t row = 0; row < rows; row++)
            menu_entries_push(list, "row", label, type, 0, 0);
        // The list keeps no selection of its own, so one left from a longer list could lie beyond
        // the new rows. The scrolling test also counts from 0.
        menu_navigation_set_selection(0);
    }

    static std::string value() { return menu_entry_get(0).value; }

    // The first row's value after each of the keys: '<', '>' and '0' for Start.
    static texts after(std::string_view keys)
    {
        texts values;
        for (const char key : keys) {
            // Read again for each key, since the step before may have changed what stands behind
            // the row.
            const menu_entry_t row = menu_entry_get(0, false);
            const auto &cbs =
                *menu_entries_get_actiondata_at_offset(menu_entries_get_selection_buf_ptr(), 0);
            // Whatever is not '<' or '>' counts as Start, not only '0'.
            const menu_row_action_t action = key == '<'   ? cbs.action_left
                                             : key == '>' ? cbs.action_right
                                                          : cbs.action_start;
            // A failed expectation does not end the loop, so the text is noted for each key and
            // the result has as many texts as there were keys.
            EXPECT_EQ(action({.label = row.label, .type = row.type}), 0);
            values.push_back(value());
        }
        return values;
    }
};

TEST_F(Rows, EachKindShowsItsOwnTextAndWidth)
{
    settings().state_slot = -1;
    // Rows of type MENU_FILE_NONE differ only by their label, which names the setting to show.
    // Rows with an empty label get their text from the type alone.
    const struct {
        unsigned type;
        const char *label;
        const char *value;
        unsigned spacing;
    } CASES[] = {
        {MENU_FILE_PLAIN, "", "(FILE)", 6},
        {MENU_FILE_PARENT_DIRECTORY, "", "", 0},
        {MENU_FILE_NONE, "state_slot", "-1 (Auto)", 16},
        {MENU_FILE_NONE, "input_poll_type_behavior", "Late", 19},
        {MENU_FILE_NONE, "audio_latency", "64", 19},
        {MENU_FILE_PATH, "video_filter", "N/A", 19},
        {MENU_SETTING_ACTION, "configurations", "test.cfg", 19},
        {MENU_SETTING_ACTION, "core_options", "...", 19},
        {MENU_SETTINGS_CORE_OPTION_CREATE, "", "game", 19},
        {MENU_SETTINGS_SHADER_PARAMETER_0, "state", "", 19},
    };
    for (const auto &[type, label, text, spacing] : CASES) {
        show(type, label);
        EXPECT_EQ(value(), text) << type << label;
        EXPECT_EQ(menu_entry_get(0).spacing, spacing) << type << label;
    }
    show(MENU_FILE_CORE);
    // The row was pushed with the path "row"; once an alternative text is set, the entry shows
    // that in its place.
    file_list_set_alt_at_offset(*menu_entries_get_selection_buf_ptr(), 0, "A Console");
    EXPECT_EQ(menu_entry_get(0).path, "A Console");
}

TEST_F(Rows, ASettingsRowStepsAndResetsItsSetting)
{
    show(MENU_FILE_NONE, "state_slot");
    // The first Left reaches the lower bound of -1 and the second stays there. Two steps up give 0
    // and 1, and Start goes back to the default 0, not to the bound.
    EXPECT_EQ(after("<<>>0"), (texts{"-1 (Auto)", "-1 (Auto)", "0", "1", "0"}));
    show(MENU_SETTING_ACTION, "input_player1_joypad_index");
    EXPECT_EQ(after("><"), (texts{"N/A (Port #1)", "N/A (Port #0)"}));
}

TEST_F(Rows, OkOpensABrowserForAPathAndTheLineEntryForATypedValue)
{
    act("video_font_path", MENU_ACTION_OK);
    // OK on a path changes no value yet: it puts a new screen on the menu stack, labelled with the
    // setting's name.
    EXPECT_EQ(menu_entries_get_last_stack()->label, "video_font_path");

    for (const auto &[name, line] : {std::pair{"netplay_tcp_udp_port", "4242"},
                                     {"menu_title_color", "ff00aa11"},
                                     {"netplay_nickname", "ada"}}) {
        act(name, MENU_ACTION_OK);
        // The newline ends the line entry and hands over the text; without it the line would still
        // be open.
        type(std::string(line) + "\n");
        EXPECT_EQ(text(name), line);
    }
    act("menu_title_color", MENU_ACTION_OK);
    // "green" is no hexadecimal number, so the colour entered in the loop above has to survive.
    type("green\n");
    EXPECT_EQ(text("menu_title_color"), "ff00aa11");
}

TEST_F(Rows, TellWhatKindOfValueStandsBehindThem)
{
    const std::pair<const char *, menu_entry_type> KINDS[] = {
        {"fps_show", MENU_ENTRY_BOOL},          {"state_slot", MENU_ENTRY_INT},
        {"audio_latency", MENU_ENTRY_UINT},     {"audio_volume", MENU_ENTRY_FLOAT},
        {"video_filter", MENU_ENTRY_PATH},      {"cache_directory", MENU_ENTRY_DIR},
        {"audio_device", MENU_ENTRY_STRING},    {"menu_title_color", MENU_ENTRY_HEX},
        {"p3_start", MENU_ENTRY_BIND},          {"video_driver", MENU_ENTRY_ENUM},
        {"save_new_config", MENU_ENTRY_ACTION}, {"Video", MENU_ENTRY_ACTION},
        {"no setting", MENU_ENTRY_ACTION},
    };
    for (const auto &[label, kind] : KINDS) {
        show(MENU_FILE_NONE, label);
        EXPECT_EQ(menu_entry_get_type(0), kind) << label;
        EXPECT_EQ(menu_entry_pathdir_for_directory(0), kind == MENU_ENTRY_DIR) << label;
        EXPECT_EQ(menu_entry_pathdir_allow_empty(0),
                  kind == MENU_ENTRY_DIR || kind == MENU_ENTRY_PATH)
            << label;
        // This leans on the order of the enumeration: the kinds from MENU_ENTRY_INT to
        // MENU_ENTRY_FLOAT must stay together, with only ranged numbers between them.
        EXPECT_EQ(menu_entry_num_has_range(0), kind >= MENU_ENTRY_INT && kind <= MENU_ENTRY_FLOAT)
            << label;
        EXPECT_FALSE(menu_entry_pathdir_selected(0)) << label;
    }
    show(MENU_FILE_NONE, "audio_volume");
    EXPECT_EQ(std::pair(menu_entry_num_min(0), menu_entry_num_max(0)), std::pair(-80.0f, 12.0f));
    show(MENU_FILE_NONE, "video_filter");
    EXPECT_EQ(menu_entry_pathdir_extensions(0), "filt");
    show(MENU_FILE_NONE, "video_driver");
    // The index pins the order of the drivers as well as the name, and at() throws if there are
    // fewer than two.
    EXPECT_EQ(menu_entry_enum_values(0).at(1).data, "sdl2");
}

TEST_F(Rows, TheirValuesCanBeSetWithoutStepping)
{
    show(MENU_FILE_NONE, "fps_show");
    menu_entry_set_value(0, "true");
    EXPECT_TRUE(settings().fps_show && menu_entry_get_bool_value(0));
    menu_entry_bind_key_set(0, ZELTOK_RETURN);  // it is no bind
    EXPECT_FALSE(menu_entry_get_bool_value(1)); // there is no such row
    // The reset brings back the default, OFF, from which selecting the row switches to ON.
    menu_entry_reset(0);
    EXPECT_EQ(value(), "OFF");
    menu_entry_select(0);
    EXPECT_EQ(value(), "ON");

    show(MENU_FILE_NONE, "p3_start");
    // Key, button and axis are set one after the other and checked together at the end, so setting
    // one must not clear another.
    menu_entry_bind_key_set(0, ZELTOK_RETURN);
    menu_entry_bind_joykey_set(0, 7);
    menu_entry_bind_joyaxis_set(0, joyaxis_negative(1));
    const zelto_keybind &bind =
        settings().input.binds[menu_entry_bind_index(0)][ZELTO_DEVICE_ID_JOYPAD_START];
    // The index counts players from 0, so "p3" gives 2. A bind without a player in its name, such
    // as menu_toggle below, gives 0.
    EXPECT_EQ(menu_entry_bind_index(0), 2u);
    EXPECT_EQ(bind.key, ZELTOK_RETURN);
    EXPECT_EQ(bind.joykey, 7u);
    EXPECT_EQ(bind.joyaxis, joyaxis_negative(1));
    show(MENU_FILE_NONE, "menu_toggle");
    EXPECT_EQ(menu_entry_bind_index(0), 0u);
}

TEST_F(Rows, ShaderPassesAndParametersStayWithinTheirChoices)
{
    video_shader &shader = *menu_shader_get();
    shader.pass[0].source.path = test::write_file(
        test::scratch_path("glow.glsl"), "#pragma parameter GLOW \"Glow\" 0.5 0.0 1.0 0.3\n");
    show(MENU_FILE_NONE, "video_shader_num_passes");
    EXPECT_EQ(after("<>"), (texts{"0", "1"}));
    EXPECT_TRUE(menu_entries_ctl(MENU_ENTRIES_CTL_NEEDS_REFRESH));

    show(MENU_SETTINGS_SHADER_PRESET_PARAMETER_0);
    // 0.5 + 0.3 is 0.80; another step would be 1.10 and is cut to 1.00. The step down starts from
    // the cut value and gives 0.70, not 0.80.
    EXPECT_EQ(after(">><0"), (texts{"0.80 [0.00 1.00]", "1.00 [0.00 1.00]", "0.70 [0.00 1.00]",
                                    "0.50 [0.00 1.00]"}));
    show(MENU_SETTINGS_SHADER_PRESET_PARAMETER_0 + 1);
    // There is one parameter only, so the second row has nothing behind it: the keys still succeed
    // and the text stays empty.
    EXPECT_EQ(after("><0"), (texts{"", "", ""}));

    show(MENU_SETTINGS_SHADER_PASS_FILTER_0 + 1, "video_shader_filter_pass");
    // The choices form a ring of Don't care, Linear and Nearest. Left from the first wraps to
    // Nearest, and Start returns to Don't care.
    EXPECT_EQ(after("<<0>"), (texts{"Nearest", "Linear", "Don't care", "Linear"}));
    show(MENU_SETTINGS_SHADER_PASS_SCALE_0 + 1, "video_shader_scale_pass");
    // Also a ring: Left from Don't care wraps to 5x, and Right leads back to Don't care and on to
    // 1x, which the next line looks up in the pass itself.
    EXPECT_EQ(after("<>>"), (texts{"5x", "Don't care", "1x"}));
    EXPECT_TRUE(shader.pass[1].fbo.valid && shader.pass[1].fbo.scale_y == 1);
    show(MENU_SETTINGS_SHADER_PASS_0, "video_shader_pass");
    // Right leaves the pass as it is, and the text is the file name without its folder. Start
    // takes the file away.
    EXPECT_EQ(after(">0"), (texts{"glow.glsl", "N/A"}));

    // Set directly to the maximum, so that one step to the right shows whether the count stays
    // there.
    shader.passes = GFX_MAX_SHADERS;
    show(MENU_FILE_NONE, "video_shader_num_passes");
    EXPECT_EQ(after(">0"), (texts{"24", "0"}));
}

TEST_F(Rows, TheCheatCountStopsAtAHundredAndKeepsTheCodes)
{
    ASSERT_TRUE(cheat_manager_alloc_if_empty() && cheat_manager_realloc(99));
    // The code is stored before the count goes from 99 to 100 and back, so finding it afterwards
    // shows that resizing kept it.
    cheat_manager_set_code(0, "1234");
    show(MENU_FILE_NONE, "cheat_num_passes");
    EXPECT_EQ(after(">><"), (texts{"100", "100", "99"}));
    show(MENU_SETTINGS_CHEAT_BEGIN);
    EXPECT_EQ(after("<>"), (texts{"1234 : (OFF)", "1234 : (ON)"}));

    ASSERT_TRUE(cheat_manager_realloc(150));
    show(MENU_FILE_NONE, "cheat_num_passes");
    // A count already above a hundred is neither raised nor cut by Right. After Start has made it
    // 0, Left stays at 0 and does not wrap round.
    EXPECT_EQ(after(">0<"), (texts{"150", "0", "0"}));
}

TEST_F(Rows, ARemapStaysAmongTheButtonsOrAmongTheAxes)
{
    // Each user takes 20 row types, so the second user's begin at 20 and belong to remap_ids[1].
    constexpr unsigned USER_2 = MENU_SETTINGS_INPUT_DESC_BEGIN + 20;
    auto &ids = settings().input.remap_ids[1];
    show(USER_2 + ZELTO_DEVICE_ID_JOYPAD_L3);
    after(">>");
    // The first step goes from L3 to R3, the last button; the second stays there and does not run
    // on into the axes.
    EXPECT_EQ(ids[ZELTO_DEVICE_ID_JOYPAD_L3], unsigned{ZELTO_DEVICE_ID_JOYPAD_R3});
    EXPECT_EQ(value(), settings().input.binds[1][ZELTO_DEVICE_ID_JOYPAD_R3].desc);
    // An id outside the table must show as N/A. It also stays in place as the wrong value that
    // Start on the remap file row has to put right below.
    ids[ZELTO_DEVICE_ID_JOYPAD_L3] = 1000;
    EXPECT_EQ(value(), "N/A");

    show(USER_2 + 17);
    // Offset 17 is Left Analog Y, the second of four axes. Two steps left stop at the first, four
    // steps right stop at the last, and Start returns to Left Analog Y.
    EXPECT_EQ(after("<<>>>>0"),
              (texts{"Left Analog X", "Left Analog X", "Left Analog Y", "Right Analog X",
                     "Right Analog Y", "Right Analog Y", "Left Analog Y"}));

    show(MENU_SETTING_ACTION, "remap_file_load");
    after("0");
    EXPECT_EQ(ids[ZELTO_DEVICE_ID_JOYPAD_L3], unsigned{ZELTO_DEVICE_ID_JOYPAD_L3});
}

TEST_F(Rows, OptionsDisksAndCountersFollowTheCore)
{
    show(CORE_OPTION_ENTRY_BASE);
    // The values are red, green and blue. Left from red wraps to blue, and Start returns to red.
    EXPECT_EQ(after("<<0>"), (texts{"blue", "green", "red", "green"}));

    // Static, because the lambdas become plain function pointers and cannot capture a local
    // variable.
    static unsigned inserted = 1;
    runloop_system_info().disk_control_cb = {.get_image_index = [] { return inserted; },
                                             .get_num_images = [] { return 2u; }};
    show(MENU_SETTINGS_CORE_DISK_OPTIONS_DISK_INDEX);
    EXPECT_EQ(value(), "2");
    // Indexes count from 0 and the text from 1, so index 1 showed "2". Index 2 equals the number
    // of images and therefore means that none is inserted.
    inserted = 2;
    EXPECT_EQ(value(), "null");

    // Static, so that the address handed to the register call stays valid after the test.
    static zelto_perf_counter counter = {.ident = "work", .total = 1000, .call_cnt = 4};
    zelto_perf_register(&counter);
    show(MENU_SETTINGS_RUZIDAZE_PERF_COUNTERS_BEGIN + zelto_get_perf_count_ruzidaze() - 1);
    // The newest counter is the last one, hence count - 1. Its text is the average, 1000 / 4 = 250
    // ticks; Right leaves it alone and Start clears it.
    EXPECT_EQ(after(">0"), (texts{"250 ticks, 4 runs.", ""}));
}

TEST_F(Rows, APlaylistGoesThroughTheInstalledCores)
{
    settings().ruzidaze_directory = settings().ruzidaze_info_path = test::scratch_path("cores");
    // This makes the folder exist without a core in it, so both keys have nothing to choose and
    // leave N/A.
    test::write_file(test::scratch_path("cores/no core"), "");
    settings().playlist_names = "a.lpl;b.lpl";
    settings().playlist_cores = "";
    event_cmd_ctl(EVENT_CMD_CORE_INFO_INIT);
    show(PLAYLIST_ASSOCIATION_ENTRY_BASE + 1, "/playlists/b.lpl");
    EXPECT_EQ(after("><"), (texts{"N/A", "N/A"}));

    for (const char *core : {"cores/one.elf", "cores/two.elf"})
        test::write_file(test::scratch_path(core), "");
    // The list of cores is read from the folder here, so the two new files count only after this
    // call.
    event_cmd_ctl(EVENT_CMD_CORE_INFO_INIT);
    core_info_list_t *cores = nullptr;
    core_info_ctl(CORE_INFO_CTL_LIST_GET, &cores);
    const core_info_t &first = cores->list.at(0);
    const core_info_t &second = cores->list.at(1);
    // With no core chosen the step counts from the first, so Right gives the second. The next
    // Right wraps to the first, but Left stops there.
    EXPECT_EQ(after(">><"), (texts{second.display_name, first.display_name, first.display_name}));
    // Cores are matched to playlists by position. a.lpl has none, so DETECT holds its place and
    // keeps the path in the second.
    EXPECT_EQ(settings().playlist_cores, "DETECT;" + first.path);

    show(ACHIEVEMENT_ENTRY_BASE, "/playlists/b.lpl");
    // The label is still that of the playlist, but the type decides: these keys must not touch its
    // core.
    EXPECT_EQ(after("><0"), (texts{"", "", ""}));
    EXPECT_EQ(settings().playlist_cores, "DETECT;" + first.path);

    show(PLAYLIST_ASSOCIATION_ENTRY_BASE + 1, "/playlists/b.lpl");
    EXPECT_EQ(after("0"), texts{"N/A"});
}

TEST_F(Rows, LeftAndRightScrollAListByEightRowsOrMore)
{
    show(MENU_FILE_PLAIN, "", 30);
    const auto selection_after = [](std::string_view keys) {
        after(keys);
        return menu_navigation_get_selection();
    };
    // The callbacks move the menu's selection, not the row they are called for, so each call goes
    // on from where the last one stopped: 8, 16, 24, then 29, the last of 30 rows.
    EXPECT_EQ(selection_after(">>"), 16u);
    EXPECT_EQ(selection_after(">>"), 29u);
    unsigned acceleration = 6;
    menu_navigation_ctl(MENU_NAVIGATION_CTL_SET_SCROLL_ACCEL, &acceleration);
    // An acceleration of 6 makes each step 12 rows: 29, 17, 5. The next step would pass the top
    // and stops at 0.
    EXPECT_EQ(selection_after("<<"), 5u);
    EXPECT_EQ(selection_after("<"), 0u);
}

TEST_F(Rows, TabsWrapOnlyWhenNavigationDoes)
{
    const auto tab = [] { return menu_entries_get_last_stack()->label; };
    open_menu("menu_driver = voz\nmenu_navigation_wraparound_enable = false");
    press(ZELTO_DEVICE_ID_JOYPAD_LEFT);
    EXPECT_EQ(tab(), "Main Menu");
    press(ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    EXPECT_EQ(tab(), "Settings tab");
    // More presses than there are tabs left, to show that the last one holds.
    for (int i = 0; i < 8; i++)
        press(ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    EXPECT_EQ(tab(), "Add tab");

    settings().menu.navigation.wraparound.enable = true;
    press(ZELTO_DEVICE_ID_JOYPAD_RIGHT);
    EXPECT_EQ(tab(), "Main Menu");
}

} // namespace
