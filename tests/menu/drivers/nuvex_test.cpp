/*
 * Clicks through the nuvex menu in a window of 1280 by 720 and checks the texts that it draws.
 * SetUp lays out a folder of games and two cores, click and browse_to walk through them, and
 * expect_start looks at the core and the content that were settled on. A click finds its target
 * among the texts of the latest frame, so every step needs the one before it to have been drawn.
 * The pad's scrolling is tested apart from the menu, on plain values.
 */
#include "menu/drivers/nuvex_widgets.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "renderer_fixture.h"
#include "runtime/runloop.h"
#include "support/test_files.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned WIDTH = 1280, HEIGHT = 720;

class Nuvex : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // Between them the games cover each case: one core takes aaa, both take bbb and none takes
        // ccc. The folder with a leading dot must stay hidden.
        for (const char *file : {".git/x", "shelf/one.aaa", "shelf/two.bbb", "shelf/zero.ccc"})
            test::write_file(test::scratch_path("games/") + file, "a game");
        install("first", "aaa|bbb");
        install("second", "bbb");
        open_with("menu_driver = nuvex\nmenu_mouse_enable = true\nlumo_browser_directory = " +
                  test::scratch_path("games") +
                  "\nruzidaze_directory = " + test::scratch_path("cores") +
                  "\nruzidaze_info_path = " + test::scratch_path("cores"));
        video_driver_set_size(&WIDTH, &HEIGHT);
        menu_display_set<void *>(MENU_DISPLAY_CTL_SET_FONT_BUF, this); // text is never measured
        // Nothing can be clicked until a frame has filled drawn.
        frame();
        // The renderer keeps its tab for the whole run; each test starts on the first one.
        click("Recent");
    }

    void TearDown() override
    {
        // The font buffer was set to this object, which is about to be destroyed.
        menu_display_set<void *>(MENU_DISPLAY_CTL_SET_FONT_BUF, nullptr);
        RendererTest::TearDown();
    }

    static void install(const std::string &name, const std::string &extensions)
    {
        const std::string stem = test::scratch_path("cores/" + name);
        test::write_file(stem + ".elf", "");
        test::write_file(stem + ".info",
                         "display_name = " + name + "\nsupported_extensions = " + extensions);
    }

    int frame()
    {
        const int answer = run();
        // Cleared between the run and the draw, so drawn holds the texts of exactly one frame.
        drawn.clear();
        menu_driver_ctl(KESTA_MENU_CTL_FRAME);
        return answer;
    }

    static bool shows(const std::string &text)
    {
        return std::ranges::count(drawn, text, &drawn_text::text);
    }

    // A press of a single frame, where the text begins.
    void click(const std::string &text)
    {
        const auto found = std::ranges::find(drawn, text, &drawn_text::text);
        // A missing text ends only this function, before any press; the calling test goes on.
        ASSERT_NE(found, drawn.end()) << text;
        // Text positions are fractions of the window with y counted from the bottom: (0.5, 0.25)
        // becomes the mouse position (640, 540).
        mouse.x = std::lround(found->params.x * WIDTH);
        mouse.y = std::lround((1 - found->params.y) * HEIGHT);
        mouse.left = true;
        // The press lasts one frame, the release is seen in the second, and the third leaves the
        // resulting screen in drawn.
        frame();
        mouse.left = false;
        frame();
        frame();
    }

    void browse_to(const std::string &file)
    {
        click("Load");
        EXPECT_FALSE(shows("  .git/"));
        click("  shelf/");
        click("  " + file);
    }

    static void expect_start(const std::string &core, const std::string &file)
    {
        EXPECT_EQ(settings().ruzidaze, test::scratch_path("cores/" + core));
        EXPECT_EQ(runloop_content_path(), test::scratch_path("games/shelf/" + file));
    }
};

