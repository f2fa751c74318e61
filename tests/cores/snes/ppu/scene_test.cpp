// Random scenes against the reference picture. A frame is a stack of scenes a few lines high.

#include "cores/snes/ppu/render_context.h"
#include "picture_unit.h"

namespace snes {
namespace {

class Scene : public PictureUnit {
protected:
    static constexpr int SCENE_LINES = 11;

    void randomise(std::initializer_list<int> addresses)
    {
        for (const int address : addresses)
            write(address, random());
    }

    void randomise_layers(int mode)
    {
        write(BGMODE, (random() & 0xF8) | mode);
        randomise({OBSEL, BG1SC, BG2SC, BG3SC, BG4SC, BG12NBA, BG34NBA, TS, M7SEL});
        write(TM, random() | random());
        write(CGWSEL, random() & 1);
        for (int layer = 0; layer < BACKGROUND_COUNT; layer++)
            scroll(layer, random(), random());
        // With a column offset, the renderer is exact while the fine scrolls agree.
        if (mode == 2 || mode == 4) {
            write(BGMODE, registers[BGMODE] & 0x3F);
            scroll(LAYER_BG3, random() % 32 * 8, random());
        }
        if (mode == 7)
            randomise_plane();
    }

    void randomise_plane()
    {
        const auto around_zero = [this](int range) { return int(random() % (2 * range)) - range; };
        const int scale = 128 << random() % 6;
        set_matrix({around_zero(scale), around_zero(scale), around_zero(scale), around_zero(scale),
                    around_zero(1200), around_zero(1200)});
        write(SETINI, random() & SETINI_EXTBG);
    }

    void randomise_windows()
    {
        randomise({W12SEL, W34SEL, WOBJSEL, WBGLOG, WOBJLOG, TMW, TSW});
        // Edges that meet each other and the ends of the line.
        constexpr uint8_t EDGES[] = {0, 1, 99, 100, 101, 254, 255};
        for (const int edge : {WH0, WH1, WH2, WH3})
            write(edge, random() % 2 ? random() : EDGES[random() % std::size(EDGES)]);
        write(CGWSEL, random() % 2 ? random() : random() & random());
    }

    void randomise_colour_math()
    {
        write(CGWSEL, (registers[CGWSEL] & ~2) | (random() & 2));
        write(CGADSUB, random());
        set_fixed_colour(random() & 0x7FFF);
    }

    /// Every `period` lines is a new scene; between them only a layer's scroll changes now and
    /// then, across, down or both.
    void check_frames(int count, int period, const std::function<void()> &new_scene)
    {
        for (int frame = 0; frame < count; frame++) {
            randomise_memories();
            run_frame([&](int line) {
                if (line % period == 0) {
                    new_scene();
                } else if (random() % 8 == 0 && !(registers[MOSAIC] & 1)) {
                    const unsigned moves = 1 + random() % 3;
                    scroll(LAYER_BG1, registers.hofs[0] + (moves & 1 ? 8 : 0),
                           moves & 2 ? random() : registers.vofs[0]);
                }
            });
            ASSERT_TRUE(matches_reference()) << "frame " << frame;
        }
    }

