// What voz and vivo do with the menu, apart from how it looks; on_screen_test.py has the pictures.
#include "support/menu_fixture.h"

#include "gfx/video_driver.h"
#include "menu/drivers/voz/voz.h"
#include "menu/input/pointing.h"
#include "menu/menu_animation.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Opens the menu with the voz or vivo renderer at a fixed window size and checks tabs, rows,
// scrolling and the places of entries. Pad presses and taps go in, and the answers come from menu
// driver commands, the entry lists and, for voz, the nodes that hold each entry's place and
// opacity. Playlists are files in "lists", read when the menu opens or when a test asks for it.
// Movements are animated, so finish_tweens() comes before a place at rest is read.
constexpr unsigned LEFT = ZELTO_DEVICE_ID_JOYPAD_LEFT;
constexpr unsigned RIGHT = ZELTO_DEVICE_ID_JOYPAD_RIGHT;

class TabbedRenderer : public MenuTest {
protected:
    void open(const std::string &renderer, unsigned width, unsigned height,
              const std::string &lines = "")
    {
        std::filesystem::create_directory("lists");
        open_menu("menu_driver = " + renderer + "\nplaylist_directory = lists\n" + lines);
        // The size changes after the menu is open, so the context is torn down and built again to
        // lay things out for it, and one frame is run.
        video_driver_set_size(&width, &height);
        menu_driver_ctl(KESTA_MENU_CTL_CONTEXT_DESTROY);
        menu_driver_ctl(KESTA_MENU_CTL_CONTEXT_RESET);
        run();
    }

    static void write_playlist(const std::string &name, const texts &games)
    {
        std::filesystem::create_directory("lists");
        std::ofstream file("lists/" + name + ".lpl");
        // A game takes six lines, and the second is the title that the rows show.
        for (const std::string &game : games)
            file << "/games/" << game << ".tst\n"
                 << game << "\nDETECT\nDETECT\n0|crc\n"
                 << name << "\n";
    }

    static size_t tab()
    {
        menu_ctx_list_t request;
        menu_driver_ctl(KESTA_MENU_CTL_LIST_GET_SELECTION, &request);
        return request.selection;
    }

    static void finish_tweens()
    {
        // One big step brings running animations to their end without running frames.
        float frames = 10;
        menu_animation_ctl(MENU_ANIMATION_CTL_UPDATE, &frames);
    }

    static void tap(unsigned x, unsigned y)
    {
        // ~0u stands for no row, which leaves the place alone to decide what was hit.
        menu_ctx_pointer_t request = {.x = x, .y = y, .ptr = ~0u};
        menu_driver_ctl(KESTA_MENU_CTL_POINTER_TAP, &request);
    }

    static unsigned row_under_pointer(int y)
    {
        menu_pointing.pointer.y = static_cast<int16_t>(y);
        // Rendering works out the row from the pointer's place. Where it finds none, the former
        // answer stays, so the order of calls matters.
        menu_driver_ctl(KESTA_MENU_CTL_BLIT_RENDER);
        return menu_pointing.pointer.ptr;
    }

    static size_t first_drawn()
    {
        size_t first = 0;
        menu_entries_ctl(MENU_ENTRIES_CTL_START_GET, &first);
        return first;
    }
};

class Voz : public TabbedRenderer {
protected:
    static const voz_node_t &node(size_t row)
    {
        return *voz_entry_node(menu_entries_get_selection_buf_ptr()->list.at(row));
    }

    static void playlists_change()
    {
        menu_ctx_environment_t request = {.type = MENU_ENVIRON_RESET_HORIZONTAL_LIST};
        EXPECT_TRUE(menu_driver_ctl(KESTA_MENU_CTL_ENVIRONMENT, &request));
    }
};

using Vivo = TabbedRenderer;

TEST_F(Voz, TheCategoriesAreTheFourTabsAndThePlaylistsInARing)
{
    write_playlist("First", {"Owl"});
    write_playlist("Second", {"Wren", "Lark", "Tern"});
    open("voz", 1920, 1080);
    const texts main_menu = shown();
    EXPECT_EQ(std::ranges::count(main_menu, "Load Recent"), 0) << "that is a category here";

    press(LEFT);
    // Four tabs and two playlists are numbered 0 to 5, so Left from 0 wraps to the last playlist,
    // whose rows come sorted and not as written.
    EXPECT_EQ(tab(), 5u);
    EXPECT_EQ(shown(), (texts{"Lark", "Tern", "Wren"}));
    finish_tweens();
    // The selected entry rests at 3 spacings of 64, the next one at 6, and those after it one
    // spacing apart, so row 2 is at 7.
    EXPECT_EQ(node(0).y, 3 * 64) << "each sorted row must get its own place";
    EXPECT_EQ(node(2).y, 7 * 64);
    press(LEFT);
    EXPECT_EQ(shown(), texts{"Owl"});
    press(RIGHT);
    press(RIGHT);
    EXPECT_EQ(shown(), main_menu);
}

