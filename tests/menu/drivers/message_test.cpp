// Texts of any length in the renderers that draw with the GPU.
#include "menu/menu_driver.h"
#include "renderer_fixture.h"

#include <algorithm>

namespace {

// The parameter is the name of the menu driver to run under.
class TallMessage : public RendererTest, public testing::WithParamInterface<std::string> {};

TEST_P(TallMessage, ShowsEveryLineHoweverLongAndTheTitleStaysInTheHeader)
{
    // At 16 pixels a glyph this line would take 4800 of the window's 1280, and the forty lines
    // together are meant to crowd its height as well.
    std::string message = std::string(300, 'W') + "\n";
    for (int line = 1; line < 40; line++)
        message += "line " + std::to_string(line) + "\n";
    const std::string long_name(200, 'N');
    ASSERT_NO_FATAL_FAILURE(open_with("menu_driver = " + GetParam()));
    unsigned width = 1280, height = 720;
    video_driver_set_size(&width, &height);
    menu_driver_ctl(KESTA_MENU_CTL_CONTEXT_RESET);
    zelto_system_info *core = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_GET, &core);
    core->library_name = long_name.c_str();
    menu_handle()->menu_state.msg = message;
    menu_driver_ctl(KESTA_MENU_CTL_RENDER_MESSAGEBOX);
    run();
    // Texts drawn during the run are dropped, so the checks see one frame alone.
    drawn.clear();
    menu_driver_ctl(KESTA_MENU_CTL_FRAME);
    // The name belongs to this test, so the core's pointer is cleared before it goes.
    core->library_name = nullptr;

    // The search is for all 300 letters, so a shortened line would not be found.
    const auto first = std::ranges::find(drawn, message.substr(0, 300), &drawn_text::text);
    ASSERT_NE(first, drawn.end());
    EXPECT_GE(first->params.x, 0) << "it would start left of the window";
    EXPECT_TRUE(std::ranges::count(drawn, "line 39", &drawn_text::text));
    // A glyph counts as 16 pixels wide in vivo without a font of its own.
    for (const drawn_text &text : drawn) {
        if (text.text.starts_with("Main Menu (")) {
            // 1280 / 16 allows a title of at most 80 characters, far fewer than the name has.
            EXPECT_LE(text.text.size() * 16, width) << text.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, TallMessage, testing::Values("voz", "vivo"));

} // namespace
