/*
 * Draws the lumo menu into a 16-bit picture 320 pixels wide and compares it with the built-in font
 * glyph by glyph. The helpers read the static picture that the fixture's video driver filled at
 * the last upload, so a test that changes the menu by hand has to call redraw before it looks. The
 * last test goes without the menu: it draws on a canvas of its own and copies the pixels into the
 * same picture, which lets the same helpers check it.
 */
#include "gfx/bitmap_font.h"
#include "intl/glyph_text.h"
#include "menu/drivers/lumo_canvas.h"
#include "menu/input/pointing.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "renderer_fixture.h"
#include "runtime/build_info.h"

#include <algorithm>

namespace {

constexpr uint16_t WHITE = 0xFFFF;
constexpr uint16_t GREEN = 0x6F6F;

class Lumo : public RendererTest {
protected:
    void open(const std::string &lines = "")
    {
        // The clock is off so that the time of day cannot alter the picture under test.
        open_with("menu_timedate_enable = false\n" + lines);
        redraw();
    }

    void redraw()
    {
        // An unchanged menu uploads no picture, so without the flag the helpers would read the
        // previous one.
        menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
        run();
    }

    static void list_rows(unsigned count)
    {
        file_list_t *list = menu_entries_get_selection_buf_ptr();
        // The menu's own rows go first, so that the index of a row equals the number in its text.
        menu_entries_ctl(MENU_ENTRIES_CTL_CLEAR, list);
        for (unsigned i = 0; i < count; i++)
            menu_entries_push(list, "row " + std::to_string(i), "", MENU_FILE_PLAIN, 0, 0);
    }

    // A y past the end throws, but an x outside 0 to 319 silently reads a neighbouring row: (320,
    // 0) is the same pixel as (0, 1).
    static uint16_t pixel(int x, int y) { return picture.at(y * 320 + x); }

    static bool shows_glyph(int left, int top, uint8_t code, uint16_t color)
    {
        for (unsigned y = 0; y < FONT_HEIGHT; y++) {
            for (unsigned x = 0; x < FONT_WIDTH; x++) {
                // The colour must be present where the glyph has a dot and absent everywhere else
                // in its cell. A space therefore proves that nothing of this colour is there,
                // whatever other colours show.
                if ((pixel(left + x, top + y) == color) !=
                    bitmap_font_pixel(bitmap_bin.data(), code, x, y))
                    return false;
            }
        }
        return true;
    }

    static bool shows(int x, int y, std::string_view text, uint16_t color = WHITE)
    {
        for (size_t i = 0; i < text.size(); i++) {
            // Columns are 6 pixels apart, so the third character of a text at x 15 starts at 27.
            if (!shows_glyph(x + 6 * i, y, text[i], color))
                return false;
        }
        return true;
    }

    static bool row_shows(int row, std::string_view text, uint16_t color = WHITE)
    {
        // The first row starts at y 26 and each further one 11 pixels lower: row 2 is at 48.
        return shows(15, 26 + 11 * row, text, color);
    }