TEST_F(Voz, EntriesRestAroundTheSelectionAndCloseUpOnADeeperScreen)
{
    open("voz", 1920, 1080);
    menu_navigation_scroll_to(2);
    EXPECT_EQ(node(2).zoom, 0.5f) << "it has yet to grow";
    finish_tweens();
    EXPECT_EQ(std::tuple(node(1).y, node(2).y, node(3).y), std::tuple(-128, 192, 384));
    EXPECT_EQ(std::tuple(node(1).alpha, node(2).alpha, node(2).zoom), std::tuple(0.5f, 1, 1));

    enter({"Information"});
    finish_tweens();
    menu_navigation_scroll_to(1);
    finish_tweens();
    // On the first screen the entry above the selection rested at -128; on a deeper one it moves
    // up close, to 32.
    EXPECT_EQ(std::tuple(node(0).y, node(0).x, node(0).label_alpha), std::tuple(32, 0, 0.5f));

    tap(500, 127); // on the header
    run();
    EXPECT_EQ(selected(), "Information");
}

TEST_F(Voz, ThePointerFindsTheLowerOfTwoOverlappingEntries)
{
    open("voz", 1920, 1080, "menu_pointer_enable = true\n");
    menu_navigation_scroll_to(2);
    // Each entry is 128 high. Entry 0 begins at line 96, then 160, 480, 672 and 736.
    for (const auto &[y, row] : {std::pair{97, 0u}, {161, 1u}, {607, 2u}, {736, 3u}, {737, 4u}})
        EXPECT_EQ(row_under_pointer(y), row) << y;
    EXPECT_EQ(row_under_pointer(608), 4u) << "in a gap, the last one holds";
}

TEST_F(Voz, PlaylistsMayComeAndGoWhileTheCategoriesMove)
{
    write_playlist("First", {"Owl"});
    write_playlist("Second", {"Wren"});
    open("voz", 1920, 1080);
    press(LEFT);
    std::filesystem::remove("lists/Second.lpl");
    playlists_change();
    run(2);
    // Second was category 5 and is gone, so the selection falls back to 4, now the last.
    EXPECT_EQ(tab(), 4u);
    EXPECT_EQ(shown(), texts{"Owl"});

    press(LEFT);
    for (const char *name : {"A", "B", "C", "D", "E", "F", "G", "H"})
        write_playlist(name, {name});
    playlists_change(); // the nodes move house under their tweens
    finish_tweens();
    // Left had gone from 4 to 3, the last fixed tab. Right enters the playlists again, where A now
    // sorts before First.
    press(RIGHT);
    EXPECT_EQ(shown(), texts{"A"});

    std::filesystem::remove_all("lists");
    playlists_change();
    run(2);
    // With no playlist left, category 4 is gone and the last fixed tab takes over.
    EXPECT_EQ(tab(), VOZ_SYSTEM_TAB_ADD);
    EXPECT_EQ(menu_entries_get_last_stack()->label, "Add tab");
}

TEST_F(Voz, TheHistoryTabCanBePassedWhileTheHistoryIsOff)
{
    open("voz", 1920, 1080, "history_list_enable = false\n");
    press(RIGHT);
    press(RIGHT);
    // The tab keeps its place in the ring and shows a message for its missing list.
    EXPECT_EQ(shown(), texts{"No playlist entries available."});
    press(RIGHT);
    EXPECT_EQ(tab(), VOZ_SYSTEM_TAB_ADD);
}

TEST_F(Voz, AScreenBuiltAnewHasNoOldIconOverItsSelection)
{
    open("voz", 1920, 1080);
    voz_handle_t voz;
    const auto old = std::make_shared<voz_node_t>(voz_node_t{.alpha = 1});
    // The test holds on to the node as well, so that it can still be read after the handle has
    // dealt with it.
    voz.selection_buf_old.list.emplace_back().userdata = old;
    voz_list_open(voz);
    finish_tweens();
    EXPECT_EQ(old->alpha, 0);
}

