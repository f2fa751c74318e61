/*
 * Checks the smoothed mode 7 plane at chosen pixels and against the reference picture. `SetUp`
 * draws one character whose colours encode position, so a pixel read back through `red_and_blue`
 * tells where the plane was sampled, to a quarter of a plane pixel.
 */
#include "picture_unit.h"

namespace snes {
namespace {

/// A plane whose pixels, within each character, have red = 4 x column and blue = 4 x row.
class Smoothing : public PictureUnit {
protected:
    void SetUp() override
    {
        PictureUnit::SetUp();
        Settings.Mode7Smoothing = true;
        write(BGMODE, 7);
        write(TM, 0x01);
        for (int pixel = 0; pixel < 64; pixel++) {
            // Colour indices start at 1, so that no pixel of the character is transparent.
            set_vram_word(pixel, (1 + pixel) << 8);
            set_colour(1 + pixel, 4 * (pixel % 8) | 4 * (pixel / 8) << 10);
        }
    }

    static std::pair<int, int> red_and_blue(int x, int y)
    {
        return {screen_line(y)[x] >> 11, screen_line(y)[x] & 31};
    }
};

TEST_F(Smoothing, BlendsNeighboursOrAveragesFourPoints)
{
    // A position times 4 gives the colour, and line y samples from row y + 1: at scale 64, (5, 10)
    // lies at (1.25, 2.75) and gives 5 and 11. The reduced case averages columns 1 and 2 to 4 *
    // 1.5 = 6.
    const struct {
        const char *what;
        int scale, select, x, y, red, blue;
    } cases[] = {
        {"quarter steps, at (1.25, 2.75)", 64, 0x00, 5, 10, 5, 11},
        {"the same on a bounded plane", 64, 0x80, 5, 10, 5, 11},
        {"flipped, the blend lies one pixel back", 64, 0x03, 250, 213, 1, 7},
        {"flipped and bounded, the neighbours lie behind", 64, 0x81, 250, 10, 3, 5},
        {"reduced: the mean of pixels 1 and 2, and of 3 and 4", 512, 0x00, 1, 1, 6, 14},
        {"reduced but bounded stays bilinear", 512, 0x80, 1, 1, 8, 16},
    };
    for (const auto &[what, scale, select, x, y, red, blue] : cases) {
        set_matrix({scale, 0, 0, scale, 0, 0});
        write(M7SEL, select);
        run_frame();
        EXPECT_EQ(red_and_blue(x, y), std::pair(red, blue)) << what;
    }
}

TEST_F(Smoothing, LeavesAnUntransformedPlaneAloneButFillsWithTheFirstEntry)
{
    set_matrix({256, 0, 0, 256, 0, 0});
    run_frame();
    EXPECT_TRUE(matches_reference());

    set_vram_word(0, 0x0105); // the first entry is now character 5, which is blank
    set_colour(0, 0);
    write(M7SEL, 0xC0);
    scroll(LAYER_BG1, -512, 0);
    run_frame();
    EXPECT_EQ(screen_line(1), Pixels(256, 0));
    run_frame([this](int line) { set_matrix({line == 0 ? 257 : 256, 0, 0, 256, 0, 0}); });
    EXPECT_EQ(red_and_blue(3, 1), std::pair(12, 8));
}

TEST_F(Smoothing, LeavesTheOutsideOfABoundedPlaneAlone)
{
    for (int address = 64; address < 0x4000; address++) // the plane is blank character 5
        set_vram_word(address, 5);
    for (int pixel = 0; pixel < 64; pixel++)
        set_vram_word(pixel, (1 + pixel) << 8 | 5);
    // The inside is transparent throughout, so only the fill outside, taken from character 0 under
    // 0xC0, could reveal any smoothing.
    set_matrix({300, -90, 120, 280, 40, 60});
    scroll(LAYER_BG1, -300, -200);
    set_colour(0, 0x1CE7); // the backdrop, where the plane leaves its outside clear
    for (const int outside : {0x80, 0xC0}) {
        for (const int flips : {0, 1, 2, 3}) {
            write(M7SEL, outside | flips);
            run_frame();
            EXPECT_TRUE(matches_reference()) << "outside " << outside << ", flips " << flips;
        }
    }
}

} // namespace
} // namespace snes