TEST_F(Nuvex, AFileOfOneCoreStartsAtOnce)
{
    // SetUp's configuration switches this on, yet it is off by now, and the clicks work all the
    // same.
    EXPECT_FALSE(settings().menu.mouse.enable);
    browse_to("one.aaa");
    EXPECT_FALSE(shows("Select a core: "));
    run();
    expect_start("first.elf", "one.aaa");
}

TEST_F(Nuvex, AFileOfSeveralCoresOrOfNoneShowsThePicker)
{
    browse_to("zero.ccc");
    EXPECT_TRUE(shows("Content unsupported"));
    click("<- Back");
    // The first step up leads from shelf to games, the second above it; "Home" must then lead back
    // to the configured folder, where shelf is listed again.
    click(" ..");
    EXPECT_TRUE(shows("  shelf/"));
    click(" ..");
    click("Home");
    click("  shelf/");
    click("  two.bbb");
    EXPECT_TRUE(shows("first"));
    click("second");
    expect_start("second.elf", "two.bbb");
}

TEST_F(Nuvex, TheSidebarOpensTheSettingsAndEndsTheProgram)
{
    click("Settings");
    // The settings take the place of the sidebar, so "Exit" can be clicked only after "Back".
    EXPECT_FALSE(shows("Recent"));
    click("Back");
    click("Exit");
    EXPECT_EQ(run(2), -1);
}

TEST_F(Nuvex, DrawsOnlyTheRowsInTheWindowHoweverSmallThatIs)
{
    for (int i = 0; i < 200; i++) {
        menu_entries_push(menu_entries_get_selection_buf_ptr(), "row " + std::to_string(i), "",
                          MENU_FILE_PLAIN, 0, 0);
    }
    frame();
    EXPECT_TRUE(shows("row 5"));
    EXPECT_FALSE(shows("row 20"));
    // The wheel stays down, so each of the ten frames scrolls further.
    mouse.wheel_down = true;
    for (int i = 0; i < 10; i++)
        frame();
    EXPECT_FALSE(shows("row 5"));
    EXPECT_TRUE(shows("row 20"));

    const unsigned width = 320, height = 240;
    video_driver_set_size(&width, &height);
    frame();
    EXPECT_FALSE(shows("row 12")); // the rows have no width left
}

using NuvexStart = MenuTest;

// This uses the plain menu fixture, with neither the mouse nor the recorded texts.
TEST_F(NuvexStart, NeedsNoHistory)
{
    open_menu("menu_driver = nuvex\nhistory_list_enable = false");
    EXPECT_EQ(shown(), texts{"No playlist entries available."});
}

TEST(NuvexList, ThePadWrapsPagesAndLeavesTheLastRowsInSight)
{
    // The list has 20 rows. A page is five, so RIGHT goes from 3 to 8, while LEFT from 3 stops at
    // 0. DOWN on row 19 wraps to 0 and UP on row 0 to 19. UP leaves the view starting at 19; the
    // last case shows that a call without a button draws it back to 15, where the last five rows
    // are in sight.
    const struct {
        menu_action action;
        nuvex_scroll from, to;
    } cases[] = {
        {MENU_ACTION_DOWN, {3, 3}, {4, 4}},      {MENU_ACTION_DOWN, {14, 14}, {14, 15}},
        {MENU_ACTION_DOWN, {14, 19}, {0, 0}},    {MENU_ACTION_UP, {0, 0}, {19, 19}},
        {MENU_ACTION_LEFT, {3, 3}, {0, 0}},      {MENU_ACTION_RIGHT, {3, 3}, {8, 8}},
        {MENU_ACTION_RIGHT, {15, 19}, {15, 19}}, {MENU_ACTION_NOOP, {19, 19}, {15, 19}},
    };
    // Taken by value, because the call changes scroll in place.
    for (auto [action, scroll, to] : cases) {
        nuvex_ui ui;
        ui.action = action;
        nuvex_ui_gamepad_input(ui, scroll, 20);
        EXPECT_EQ(std::pair(scroll.first, scroll.pad_index), std::pair(to.first, to.pad_index));
    }
}

} // namespace
