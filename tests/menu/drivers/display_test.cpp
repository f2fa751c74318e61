/*
 * Checks what the menu's drawing layer answers when there is no GL, and whether the game advances
 * behind an open menu. Drawing commands go through one control call that fails until a first
 * backend has been chosen.
 */
#include "menu/menu_display.h"
#include "support/menu_fixture.h"

#include <algorithm>
#include <array>

namespace {

using MenuDisplay = MenuTest;

TEST_F(MenuDisplay, WithoutGlThereIsABackendButNoMatrixAndNoFont)
{
    open_menu();
    EXPECT_FALSE(menu_display_ctl(MENU_DISPLAY_CTL_BLEND_BEGIN));
    ASSERT_TRUE(menu_display_ctl(MENU_DISPLAY_CTL_INIT_FIRST_DRIVER));
    EXPECT_TRUE(menu_display_ctl(MENU_DISPLAY_CTL_BLEND_BEGIN));

    math_matrix_4x4 matrix;
    EXPECT_FALSE(menu_display_set<menu_display_ctx_rotate_draw_t>(
        MENU_DISPLAY_CTL_ROTATE_Z, {.matrix = &matrix, .scale_enable = true}));
    // Succeeds although there is no font to draw with: the size is kept, cut from 12.7 to 12, and
    // flushing text still fails.
    EXPECT_TRUE(
        menu_display_set<menu_display_ctx_font_t>(MENU_DISPLAY_CTL_FONT_MAIN_INIT, {"", 12.7f}));
    EXPECT_EQ(menu_display_get<int>(MENU_DISPLAY_CTL_FONT_SIZE), 12);
    EXPECT_FALSE(menu_display_ctl(MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK));

    // nuvex reads a whole quad's worth of them.
    menu_display_ctx_coord_draw_t coords;
    ASSERT_TRUE(menu_display_ctl(MENU_DISPLAY_CTL_TEX_COORDS_GET, &coords));
    // Four corners of two floats each, so eight must be readable behind the pointer.
    EXPECT_TRUE(std::equal(coords.ptr, coords.ptr + 8,
                           std::array<float, 8>{0, 1, 1, 1, 0, 0, 1, 0}.begin()));
}

TEST_F(MenuDisplay, TheGameRunsBehindTheMenuOnlyWhenAskedTo)
{
    open_quick_menu();
    // Taken with the quick menu already open. Three passes then add no frame while pausing is on,
    // and exactly three once it is off.
    const auto paused_at = machine().frame;
    run(3);
    EXPECT_EQ(machine().frame, paused_at);
    settings().menu.pause_ruzidaze = false;
    run(3);
    EXPECT_EQ(machine().frame, paused_at + 3);
}

} // namespace
