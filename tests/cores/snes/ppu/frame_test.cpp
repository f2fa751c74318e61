#include "cores/snes/ppu/font.h"
#include "cores/snes/ppu/render_context.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/ppu_ports.h"
#include "picture_unit.h"

namespace snes {
namespace {

class Frame : public PictureUnit {
protected:
    static constexpr uint16_t RED = 0xF800, BLUE = 0x001F;

    /// Two backgrounds and the sprites, all of tile 0, which is solid: BG1 red and BG2 blue.
    void show_solid_layers()
    {
        for (int row = 0; row < 8; row++)
            set_vram_word(row, 0x00FF);
        write(BG1SC, 0x40);
        write(BG2SC, 0x40);
        set_colour(0, 0);
        set_colour(1, 0x001F);
        set_colour(33, 0x7C00);
        write(TM, 0x01);
    }

    /// Puts the first `count` objects on a line and the others below the picture.
    void line_up(int count, int line)
    {
        for (int object = 0; object < OBJECT_COUNT; object++)
            memories.oam[4 * object + 1] = object < count ? line : 240;
        upload_oam();
    }

    static int overflow_flags() { return MvxGetPPU(STAT77) & 0xC0; }

    /// Enough for a few rows of tiles.
    static std::array<uint8_t, 64> some_bytes(std::mt19937 &dice)
    {
        std::array<uint8_t, 64> bytes;
        std::ranges::generate(bytes, std::ref(dice));
        return bytes;
    }

