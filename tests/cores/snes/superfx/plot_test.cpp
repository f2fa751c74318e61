/*
 * Draws with the chip's PLOT and checks the result in its RAM, by reading pixels back through the
 * chip, and on the console's screen. For the last, `show` copies the chip's tiles to video memory
 * and builds a tile map in the order `tile_at` gives, with a palette that lets `shown_colour`
 * recover the colour number. Colour, plot options and screen settings stay in the chip from one
 * program to the next, so later steps of a test can depend on earlier ones.
 */
#include "superfx_console.h"

namespace test {
namespace {

constexpr uint8_t OPAQUE = 1, DITHER = 2, HIGH_NIBBLE = 4, FREEZE_HIGH = 8, SPRITES = 16;

// A screen of 256 lines is four quadrants of sprite tiles; the others go down each column.
unsigned tile_at(unsigned column, unsigned row, unsigned lines)
{
    // Each quadrant is 16 by 16 tiles: column 17, row 18 is 512 + 256 + 2 * 16 + 1 = 801.
    if (lines == 256)
        return row / 16 * 512 + column / 16 * 256 + row % 16 * 16 + column % 16;
    // With 128 lines a column has 16 tiles, so column 1 starts at tile 16.
    return column * lines / 8 + row;
}

class SuperFxPlot : public SuperFx {
protected:
    // Plots one pixel under these options.
    static void plot(unsigned x, unsigned y, uint8_t colour, uint8_t options = OPAQUE)
    {
        set_reg(1, x);
        set_reg(2, y);
        // IBT without a register loads R0, so plotting overwrites it, and PLOT moves R1 on by one.
        execute({IBT, colour, COLOR, IBT, options, ALT1, COLOR, PLOT});
    }

    static uint16_t read_pixel(unsigned x, unsigned y)
    {
        set_reg(1, x);
        set_reg(2, y);
        execute({IBT, 0xFF, TO + 5, ALT1, PLOT});
        return reg(0);
    }

    // Shows the screen at the start of the chip's RAM as the first layer, colour n being n.
    void show(uint8_t background_mode, unsigned lines)
    {
        // Blanks the screen, since video memory can't be written while a picture is being drawn.
        write(0x2100, 0x80);
        // The video address moves on after the high byte, so each pair of writes to $2118 and
        // $2119 fills one word.
        write(0x2115, 0x80);
        fill(0x2116, {0, 0});
        for (uint32_t offset = 0; offset < 0xE000; ++offset)
            write(0x2118 + offset % 2, read(RAM + offset));
        // The $E000 bytes of tiles have brought the video address to word $7000, which is where
        // $2107 below puts the map. The map therefore has to follow without setting the address
        // again.
        for (unsigned entry = 0; entry < 32 * 32; ++entry) {
            const unsigned tile = tile_at(entry % 32, entry / 32, lines);
            fill(0x2118, {static_cast<uint8_t>(tile), static_cast<uint8_t>(tile >> 8)});
        }
        write(0x2121, 0);
        for (unsigned colour = 0; colour < 256; ++colour)
            write(0x2122, {static_cast<uint8_t>(colour), 0});
        write(0x2105, background_mode);
        write(0x2107, 0x70);
        // A vertical scroll of -1, written low byte first, because the first visible line shows
        // the layer's second row otherwise.
        write(0x210E, {0xFF, 0x03});
        write(0x212C, 1);
        write(0x2100, 15);
        run(2);
    }