TEST_F(Voz, AnEntryOpenedOnItsWayToTheSelectionStillGetsThere)
{
    open("voz", 1920, 1080);
    enter({"Information"});
    voz_handle_t voz;
    voz.icon = {.spacing = {200, 64}, .size = 128};
    // The second node is the one opened. It must go on from 250 to its place at 3 * 64 and become
    // fully visible, while the other one fades out.
    voz.selection_ptr_old = 1;
    for (const float y : {-128.0f, 250.0f}) // the second one half-way from below
        voz.selection_buf_old.list.emplace_back().userdata =
            std::make_shared<voz_node_t>(voz_node_t{.alpha = 0.7f, .zoom = 0.7f, .y = y});
    voz_list_open(voz);
    finish_tweens();
    const voz_node_t &opened = *voz_entry_node(voz.selection_buf_old.list[1]);
    EXPECT_EQ(std::tuple(opened.y, opened.zoom, opened.alpha), std::tuple(3 * 64, 1, 1));
    EXPECT_EQ(voz_entry_node(voz.selection_buf_old.list[0])->alpha, 0);
}

TEST_F(Vivo, TheTabsAnswerToThePadAndToTaps)
{
    write_playlist("First", {"Owl"});
    open("vivo", 640, 480);
    const texts main_menu = shown();
    press(LEFT);
    // Left from the first tab wraps to the last, the settings.
    EXPECT_EQ(shown().front(), "Driver");
    press(RIGHT);
    EXPECT_EQ(shown(), main_menu);

    tap(320, 470);
    EXPECT_EQ(shown(), texts{"First.lpl"});
    // A third of 640 is 213 whole pixels, and 639 / 213 is 3, one more than the last tab's number,
    // so it has to be held at 2.
    tap(639, 470); // beyond three whole thirds
    EXPECT_EQ(tab(), 2u);

    enter({"Video"});
    tap(10, 470);
    EXPECT_EQ(tab(), 2u) << "a deeper screen has no tab bar";
    tap(10, 65);
    run();
    EXPECT_EQ(selected(), "Video");
}

TEST_F(Vivo, TheListFollowsTheSelectionAndStopsAtItsEnd)
{
    open("vivo", 640, 480);
    press(LEFT);
    const size_t rows = shown().size();
    // Rows of 66 pixels: half a window holds three, and header and tabs leave 348 pixels.
    for (const auto &[row, first] :
         {std::pair<size_t, size_t>{10, 9}, {2, 0}, {rows - 1, rows - 6}}) {
        menu_navigation_scroll_to(row);
        finish_tweens();
        run();
        // At the end 348 / 66 gives a little over 5 rows, so the sixth from the end is still
        // partly in view and counts as the first drawn.
        EXPECT_EQ(first_drawn(), first) << row;
    }
}

TEST_F(Vivo, InALowWindowTheSelectionStaysBelowTheHeader)
{
    open("vivo", 320, 240);
    menu_navigation_scroll_to(4);
    finish_tweens();
    run();
    // The list scrolls until the selection is the topmost row, and no further, or the header would
    // hide it.
    EXPECT_EQ(first_drawn(), 4u);
}

TEST_F(Vivo, ThePointerFindsItsRowAndTheListCoastsToRest)
{
    open("vivo", 640, 480, "menu_pointer_enable = true\n");
    // Rows of 66 pixels begin at line 66, and answer 16 pixels further down.
    for (const auto &[y, row] : {std::pair{81, ~0u}, {82, 0u}, {214, 2u}})
        EXPECT_EQ(row_under_pointer(y), row) << y;

    // 10 pixels in the first frame, and 4% less in each after it: 250 in all.
    float speed = -600;
    menu_input_ctl(MENU_INPUT_CTL_POINTER_ACCEL_WRITE, &speed);
    for (int frame = 0; frame < 300; frame++)
        menu_driver_ctl(KESTA_MENU_CTL_BLIT_RENDER);
    EXPECT_EQ(row_under_pointer(95), 3u);
    EXPECT_EQ(row_under_pointer(97), 4u);
}

TEST_F(Vivo, SurvivesADpiOfZero)
{
    open("vivo", 320, 240, "dpi_override_value = 0\nmenu_pointer_enable = true\n");
    press(ZELTO_DEVICE_ID_JOYPAD_DOWN);
    // Draws as well, so that the layout made from a DPI of 0 is used and not only computed.
    menu_driver_ctl(KESTA_MENU_CTL_FRAME);
    EXPECT_EQ(menu_navigation_get_selection(), 1u);
}

} // namespace