    static std::vector<Pixels> whole_picture()
    {
        std::vector<Pixels> picture;
        for (int y = 0; y < IPPU.RenderedHeight; y++)
            picture.push_back(screen_line(y));
        return picture;
    }
};

TEST_F(Frame, IsTheSameInOneBatchAndLineByLine)
{
    randomise_memories();
    for (int address = OBSEL; address <= COLDATA; address++) {
        if (address != MOSAIC)
            write(address, random());
    }
    write(TM, 0x1F);
    write(CGWSEL, 0x12);
    const auto draw = [this](bool line_by_line) {
        run_frame([=](int) { line_by_line ? FLUSH_REDRAW() : void(); });
        return whole_picture();
    };
    for (int mode = 0; mode < 8; mode++) {
        write(BGMODE, mode);
        EXPECT_TRUE(draw(true) == draw(false)) << mode;
    }
}

// A gradient of brightness, of the backdrop or of other colours, or the screen blanked on some
// lines, no longer ends the batch on every line, which leaves the picture as it was when it did,
// even where a write that the renderer takes for all pending lines follows: pseudo hi-res, the
// height, the objects' priority rotation, video memory from the port or by DMA.
TEST_F(Frame, IsTheSameWhenEachLineHasItsOwnBrightnessAndBackdrop)
{
    const auto draw = [this](int mode, uint8_t math, bool drawn_at_each_change) {
        power_on(true);
        random.seed(mode);
        randomise_memories();
        for (int address = OBSEL; address <= COLDATA; address++)
            write(address, random());
        write(TM, 0x1F);
        write(CGWSEL, 0x12);
        write(BGMODE, mode);
        write(CGADSUB, math);
        write(VMAIN, 0x80); // so that DMA copies its words in one piece
        std::mt19937 dice{3};
        run_frame([&](int) {
            for (int writes = dice() % 4; writes > 0; writes--) {
                const uint32_t choice = dice() % 8;
                if (choice < 4) {
                    const uint8_t index = choice == 0 ? dice() : 0;
                    const uint16_t value =
                        choice < 2 ? dice() & 0x7FFF
                                   : dice() % 16 | (dice() % 8 == 0 ? INIDISP_FORCED_BLANK : 0);
                    const bool changes =
                        value != (choice < 2 ? PPU.Cgram[index] : registers[INIDISP]);
                    if (changes && drawn_at_each_change)
                        FLUSH_REDRAW();
                    choice < 2 ? set_colour(index, value) : write(INIDISP, value);
                } else if (choice == 4)
                    write(SETINI, dice() & (SETINI_PSEUDO_HIRES | SETINI_OVERSCAN | SETINI_EXTBG));
                else if (choice == 5)
                    write(OAMADDH, dice() & 0x81);
                else if (choice == 6)
                    write(OAMDATA, dice());
                else if (dice() % 2)
                    write(VMDATAL, dice());
                else
                    copy_to_vram(some_bytes(dice));
            }
        });
        return whole_picture();
    };
    for (int mode = 0; mode < 8; mode++) {
        for (const uint8_t math : {0x00, 0x3F, 0xE4})
            EXPECT_TRUE(draw(mode, math, true) == draw(mode, math, false))
                << mode << ", " << int(math);
    }
}

// Each line is compared with the same line of a frame drawn at that line's brightness throughout,
// with the palette changing alike.
TEST_F(Frame, DrawsEachLineAtTheBrightnessAndPaletteOfItsOwn)
{
    randomise_memories();
    write(TM, 0x13);
    write(TS, 0x04);
    write(CGWSEL, 0x02);
    write(CGADSUB, 0x23);
    set_fixed_colour(0x3DEF);
    const auto draw = [this](const std::function<int(int line)> &brightness_of) {
        std::mt19937 palette_dice{7};
        for (int index = 0; index < COLOUR_COUNT; index++)
            set_colour(index, palette_dice() & 0x7FFF);
        run_frame([&](int line) {
            if (palette_dice() % 4 == 0)
                set_colour(palette_dice(), palette_dice() & 0x7FFF);
            write(INIDISP, brightness_of(line));
        });
        return whole_picture();
    };
    std::vector<std::vector<Pixels>> steady;
    for (int brightness = 0; brightness <= FULL_BRIGHTNESS; brightness++)
        steady.push_back(draw([=](int) { return brightness; }));

    constexpr int LEVELS = FULL_BRIGHTNESS + 1;
    std::vector<int> brightness(PPU.ScreenHeight);
    for (int line = 0; line < PPU.ScreenHeight; line++)
        brightness[line] = line > 0 && random() % 4 == 0 ? brightness[line - 1] : random() % LEVELS;
    for (int frame = 0; frame < 2; frame++) {
        const auto picture = draw([&](int line) {
            for (int extra = random() % 4; extra > 0; extra--) // what a transfer into it leaves
                write(INIDISP, random() % LEVELS);
            return brightness[line];
        });
        for (int y = 0; y < IPPU.RenderedHeight; y++)
            ASSERT_EQ(picture[y], steady[brightness[y]][y]) << "line " << y << ", frame " << frame;
    }
}

// Half colour math with the fixed colour as its operand halves the backdrop as it does a layer's
// pixel: the sum or difference first, then the half. Where the sub screen is the operand and
// nothing is on it, the fixed colour stands in at full weight.
TEST_F(Frame, HalvesTheBackdropAgainstTheFixedColour)
{
    constexpr uint8_t HALF_ADD = 0x60, HALF_SUBTRACT = 0xE0; // on the backdrop alone
    const struct {
        uint8_t cgwsel, cgadsub;
        int backdrop_blue, fixed_blue, shown_blue;
    } cases[] = {
        {0x00, HALF_ADD, 15, 0, 7},
        {0x00, HALF_ADD, 15, 1, 8},
        {0x00, HALF_ADD, 0, 9, 4},
        {0x00, HALF_SUBTRACT, 15, 4, 5},
        {CGWSEL_SUB_SCREEN, HALF_ADD, 15, 1, 16},
    };
    for (const auto &[cgwsel, cgadsub, backdrop_blue, fixed_blue, shown_blue] : cases) {
        write(TM, 0);
        write(TS, 0);
        write(CGWSEL, cgwsel);
        write(CGADSUB, cgadsub);
        set_colour(0, backdrop_blue << 10);
        set_fixed_colour(fixed_blue << 10);
        run_frame();
        EXPECT_EQ(screen_line(100), Pixels(256, shown_blue))
            << int(cgwsel) << ", " << int(cgadsub) << ": " << backdrop_blue << " and "
            << fixed_blue;
        EXPECT_TRUE(matches_reference());
    }
}

TEST_F(Frame, ShowsAVideoMemoryWriteAtTheNextDraw)
{
    show_solid_layers();
    run_frame([this](int line) {
        if (line == 100) {
            FLUSH_REDRAW();
            for (int row = 0; row < 8; row++)
                set_vram_word(row, 0x000F);
        }
        write(INIDISP, line == 200 ? 0x8F : 0x0F);
    });
    EXPECT_EQ(screen_line(99), Pixels(256, RED));
    EXPECT_EQ(std::pair(screen_line(100)[3], screen_line(100)[4]), std::pair(uint16_t{0}, RED));
    EXPECT_EQ(screen_line(200), Pixels(256, 0));
}

// A state is loaded into video memory as it stands, after a reset of the picture unit.
TEST_F(Frame, DrawsThePlaneThatAResetAndAStateBringBack)
{
    for (const int repeat : {0x00, 0x80, 0xC0}) {
        randomise_memories();
        write(BGMODE, 7);
        write(M7SEL, repeat);
        write(TM, 0x01);
        run_frame();
        ASSERT_TRUE(matches_reference());

        power_on(true);
        std::ranges::generate(memories.vram, std::ref(random));
        std::ranges::copy(memories.vram, Memory.VideoRam);
        for (int index = 0; index < COLOUR_COUNT; index++)
            set_colour(index, random() & 0x7FFF);
        write(BGMODE, 7);
        write(M7SEL, repeat);
        write(TM, 0x01);
        run_frame();
        EXPECT_TRUE(matches_reference()) << "repeat " << repeat;
    }
}

TEST_F(Frame, ReportsSpriteOverflowsFromTheirLineOn)
{
    const struct {
        int objects, sizes, flags;
    } cases[] = {{32, 0, 0}, {33, 0, 0x40}, {17, 3, 0}, {18, 3, 0x80}, {33, 3, 0xC0}};
    for (const bool drawn : {true, false}) {
        IPPU.RenderThisFrame = drawn;
        for (const bool rotating : {false, true}) {
            for (const auto &[objects, sizes, flags] : cases) {
                PPU.ObjRangeTimeOver = 0;
                write(OBSEL, sizes << 5);
                line_up(objects, 50);
                if (rotating) { // each line's list begins one object later
                    write(OAMADDL, 1);
                    write(OAMADDH, 0x80);
                    write(OAMDATA, 0);
                }
                run_frame([](int line) { EXPECT_TRUE(line != 50 || overflow_flags() == 0); });
                EXPECT_EQ(overflow_flags(), flags) << objects << (rotating ? " rotating" : "");
            }
        }
    }
}

TEST_F(Frame, RotatesSpritePriorityByLineAtAnOddAddress)
{
    show_solid_layers();
    write(TM, 0x10);
    set_colour(129, 0x001F);
    set_colour(145, 0x7C00);
    memories.oam[4 * 3 + 3] = 1 << 1; // the fourth sprite is blue
    line_up(8, 0);
    write(OAMADDL, 3);
    write(OAMADDH, 0x80);
    write(OAMDATA, 0);
    run_frame();
    for (int line = 0; line < 8; line++)
        EXPECT_EQ(screen_line(line)[0], line == 2 ? BLUE : RED) << line;
}

// The picture unit fetches a line's sprites in the H-blank before it, from dot 274 on: the screen
// off at any moment of that leaves the line without sprites, though the line itself shows.
TEST_F(Frame, LeavesOutTheSpritesOfALineWhoseFetchFindsTheScreenOff)
{
    show_solid_layers();
    write(TM, 0x11);
    set_colour(129, 0x7C00);
    memories.oam[3] = 0x30;           // in front of BG1
    line_up(1, 100);                  // lines 100 to 107, at the left edge
    constexpr int CYCLES_PER_DOT = 4; // up to dot 322
    const struct {
        int off, on; // the dots of the line before at which the screen goes off and on again
        bool shown;
    } cases[] = {{100, 200, true},
                 {200, 273, true},
                 {200, 275, false},
                 {274, 300, false},
                 {300, 320, false}};
    for (const auto [off, on, shown] : cases) {
        run_frame([&](int line) {
            if (line != 100)
                return;
            CPU.VCounter = line;
            for (const auto &[dot, inidisp] : {std::pair(off, 0x8F), std::pair(on, 0x0F)}) {
                CPU.Cycles = dot * CYCLES_PER_DOT;
                write(INIDISP, inidisp);
            }
        });
        CPU.Cycles = CPU.VCounter = 0;
        EXPECT_EQ(screen_line(100)[0], shown ? BLUE : RED) << off << " to " << on;
        EXPECT_EQ(screen_line(101)[0], BLUE) << off << " to " << on;
    }
    run_frame();
    EXPECT_EQ(screen_line(100)[0], BLUE) << "in the next frame";
}

// Objects written between lines, of every size: each line shows the table as it stood then. Lines
// that wait to be drawn together are drawn first by a write that changes what one of them shows,
// whether the object comes into them, leaves them or changes its look, also after many objects
// changed while no line waited, or so many that all are placed anew before the lines that follow
// are listed. With a new first sprite on every line, each is drawn by itself
// and lists the objects from that one on. A few lines list more objects than they show.
TEST_F(Frame, ShowsEachLineWithTheObjectsOfItsOwnTime)
{
    for (const bool rotating : {false, true}) {
        for (int seed = 0; seed < 8; seed++) {
            power_on(true);
            random.seed(seed);
            randomise_memories();
            for (int object = 0; object < 40; object++)
                memories.oam[4 * object + 1] = 100 + object % 8;
            upload_oam();
            write(OBSEL, seed << 5);
            write(TM, 0x11);
            run_frame(); // lists every object

            std::mt19937 dice(seed);
            std::vector<PictureMemories> memories_by_line;
            run_frame([&](int line) {
                const bool many = line % 50 == 0;
                if (rotating || many)
                    FLUSH_REDRAW();
                for (int writes = many ? (line % 100 == 0 ? 48 : 12) : dice() % 4; writes > 0;
                     writes--) {
                    const uint16_t word = dice() % 8 == 0 ? 0x100 + dice() % 16 : dice() % 256;
                    write(OAMADDH, word >> 8);
                    write(OAMADDL, word);
                    for (int i = 0, bytes = 1 + dice() % 5; i < bytes; i++)
                        write(OAMDATA, dice() % 3 == 0 ? 240 : dice());
                }
                if (rotating) {
                    const unsigned first = dice() % 128;
                    write(OAMADDL, 2 * first);
                    write(OAMADDH, 0x80);
                }
                std::ranges::copy(PPU.Oam, memories.oam.begin()); // the bytes that the port took
                memories_by_line.push_back(memories);
            });
            for (int y = 0; y < PPU.ScreenHeight; y++) {
                ASSERT_TRUE(screen_line(y) == reference_line(memories_by_line[y], lines[y], y))
                    << "line " << y << ", sizes " << seed << (rotating ? ", rotating" : "");
            }
        }
    }
}

// A game that shows more sprites than the console has uses objects again down the screen: on every
// line, whose backdrop is its own, the next of them moves to just below the line and becomes the
// first sprite, or now and then another object does. Each line shows the table and the order of
// its own time, whether the new order keeps that of the lines waiting to be drawn or not, also
// where more objects meet a line than it shows.
TEST_F(Frame, ShowsObjectsUsedAgainDownTheScreenAtTheirTime)
{
    constexpr int REUSED = 24;
    for (int seed = 0; seed < 8; seed++) {
        power_on(true);
        random.seed(seed);
        randomise_memories();
        for (int object = 0; object < REUSED; object++)
            memories.oam[4 * object + 1] = 240;
        upload_oam();
        write(OBSEL, seed << 5);
        write(TM, 0x11);
        run_frame(); // lists every object

        std::mt19937 dice(seed);
        std::vector<PictureMemories> memories_by_line;
        run_frame([&](int line) {
            set_colour(0, dice() & 0x7FFF);
            const int object = line % REUSED;
            write(OAMADDH, 0x80);
            write(OAMADDL, 2 * object);
            write(OAMDATA, dice());
            write(OAMDATA, line + 1 + dice() % 4);
            const unsigned first = dice() % 4 == 0 ? dice() % OBJECT_COUNT : object;
            write(OAMADDL, 2 * first);
            std::ranges::copy(PPU.Oam, memories.oam.begin());
            memories_by_line.push_back(memories);
        });
        for (int y = 0; y < PPU.ScreenHeight; y++) {
            ASSERT_TRUE(screen_line(y) == reference_line(memories_by_line[y], lines[y], y))
                << "line " << y << ", sizes " << seed;
        }
    }
}

TEST_F(Frame, AveragesTheScreensForPseudoHiRes)
{
    show_solid_layers();
    write(TM, 0x03);
    write(TS, 0x02);
    write(SETINI, SETINI_PSEUDO_HIRES);
    run_frame();
    EXPECT_EQ(screen_line(0), Pixels(256, 0x780F));
}

TEST_F(Frame, GrowsWhenHiResAndInterlaceBeginAndStaysInterlacedAfterwards)
{
    randomise_memories();
    write(TM, 0x13);
    run_frame([this](int line) {
        write(BGMODE, line >= 100 && line < 200 ? 5 : 1);
        write(SETINI, line >= 150 ? SETINI_INTERLACE : 0);
    });
    EXPECT_EQ(std::pair(IPPU.RenderedWidth, IPPU.RenderedHeight), std::pair(512, 448));
    EXPECT_TRUE(matches_reference());

    write(SETINI, SETINI_OVERSCAN);
    run_frame();
    EXPECT_EQ(std::pair(IPPU.RenderedWidth, IPPU.RenderedHeight), std::pair(512, 478));
    EXPECT_TRUE(matches_reference());
}

TEST_F(Frame, DrawsAHiResMosaicInBlocksOfDoubleWidth)
{
    randomise_memories();
    for (int address = 0; address < 0x400; address++)
        set_vram_word(address, random() & ~0x4000);
    write(TM, 0x03);
    write(MOSAIC, 0x23);
    scroll(LAYER_BG1, 77, 5);
    for (const int mode : {0x05, 0x35}) {
        write(BGMODE, mode);
        run_frame();
        EXPECT_TRUE(matches_reference());
    }
}

TEST_F(Frame, ReplacesTheScrollOfBg3ForTheTitlesThatNeedIt)
{
    randomise_memories();
    write(TM, 0x04);
    Settings.FxTitleFix = true;
    scroll(LAYER_BG3, 0xE000, 0);
    registers.hofs[LAYER_BG3] = 0;
    registers.vofs[LAYER_BG3] = 224;
    run_frame();
    EXPECT_TRUE(matches_reference());
}

TEST_F(Frame, CountsFramesAndLetsTheInfoTextExpire)
{
    MvxSetInfoString("Loaded");
    for (int frame = 1; frame <= 120; frame++) {
        ASSERT_STREQ(GFX.InfoString, "Loaded");
        IPPU.RenderThisFrame = frame % 3 != 0;
        MvxStartScreenRefresh();
    }
    EXPECT_EQ(GFX.InfoString, nullptr);
    EXPECT_EQ(IPPU.DisplayedFrames, 40u);
}

TEST_F(Frame, DrawsCharactersWithAnOutlineAndControlCodesNotAtAll)
{
    static constexpr uint16_t BACKGROUND = 1;
    Settings.DisplayColour = 2;
    const auto draw = [](char character) {
        Pixels canvas(GFX.PixelsPerLine * FONT_HEIGHT, BACKGROUND);
        DisplayChar(canvas.data(), character);
        std::string text;
        for (int y = 0; y < FONT_HEIGHT; y++) {
            for (int x = 0; x < FONT_WIDTH; x++)
                text += ". #"[canvas[y * GFX.PixelsPerLine + x]];
        }
        return text;
    };
    EXPECT_EQ(draw('T'), " .....  "
                         ".#####. "
                         " ..#..  "
                         "  .#.   "
                         "  .#.   "
                         "  .#.   "
                         "  .#.   "
                         "  .#.   "
                         "   .    ");
    EXPECT_EQ(draw('\n'), draw(' '));
    EXPECT_EQ(draw('\xFF'), draw('\x7F'));
}

} // namespace
} // namespace snes
