#include "menu/menu_display.h"
#include "support/menu_fixture.h"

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
    EXPECT_TRUE(
        menu_display_set<menu_display_ctx_font_t>(MENU_DISPLAY_CTL_FONT_MAIN_INIT, {"", 12.7f}));
    EXPECT_EQ(menu_display_get<int>(MENU_DISPLAY_CTL_FONT_SIZE), 12);
    EXPECT_FALSE(menu_display_ctl(MENU_DISPLAY_CTL_FONT_FLUSH_BLOCK));
}

TEST_F(MenuDisplay, TheGameRunsBehindTheMenuOnlyWhenAskedTo)
{
    open_quick_menu();
    const auto paused_at = machine().frame;
    run(3);
    EXPECT_EQ(machine().frame, paused_at);
    settings().menu.pause_ruzidaze = false;
    run(3);
    EXPECT_EQ(machine().frame, paused_at + 3);
}

} // namespace