    // Undoes the palette of `show`.
    unsigned shown_colour(unsigned x, unsigned y) const
    {
        // Red holds the low five bits and green the next three: colour $A6 is red 6 and green 5,
        // and 6 + 5 * 32 = 166.
        return pixel(x, y) >> 11 | (pixel(x, y) >> 6 & 7) << 5;
    }
};

TEST_F(SuperFxPlot, TheConsoleShowsWhatWasPlottedInEachDepthAndHeight)
{
    struct Depth {
        uint8_t colour_mode, background_mode, colour_mask;
    };
    const std::map<unsigned, uint8_t> heights = {{128, 0}, {160, 4}, {192, 0x20}, {256, 0x24}};
    for (const Depth depth : {Depth{0, 0, 3}, {1, 1, 15}, {2, 3, 15}, {3, 3, 255}}) {
        for (const auto &[lines, height_bits] : heights) {
            // At 256 lines the map can name 1,024 tiles, which at 64 bytes each take 64 KiB and
            // leave no room for the map.
            if (lines == 256 && depth.background_mode == 3)
                continue; // would fill the video memory
            SCOPED_TRACE(testing::Message() << int{depth.colour_mode} << ", " << lines);
            // Loaded afresh each time, as the program below sets neither R1 nor R12 and needs both
            // to start at 0.
            load_chip();
            fill(RAM, Bytes(0xE000));
            write(SCMR, OWNS_MEMORY | height_bits | depth.colour_mode);
            // 65,536 turns give colour 3x + y to every pixel; y is the high byte of R1.
            execute({IBT, OPAQUE, ALT1, COLOR, WITH + 15, TO + 13, FROM + 1, TO + 2, HIB, FROM + 1,
                     ALT2, MULT + 3, ADD + 2, COLOR, LOOP, PLOT});
            show(depth.background_mode, lines);
            unsigned wrong = 0;
            // Map rows below the chip's screen show tiles of the next column, so they aren't
            // compared.
            for (unsigned y = 0; y < std::min(lines, height); ++y)
                for (unsigned x = 0; x < 256; ++x)
                    wrong += shown_colour(x, y) != ((3 * x + y) & depth.colour_mask);
            EXPECT_EQ(wrong, 0u);
            EXPECT_EQ(read_pixel(100, 127), 427 & depth.colour_mask);
        }
    }
}

TEST_F(SuperFxPlot, APixelDrawnAgainTakesOnlyItsNewColour)
{
    for (const auto &[colour_mode, colour_mask] : {std::pair{0, 3}, {1, 15}, {3, 255}}) {
        SCOPED_TRACE(colour_mode);
        load_chip();
        fill(RAM, Bytes(0xE000));
        write(SCMR, OWNS_MEMORY | colour_mode);
        for (const unsigned x : {12, 13, 14})
            plot(x, 9, 0xFF);
        // The three pixels share a byte in each plane. The planes where $A6 has a 0 must be
        // cleared for the middle one without touching its neighbours.
        plot(13, 9, 0xA6);
        EXPECT_EQ(read_pixel(13, 9), 0xA6 & colour_mask);
        EXPECT_EQ(read_pixel(12, 9), colour_mask);
        EXPECT_EQ(read_pixel(14, 9), colour_mask);
    }
}

// The cartridge's program comes from ROM through the chip's view of it, and it says by its
// interrupt that the picture is ready.
TEST_F(SuperFx, ACartridgeDrawsAStripedDisc)
{
    load_cartridge("snes-superfx-disc");
    run(4);
    unsigned wrong = 0;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < 256; ++x) {
            const int dx = int(x) - 64, dy = int(y) - 64;
            const bool inside = x < 128 && y < 128 && dx * dx + dy * dy < 48 * 48;
            // Stripes are 16 pixels wide, each 2 redder than the one before: x = 64 is in the
            // fifth, so red is 10.
            wrong += pixel(x, y) >> 11 != (inside ? 2 * (1 + x / 16) : 0);
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(pixel(64, 64) >> 11, 2 * 5);
}

TEST_F(SuperFxPlot, OptionsDecideWhatIsDrawn)
{
    struct Case {
        uint8_t colour_mode, options, colour, x, expected;
    };
    // Drawn first in each case, so a pixel that the options leave out still shows 7.
    constexpr uint8_t OLD = 7;
    load_chip();
    for (const Case c : {Case{1, 0, 0x10, 0, OLD},
                         {1, OPAQUE, 0x10, 0, 0},
                         {1, DITHER, 0x21, 0, 1},
                         {1, DITHER, 0x21, 1, 2},
                         {1, DITHER, 0x01, 1, OLD},
                         {3, DITHER, 0x21, 1, 0x21},
                         {3, 0, 0x10, 0, OLD},
                         {3, SPRITES, 0x10, 0, 0x10}}) {
        write(SCMR, OWNS_MEMORY | c.colour_mode);
        plot(c.x, 0, OLD);
        plot(c.x, 0, c.colour, c.options);
        EXPECT_EQ(read_pixel(c.x, 0), c.expected) << int{c.options} << ", " << int{c.colour};
    }

    // No position is set here: R1 and R2 are still 0 from the last `read_pixel`. $5A offers its
    // high nibble 5 as the low one, while the high nibble C of $C3 is kept, which makes $C5.
    execute(
        {IBT, 0xC3, COLOR, IBT, HIGH_NIBBLE | FREEZE_HIGH, ALT1, COLOR, IBT, 0x5A, COLOR, PLOT});
    EXPECT_EQ(read_pixel(0, 0), 0xC5);

    set_reg(14, 0x3001); // a byte of $30
    // The options have to be reset before GETC, as those above would still apply to the byte it
    // loads and turn $30 into $C3.
    execute({IBT, OPAQUE, ALT1, COLOR, GETC, PLOT});
    EXPECT_EQ(read_pixel(0, 0), 0x30);
}

TEST_F(SuperFxPlot, NothingIsDrawnBelowTheScreen)
{
    load_chip();
    fill(RAM, Bytes(0x4000));
    plot(0, 128, 3);
    // R1 moves on even though the pixel isn't drawn.
    EXPECT_EQ(reg(1), 1);
    EXPECT_EQ(read_word(RAM + 256), 0); // where the next column starts
    EXPECT_EQ(read_pixel(0, 128), 0xFFFF);
    plot(0, 128, 3, SPRITES);
    // SPRITES uses the 256-line layout whatever the height: row 16 starts at tile 512, and the
    // leftmost pixel is bit 7 in both planes.
    EXPECT_EQ(read_word(RAM + 512 * 16), 0x8080);
}

TEST_F(SuperFxPlot, TheScreenMovesWithItsBaseAlsoAfterALoad)
{
    load_chip();
    fill(RAM, Bytes(0x20000));
    write(SCMR, OWNS_MEMORY | 0x21);
    plot(0, 0, 1);
    // The base counts in KiB, so the chip lowers it to 128 - 24 = 104 KiB, the highest that fits.
    write(SCBR, 127); // too high for 24 KiB
    const Bytes state = save_state();
    plot(1, 0, 1);
    EXPECT_EQ(read(RAM), 0x80);
    EXPECT_EQ(read(RAM + 0x20000 - 0x6000), 0x40);

    load_state(state);
    plot(2, 0, 1);
    // Exactly $20: the pixel plotted after the save is gone again, and the lowered base is back in
    // force.
    EXPECT_EQ(read(RAM + 0x20000 - 0x6000), 0x20);
}

} // namespace
} // namespace test