    void click(int16_t y)
    {
        // The pointer arrives with the button up, then the press and the release get a run each,
        // so the menu sees one complete click.
        mouse = {100, y, false, false};
        redraw();
        mouse.left = true;
        run();
        mouse.left = false;
        run();
    }
};

TEST_F(Lumo, DrawsCheckersTitleAndRowsAndThenRests)
{
    open();
    // Squares of 2 pixels alternate, the darker where x / 2 + y / 2 is even: (6, 5) gives 3 + 2 =
    // 5 and is the lighter. A border 5 pixels wide, from 5 to 9 on the left and ending at 314 on
    // the right, has the same pattern in two shades of its own.
    const struct {
        int x, y;
        uint16_t color;
    } probes[] = {{0, 0, 0x222C},     {2, 0, 0x444C},     {2, 2, 0x222C},    {319, 239, 0x222C},
                  {5, 5, 0x242C},     {6, 5, 0x484C},     {9, 100, 0x242C},  {10, 100, 0x444C},
                  {314, 234, 0x242C}, {315, 234, 0x222C}, {100, 229, 0x222C}};
    for (const auto &[x, y, color] : probes)
        EXPECT_EQ(pixel(x, y), color) << x << ", " << y;

    // Nine letters leave 39 of the 48 columns free; half of them at 6 pixels each is 39 * 3.
    EXPECT_TRUE(shows(15 + 39 * 3, 15, "MAIN MENU", GREEN));
    // The main menu has nothing to go back to, so the place of "BACK" holds no green.
    EXPECT_TRUE(shows(15, 15, "    ", GREEN));
    EXPECT_TRUE(row_shows(0, "> " + shown()[0], GREEN));
    EXPECT_TRUE(row_shows(1, "  " + shown()[1]));

    const unsigned so_far = uploads;
    run(5);
    EXPECT_EQ(uploads, so_far);
    enter({"Settings"});
    EXPECT_TRUE(shows(15, 15, "BACK", GREEN));
}

TEST_F(Lumo, FoldsPolishLettersAndCapitalisesAccentedOnes)
{
    open("user_language = " + std::to_string(ZELTO_LANGUAGE_POLISH));
    // The accented last letter is drawn as a plain n, and the space after it shows that no second
    // byte became a glyph.
    EXPECT_TRUE(row_shows(1, "  Wczytaj rdzen "));
    // In Latin-1 a capital stands 0x20 below its small letter, as 0xDC below 0xFC. The division
    // sign 0xF7 and the sharp s 0xDF have no such partner and must stay.
    EXPECT_EQ(glyphs_to_upper("men\xFC \xE0\xF7\xDF"), "MEN\xDC \xC0\xF7\xDF");
}

TEST_F(Lumo, KeepsTheSelectionInTheMiddleAsFarAsTheListAllows)
{
    open();
    // Seventeen rows fit. The first is the selection less 8, held between 0 and count - 17: 30
    // gives 22, 39 would give 31 but stops at 23, and 7 stops at 0. Five rows all fit.
    const struct {
        unsigned count, selection, first, last;
    } cases[] = {{40, 30, 22, 38}, {40, 39, 23, 39}, {40, 7, 0, 16}, {5, 4, 0, 4}};
    for (const auto &[count, selection, first, last] : cases) {
        list_rows(count);
        menu_navigation_scroll_to(selection);
        redraw();
        EXPECT_TRUE(row_shows(0, "  row " + std::to_string(first) + " ")) << selection;
        EXPECT_TRUE(row_shows(selection - first, "> row " + std::to_string(selection), GREEN));
        // Below a full list this is row 17 at y 213, where the bottom line follows at 215. That
        // line is green, so the search for white does not see it.
        EXPECT_TRUE(row_shows(last - first + 1, "      ")) << selection;
    }
}

TEST_F(Lumo, ADragScrollsAndStopsAtTheTop)
{
    open("menu_pointer_enable = true");
    list_rows(40);
    for (const auto &[step, expected] : {std::pair{-33, 5u}, {100, 0u}}) {
        menu_pointing.dragging = true;
        menu_pointing.pointer.dy = step;
        menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
        menu_driver_ctl(KESTA_MENU_CTL_BLIT_RENDER);
        // Neither expected value is 99, so a call that leaves start alone is noticed.
        size_t start = 99;
        menu_entries_ctl(MENU_ENTRIES_CTL_START_GET, &start);
        EXPECT_EQ(start, expected);
    }
}

TEST_F(Lumo, AClickSelectsASecondEntersAndTheHeaderGoesBack)
{
    open("menu_mouse_enable = true");
    const texts rows = shown();
    // Rows begin at 26, so 30 lies four pixels inside the first one.
    const int y = 30 + 11 * (std::ranges::find(rows, "Settings") - rows.begin());
    click(y);
    EXPECT_EQ(selected(), "Settings");
    // A click below the rows must change nothing; the next one on the same row then counts as the
    // second and enters it.
    click(239);
    EXPECT_EQ(selected(), "Settings");
    click(y);
    EXPECT_NE(shown(), rows);
    click(10);
    EXPECT_EQ(shown(), rows);
}

TEST_F(Lumo, ShowsTheTypedLineButNotAPassword)
{
    open();
    for (const auto &[setting, expected] :
         {std::pair{"razorov_username", "abc"}, {"razorov_password", "***"}}) {
        menu_input_ctx_line_t line = {
            .label = "Say", .label_setting = setting, .cb = menu_input_st_string_cb};
        menu_input_ctl(MENU_INPUT_CTL_START_LINE, &line);
        type("abc");
        redraw();
        // A box is 15 pixels wider than its longest line and 16 higher than its lines: 3 * 6 + 15
        // = 33 and 2 * 11 + 16 = 38. Centred in 320 by 240 it starts at (143, 101), and its text 8
        // pixels further in.
        EXPECT_TRUE(shows(151, 109, "Say")); // a box of 33 by 38 at (143, 101)
        EXPECT_TRUE(shows(151, 120, expected));
        // Return ends the input, so the next setting starts a line of its own.
        type("\n");
        run(2);
    }
}

TEST_F(Lumo, TextsTooLongForThePictureAreCutOrClipped)
{
    open();
    zelto_system_info *core = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_GET, &core);
    const std::string long_name(70, 'N');
    core->library_name = long_name.c_str();
    menu_entries_push(menu_entries_get_menu_stack_ptr(), "/" + std::string(300, 'T'), "", 0, 0, 0);
    redraw();
    // The pointer leads into long_name, which ends with this test. The picture is already taken,
    // so the checks below still see the name.
    core->library_name = nullptr;