    int pick(std::vector<int> values) { return values[random() % values.size()]; }
};

TEST_F(Scene, BackgroundsAndSpritesStackByPriority)
{
    check_frames(4, SCENE_LINES, [this] { randomise_layers(pick({0, 1, 3})); });
}

TEST_F(Scene, Mode7TransformsThePlane)
{
    check_frames(3, 3, [this] { randomise_layers(7); });
}

// Steps of whole and half pixels land on the first and the last pixel of the plane exactly.
TEST_F(Scene, Mode7StopsAtTheEdgesOfABoundedPlane)
{
    check_frames(3, 1, [this] {
        randomise_layers(7);
        const auto step = [this] { return pick({-512, -256, -128, 0, 128, 256, 512}); };
        const auto centre = [this] { return int(random() % 2400) - 1200; };
        set_matrix({step(), step(), step(), step(), centre(), centre()});
        write(M7SEL, 0x80 | (random() & 0x43));
    });
}

TEST_F(Scene, ColumnsTakeTheirOwnOffsets)
{
    check_frames(3, SCENE_LINES, [this] { randomise_layers(2); });
    check_frames(2, 3, [this] {
        randomise_layers(2);
        randomise_windows();
        randomise_colour_math();
    });

    // Mode 4 takes the fine scroll from the table too, so give every entry the layers' own.
    for (int address = 0; address < 0x1000; address++)
        set_vram_word(address, random() | 7);
    run_frame([this](int line) {
        if (line % SCENE_LINES != 0)
            return;
        randomise_layers(4);
        write(BG3SC, random() & 3);
        scroll(LAYER_BG1, random() | 7, random());
        scroll(LAYER_BG2, random() | 7, random());
    });
    EXPECT_TRUE(matches_reference());
}

TEST_F(Scene, WindowsCutEveryLayer)
{
    check_frames(4, 1, [this] {
        randomise_layers(pick({0, 1, 7}));
        randomise_windows();
    });
}

// Where the lowest background is opaque all over, nothing below it needs drawing; wherever a
// window, a transparent pixel or a scroll onto other tiles lets the backdrop through, it shows.
TEST_F(Scene, BackdropShowsWhereverTheLowestBackgroundLetsItThrough)
{
    for (int frame = 0; frame < 8; frame++) {
        randomise_memories();
        // Most tiles have every pixel opaque, where their first plane has every bit set; a few are
        // opaque on one side, or anywhere.
        for (int address = 0, opaque = 0; address < 0x8000; address++) {
            if (address % 16 == 0)
                opaque = random() % 32 ? 0x00FF : pick({0x00F0, 0x000F, 0});
            set_vram_word(address, random() | opaque);
        }
        run_frame([&](int line) {
            if (line % 3 != 0)
                return;
            randomise_layers(pick({0, 1, 3}));
            if (frame % 2)
                randomise_windows();
            if (frame >= 4) {
                randomise_colour_math();
                // Layers on both screens are drawn on the sub screen alone.
                if (random() % 2)
                    write(TS, registers[TM]);
            }
        });
        ASSERT_TRUE(matches_reference()) << "frame " << frame;
    }
}

TEST_F(Scene, ColourMathBlendsWithTheSubScreenOrTheFixedColour)
{
    check_frames(6, 2, [this] {
        randomise_layers(pick({0, 1, 3, 7}));
        randomise_windows();
        randomise_colour_math();
    });
}

// Layers that both screens have in the same windows are drawn once, on the sub screen, which then
// stands in for the main screen wherever they are in front.
TEST_F(Scene, ColourMathTakesSharedLayersFromTheSubScreen)
{
    check_frames(6, 2, [this] {
        randomise_layers(pick({0, 1, 3, 5}));
        randomise_windows();
        randomise_colour_math();
        write(TS, registers[TM] & random());
        write(TSW, registers[TMW]);
        const uint8_t windows = registers[CGWSEL];
        write(CGWSEL, (windows & 0xC1) | (windows >> 2 & 0x30) | 2);
        if (random() % 4 == 0)
            set_colour(0, 0);
        if (random() % 4 == 0)
            set_fixed_colour(0);
    });
}

// A background alone on the sub screen, added to, puts the fixed colour where it is transparent as
// it is drawn, and must then write nothing beyond its bands: no colour has green's lowest bit set,
// so a pixel left so was not written.
TEST_F(Scene, ALoneBackgroundAddedToFillsOnlyItsOwnBands)
{
    constexpr uint16_t UNWRITTEN = 0x0020;
    constexpr int BEFORE_LINE = 8;
    for (int frame = 0; frame < 12; frame++) {
        randomise_memories();
        std::fill(SubScreen - BEFORE_LINE, SubScreen + HIRES_WIDTH * PPU.ScreenHeight, UNWRITTEN);
        // Scenes of many lines, whose strips have all the rows of their tiles.
        run_frame([&](int line) {
            if (line % 20 != 0)
                return;
            randomise_layers(pick({0, 1, 3}));
            randomise_windows();
            write(TS, 1 << (random() % 2));
            write(CGWSEL, (registers[CGWSEL] & 0xF1) | 2);
            write(CGADSUB, random() & 0x3F);
            set_fixed_colour(1 + random() % 0x7FFF);
        });
        ASSERT_TRUE(matches_reference()) << "frame " << frame;
        for (int at = -BEFORE_LINE; at < HIRES_WIDTH * PPU.ScreenHeight; at++) {
            if (SubDepth[at] == DEPTH_EMPTY) {
                ASSERT_EQ(SubScreen[at], UNWRITTEN) << "frame " << frame << ", pixel " << at;
            }
        }
    }
}

TEST_F(Scene, PseudoHiResHalfAddsTheTwoScreens)
{
    check_frames(4, SCENE_LINES, [this] {
        randomise_layers(pick({0, 1, 3}));
        randomise_windows();
        write(CGADSUB, random() % 2 ? 0 : random());
        write(SETINI, SETINI_PSEUDO_HIRES);
    });
}

TEST_F(Scene, MosaicsRepeatTheirCorners)
{
    check_frames(4, 2 * SCENE_LINES, [this] {
        randomise_layers(pick({0, 1, 3, 7}));
        randomise_colour_math();
        randomise({MOSAIC});
    });
}

TEST_F(Scene, HiResLinesShareAFrameWithOrdinaryOnes)
{
    const auto new_scene = [this] {
        randomise_layers(pick({1, 5, 6, 7}));
        randomise_windows();
        randomise_colour_math();
    };
    check_frames(3, SCENE_LINES, new_scene);
    EXPECT_EQ(std::pair(IPPU.RenderedWidth, IPPU.RenderedHeight), std::pair(512, 224));

    check_frames(3, SCENE_LINES, [&] {
        new_scene();
        write(SETINI, random() & SETINI_INTERLACE);
    });
    EXPECT_EQ(std::pair(IPPU.RenderedWidth, IPPU.RenderedHeight), std::pair(512, 448));
}

// Gradients written by HDMA change them on every line, and the batches of lines keep them.
TEST_F(Scene, BrightnessAndColourZeroChangeOnAnyLine)
{
    for (int frame = 0; frame < 8; frame++) {
        randomise_memories();
        run_frame([&](int line) {
            if (line % SCENE_LINES == 0) {
                const int mode = pick({0, 1, 3, 5, 7});
                randomise_layers(mode);
                randomise_windows();
                if (frame % 2)
                    randomise_colour_math();
                else
                    write(CGADSUB, 0);
            }
            for (int writes = random() % 3; writes > 0; writes--) {
                if (random() % 2)
                    set_colour(0, random() & 0x7FFF);
                else
                    write(INIDISP, (random() % 16 == 0 ? INIDISP_FORCED_BLANK : 0) | random() % 16);
            }
        });
        ASSERT_TRUE(matches_reference()) << "frame " << frame;
    }
}

TEST_F(Scene, NarrowOutputKeepsEveryOtherPixelOfHiResLines)
{
    power_on(false);
    randomise_memories();
    for (int address = 0; address < 0x1000; address++) // a flipped tile keeps its odd pixels
        set_vram_word(address, random() & ~0x4000);
    run_frame([this](int line) {
        if (line % SCENE_LINES != 0)
            return;
        randomise_layers(pick({1, 5, 6}));
        randomise_windows();
        write(BG1SC, random() & 3);
        write(BG2SC, random() & 3);
        write(SETINI, random() & SETINI_INTERLACE);
        registers[SETINI] = 0; // there is no room for a second field
    });
    ASSERT_EQ(std::pair(IPPU.RenderedWidth, IPPU.RenderedHeight), std::pair(256, 224));
    EXPECT_TRUE(matches_reference());
}

TEST_F(Scene, CrowdedLinesDropSpritesAndTiles)
{
    randomise_memories();
    for (int object = 0; object < OBJECT_COUNT; object++) {
        memories.oam[4 * object + 1] = 230 + random() % 70;
        if (object % 8 == 0)
            memories.oam[4 * object] = 0; // half of these are at -256
    }
    upload_oam();
    write(TM, 0x10);
    for (int sizes = 0; sizes < 8; sizes++) {
        write(OBSEL, sizes << 5 | random() % 32);
        write(OAMADDL, random() & 0xFE);
        write(OAMADDH, sizes % 2 * 0x80);
        run_frame();
        EXPECT_TRUE(matches_reference());
    }
}

// Objects crowd a band of lines, which may wrap to the top, so that lines pass the limits of 32
// objects and 34 tiles, or come back within them, where objects begin and end; in some frames
// priority rotates by line. Each line's overflows are read as it begins, in frames drawn in one
// batch or line by line, or not drawn.
TEST_F(Scene, LinesCrowdAndClearWhereTheirObjectsBeginAndEnd)
{
    for (int frame = 0; frame < 24; frame++) {
        randomise_memories();
        // Half the frames have only objects of one tile, about 32 of them on each line.
        const bool small = frame % 2;
        const int top = random() % 256, band = small ? 24 + random() % 16 : 16 + random() % 80;
        for (int object = 0; object < OBJECT_COUNT; object++)
            memories.oam[4 * object + 1] = top + random() % band;
        if (small)
            std::fill(memories.oam.begin() + 512, memories.oam.end(), 0);
        upload_oam();
        randomise_layers(pick({0, 1}));
        write(TM, registers[TM] | 0x10);
        write(OBSEL, (small ? random() % 3 : pick({0, 1, 3, 6, 7})) << 5 | (random() & 0x1F));
        write(OAMADDL, random());
        write(OAMADDH, random() & 0x80);
        // A byte at an odd address, which waits for its second, makes the lists rotate by line.
        registers.sprites_rotate_by_line = registers[OAMADDH] && registers[OAMADDL] % 2;
        if (registers.sprites_rotate_by_line)
            write(OAMDATA, random());

        const int way = frame / 2 % 3;
        IPPU.RenderThisFrame = way != 2;
        PPU.ObjRangeTimeOver = 0;
        uint8_t overflows = 0;
        run_frame([&](int line) {
            if (way == 0)
                return;
            if (line > 0)
                overflows |= reference_obj_overflow(memories, registers, line - 1);
            ASSERT_EQ(MvxGetPPU(STAT77) & 0xC0, overflows) << "line " << line;
        });
        if (way == 0) {
            ASSERT_TRUE(matches_reference()) << "frame " << frame;
        }
    }
}

TEST_F(Scene, RandomWritesStayInsideTheBuffers)
{
    for (const bool hires_output : {true, false}) {
        power_on(hires_output);
        randomise_memories();
        for (int frame = 0; frame < 30; frame++) {
            Settings.Mode7Smoothing = frame % 2;
            run_frame([this](int) {
                for (int writes = random() % 8; writes > 0; writes--)
                    write(OBSEL + random() % (SETINI - INIDISP), random());
            });
            ASSERT_LE(IPPU.RenderedWidth * sizeof(uint16_t), MvxScreenBuffer().pitch);
            ASSERT_LE(IPPU.RenderedHeight, OVERSCAN_HEIGHT << hires_output);
        }
    }
}

} // namespace
} // namespace snes