    // The title has 38 of the 48 columns, centred; "SELECT FILE " and then the folder.
    EXPECT_TRUE(shows(45, 15, "S", GREEN));
    // Ten free columns put 30 pixels before the title, hence 45. Its last column is number 37, and
    // the one after it must be empty.
    EXPECT_TRUE(shows(45 + 37 * 6, 15, "T", GREEN));
    EXPECT_TRUE(shows(45 + 38 * 6, 15, " ", GREEN));
    // The bottom line runs off the right edge, where the last glyph just fits.
    EXPECT_TRUE(shows(15, 215, std::string(KESTAVANE_VERSION) + " - NNN", GREEN));
    // Column 50 starts at 315 and has the last five pixels of the row.
    EXPECT_TRUE(shows(15 + 50 * 6, 215, "N", GREEN));

    std::string tall;
    for (int line = 0; line < 40; line++)
        tall += std::string(60, 'M') + "\n";
    menu_handle()->menu_state.msg = tall;
    menu_driver_ctl(KESTA_MENU_CTL_RENDER_MESSAGEBOX);
    redraw();
    // A box of 303 by 456 at (8, -108), whose lines are cut to 48 columns: the tenth is the first
    // that shows whole, and the picture ends in the twenty-second.
    for (const int line : {10, 20})
        EXPECT_TRUE(shows(16, -100 + line * 11, std::string(45, 'M') + "...")) << line;
    // The box covers columns 8 to 310 from the top edge to the bottom one, with the backdrop
    // directly beside it.
    EXPECT_EQ(std::tuple(pixel(7, 0), pixel(8, 0), pixel(310, 239), pixel(311, 239)),
              std::tuple(0x444C, 0x242C, 0x242C, 0x222C));
}

TEST_F(Lumo, CutsAWideMessageAndClipsATallOne)
{
    lumo_canvas canvas;
    lumo_canvas_resize(canvas, 320, 240);
    lumo_render_messagebox(canvas, std::string(60, 'A'), 48, WHITE);
    picture = canvas.pixels;
    EXPECT_TRUE(shows(16, 114, std::string(45, 'A') + "...")); // 303 by 27 at (8, 106)
    EXPECT_EQ(std::tuple(pixel(7, 106), pixel(8, 106), pixel(310, 132), pixel(311, 132)),
              std::tuple(0, 0x484C, 0x484C, 0));

    std::string tall;
    for (int line = 0; line < 40; line++)
        tall += "\xFF\xC4 line\n";
    lumo_render_messagebox(canvas, tall, 48, WHITE);
    lumo_blit_cursor(canvas, 319, 239);
    lumo_blit_cursor(canvas, -3, -3);
    // picture still holds the canvas from before the tall box and the two cursors, so anything
    // written past row 239 shows as a difference.
    const size_t end = 320 * 240;
    EXPECT_TRUE(std::equal(picture.begin() + end, picture.end(), canvas.pixels.begin() + end));

    // What leaves on one side must not come in on the other.
    picture = canvas.pixels;
    blit_line(canvas, 300, 20, "WWWWWWWW", WHITE);
    blit_line(canvas, -20, 40, "WWWWWWWW", WHITE);
    // Eight letters take 48 pixels. From 300 they run 28 past the right edge, which in a flat
    // buffer is the start of the next row; from -20 the first 20 would land at the end of the row
    // above. That is why the range starts one row above each text. Columns 0 to 299 of the first
    // text's rows and 28 to 319 of the second's must be untouched.
    for (int y = 19; y < 32; y++) {
        EXPECT_TRUE(
            std::equal(&picture[y * 320], &picture[y * 320 + 300], &canvas.pixels[y * 320]));
        const int right = (y + 20) * 320 + 28;
        EXPECT_TRUE(std::equal(&picture[right], &picture[right + 292], &canvas.pixels[right]));
    }
}

} // namespace
