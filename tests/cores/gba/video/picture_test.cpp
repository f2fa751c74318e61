#include "picture_model.h"

#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/savestate.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/affine_pictures.h"
#include "cores/gba/video/color_effects.h"
#include "cores/gba/video/display_registers.h"
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/memory_writes.h"
#include "cores/gba/video/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <random>

namespace gba {
namespace {

constexpr uint16_t UNTOUCHED = 0xA55A;

// The frame is RGB565: red on top, and green with a sixth bit that stays 0.
uint16_t in_frame_format(uint16_t bgr555)
{
    const uint32_t red = bgr555 & 0x1F, green = bgr555 >> 5 & 0x1F, blue = bgr555 >> 10 & 0x1F;
    return red << 11 | green << 6 | blue;
}

class GbaPicture : public testing::Test {
protected:
    GbaPicture() { GBAScreen = frame.data(); }

    uint32_t below(uint32_t limit) { return random() % limit; }
    bool one_in(uint32_t n) { return below(n) == 0; }

    // Mostly the steps that games use, among them those with paths of their own.
    uint16_t affine_step(int usual)
    {
        return one_in(2) ? usual : one_in(8) ? random() : below(1024) - 512;
    }
    int32_t reference() { return one_in(16) ? random() : below(400 * 256) - 100 * 256; }

    void randomize_memories()
    {
        // Now and then no texel is transparent, so that layers in front hide all behind them.
        const uint32_t opaque = one_in(3) ? 0x11111111 : 0;
        for (uint32_t offset = 0; offset < VRAM_SIZE; offset += 4)
            store<uint32_t>(vram, offset,
                            opaque | (one_in(4)   ? 0
                                      : one_in(2) ? random()
                                                  : random() & random() & random()));
        mark_all_vram_written();
        std::ranges::generate(palette_ram, std::ref(random));
        palette_update = 1;
    }

    // As a game writes VRAM between lines: a few units, or a block, into the map or the tiles of
    // an affine background, or anywhere. Each unit marks its page, as every writer does.
    void write_video_ram()
    {
        const background_control control = control_of(2 + below(2));
        const uint32_t map_bytes = 256u << 2 * control.size();
        const uint32_t start = one_in(3)   ? control.map_offset() + below(map_bytes)
                               : one_in(2) ? control.tiles_offset() + below(0x4000)
                                           : below(VRAM_SIZE);
        const uint32_t length = one_in(8) ? 0x400 + below(0x4000) : 2 + below(16);
        for (uint32_t offset = start & ~1u; offset < std::min(start + length, VRAM_SIZE);
             offset += 2) {
            store<uint16_t>(vram, offset, random());
            mark_vram_written(offset);
        }
    }

    // As a game does between lines, now and then.
    void change_a_color()
    {
        palette_ram[below(PALETTE_SIZE / 2)] = random();
        palette_update = 1;
    }

    void randomize_sprites()
    {
        const uint32_t shown = one_in(4) ? 0 : one_in(2) ? 16 : 128;
        const uint16_t modes = one_in(2) ? 0xFFFF : 0xFBFF; // with or without semi-transparency
        for (uint32_t n = 0; n < 128; ++n) {
            uint16_t *entry = oam_ram + 4 * n;
            entry[0] = n < shown ? random() & modes : 0x200;
            entry[1] = random();
            entry[2] = random();
            entry[3] = affine_step(n % 4 == 0 || n % 4 == 3 ? 0x100 : 0);
        }
        oam_update = 1;
    }

    void randomize_registers()
    {
        for (uint32_t offset = 0; offset <= REG_BLDY; offset += 2)
            io16(offset) = random();
        io16(REG_GREEN_SWAP) = 0; // which has a test of its own
        io16(REG_DISPCNT) |= random() & 0x1F00;
        io16(REG_DISPCNT) &= (one_in(3) ? 0xFFFF : 0xFFFB) & (one_in(2) ? 0xFFFF : 0x1FFF) &
                             (one_in(20) ? 0xFFFF : ~DISPCNT_FORCED_BLANK);
        io16(REG_VCOUNT) = below(SCREEN_HEIGHT);
        if (one_in(16))
            io16(REG_BLDALPHA) = 0x001F;
        if (held_coefficients)
            io16(REG_BLDALPHA) = *held_coefficients;
        if (held_affine_layers) {
            const auto [mode, bg2, bg3] = *held_affine_layers;
            io16(REG_DISPCNT) = (io16(REG_DISPCNT) & ~DISPCNT_MODE) | mode;
            if (!one_in(4))
                io16(REG_DISPCNT) |= 0x0C00;
            io16(REG_BG0CNT + 2 * BG_CONTROL_STRIDE) = bg2;
            io16(REG_BG0CNT + 3 * BG_CONTROL_STRIDE) = bg3;
        }
        // Windows that enable the same as their neighbours.
        if (one_in(2)) {
            const uint16_t shared = random() & 0xFF;
            for (const auto &[offset, shift] :
                 {std::pair{REG_WININ, 0}, {REG_WININ, 8}, {REG_WINOUT, 0}})
                if (one_in(2))
                    io16(offset) = (io16(offset) & ~(0xFF << shift)) | shared << shift;
        }
        for (uint32_t i = 0; i < 2; ++i) {
            io16(REG_BG2PA + i * BG_AFFINE_STRIDE) = affine_step(0x100);
            io16(REG_BG2PC + i * BG_AFFINE_STRIDE) = affine_step(0);
            affine_reference_x[i] = reference();
            affine_reference_y[i] = reference();
        }
    }

    bool frame_is_untouched() const
    {
        return std::ranges::count(frame, UNTOUCHED) == std::ssize(frame);
    }

    std::mt19937 random{14};
    std::optional<uint16_t> held_coefficients; // as a game keeps them over many lines
    // A display mode of affine backgrounds and their controls, held for many lines.
    std::optional<std::array<uint16_t, 3>> held_affine_layers;
    std::vector<uint16_t> frame = std::vector<uint16_t>(SCREEN_WIDTH * SCREEN_HEIGHT, UNTOUCHED);
};

TEST_F(GbaPicture, RandomScenesMatchThePixelModel)
{
    for (int scene = 0; scene < 6000; ++scene) {
        if (scene % 500 == 0)
            randomize_memories();
        if (scene % 100 == 0)
            held_coefficients = one_in(2) ? std::optional<uint16_t>(random()) : std::nullopt;
        if (one_in(8))
            change_a_color();
        randomize_sprites();
        randomize_registers();
        const std::vector<uint16_t> expected = model::draw_line();

        read_oam_for_next_line(); // as the line before would have
        update_scanline();

        uint16_t *line = &frame[io16(REG_VCOUNT) * SCREEN_WIDTH];
        for (uint32_t x = 0; x < SCREEN_WIDTH; ++x)
            ASSERT_EQ(std::exchange(line[x], UNTOUCHED), in_frame_format(expected[x]))
                << "scene " << scene << ", column " << x << std::hex << ", DISPCNT "
                << io16(REG_DISPCNT) << ", BLDCNT " << io16(REG_BLDCNT);
    }
    EXPECT_TRUE(frame_is_untouched());
}

// Long stretches of lines with the affine backgrounds held still, so that they are drawn from
// pictures of theirs, and then written now and then.
TEST_F(GbaPicture, AffineBackgroundsShowEveryWriteToVideoRam)
{
    int lines_from_pictures = 0;
    for (int stretch = 0; stretch < 12; ++stretch) {
        if (stretch % 3 == 0)
            randomize_memories();
        held_affine_layers = {uint16_t(1 + below(2)), uint16_t(random()), uint16_t(random())};
        held_coefficients = one_in(2) ? std::optional<uint16_t>(random()) : std::nullopt;
        for (int scene = 0; scene < 1000; ++scene) {
            if (scene > 500 && one_in(20))
                write_video_ram();
            if (scene % 50 == 0)
                randomize_sprites();
            randomize_registers();
            const std::vector<uint16_t> expected = model::draw_line();

            std::ranges::fill(affine_picture_of_line, nullptr);
            read_oam_for_next_line();
            update_scanline();

            lines_from_pictures += std::ranges::count(affine_picture_of_line, nullptr) < 2;
            uint16_t *line = &frame[io16(REG_VCOUNT) * SCREEN_WIDTH];
            for (uint32_t x = 0; x < SCREEN_WIDTH; ++x)
                ASSERT_EQ(std::exchange(line[x], UNTOUCHED), in_frame_format(expected[x]))
                    << "stretch " << stretch << ", scene " << scene << ", column " << x << std::hex
                    << ", DISPCNT " << io16(REG_DISPCNT) << ", BG2CNT "
                    << io16(REG_BG0CNT + 2 * BG_CONTROL_STRIDE) << ", BG3CNT "
                    << io16(REG_BG0CNT + 3 * BG_CONTROL_STRIDE);
        }
    }
    held_affine_layers.reset();
    EXPECT_GT(lines_from_pictures, 6000);
}

TEST_F(GbaPicture, EffectsMatchTheChannelFormulasForEveryCoefficient)
{
    // Colour n has n in red and blue and its complement in green, so a carry between them shows.
    const auto color = [](int red_and_blue, int green) {
        return red_and_blue * 0x401 | green << 5;
    };
    for (int n = 0; n < 32; ++n)
        palette_ram[n] = color(n, 31 - n) | 0x8000;
    palette_update = 1;
    // In the palette's format, as on a line on which the palette has just changed.
    line_colors = palette_ram;
    line_in_frame_format = false;

    for (int a = 0; a < 32; ++a) {
        const int eva = std::min(a, 16);
        uint16_t bright[32], dark[32];
        std::iota(bright, bright + 32, ENTRY_FIRST_TARGET);
        std::iota(dark, dark + 32, ENTRY_FIRST_TARGET);
        io16(REG_BLDY) = a;
        expand_brighten(bright, {0, 32});
        expand_darken(dark, {0, 32});
        for (int n = 0; n < 32; ++n) {
            const int faded = color(n * (16 - eva) / 16, (31 - n) * (16 - eva) / 16);
            ASSERT_EQ(dark[n], faded);
            ASSERT_EQ(bright[n], faded + color(31 * eva / 16, 31 * eva / 16));
        }

        for (int b = 0; b < 32; ++b) {
            io16(REG_BLDALPHA) = a | b << 8;
            const auto mix = [&](int top, int under) {
                return std::min(31, (top * eva + under * std::min(b, 16)) / 16);
            };
            for (int pair = 0; pair < 32 * 32; ++pair) {
                const int top = pair / 32, under = pair % 32;
                const uint32_t entry =
                    ENTRY_FIRST_TARGET | top | (ENTRY_SECOND_TARGET | under) << 16;
                uint16_t blended;
                expand_blend(&entry, &blended, {0, 1});
                ASSERT_EQ(blended & 0x7FFF, color(mix(top, under), mix(31 - top, 31 - under)));
            }
        }
    }
}

TEST_F(GbaPicture, ReferencePointsAdvanceInForcedBlankAndSurviveAState)
{
    io16(REG_VCOUNT) = 0; // a visible line, whatever a test before left
    io16(REG_DISPCNT) = DISPCNT_FORCED_BLANK;
    io16(REG_BG2PB) = 0xFF00;
    io16(REG_BG2PD) = 3;
    io16(REG_BG3PB) = 2;
    io16(REG_BG3PD) = 1;
    affine_reference_x[0] = affine_reference_x[1] = affine_reference_y[0] = 0;
    affine_reference_y[1] = INT32_MAX;
    update_scanline();

    uint8_t state[17] = {};
    g_state_buffer_ptr = state + 1;
    video_write_mem_savestate();
    const uint8_t expected[17] = {0, 0, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_TRUE(std::ranges::equal(state, expected));

    update_scanline();
    g_state_buffer_ptr = state + 1;
    video_read_mem_savestate();
    EXPECT_EQ(g_state_buffer_ptr, std::end(state));
    EXPECT_EQ(affine_reference_x[0], -256);
    EXPECT_EQ(affine_reference_y[1], INT32_MIN);
}

// Sprite 0, 8x8 and white, on lines 10 to 17 in front of a red backdrop; BG0, green, switched off.
class GbaTimedPicture : public GbaPicture {
protected:
    static constexpr uint16_t RED = 0x001F, GREEN = 0x03E0, WHITE = 0x7FFF;
    static constexpr uint16_t OBJ_ON = 0x1000, BG0_ON = 0x0100;

    // Tile 0 shows greys 1 to 8 across each of its rows, so that a pixel tells its column.
    static void paint_grey_columns()
    {
        for (uint32_t row = 0; row < 32; row += 4) {
            vram[row] = 0x21;
            vram[row + 1] = 0x43;
            vram[row + 2] = 0x65;
            vram[row + 3] = 0x87;
        }
        mark_all_vram_written();
        for (uint16_t index = 1; index <= 8; ++index)
            palette_ram[index] = index * 0x0421;
        palette_update = 1;
    }

    // What BG0 shows at screen column `x` over those greys.
    static uint16_t column_pixel(uint32_t x) { return in_frame_format((x % 8 + 1) * 0x0421); }

    GbaTimedPicture()
    {
        for (uint32_t offset = 0; offset <= REG_BLDY; offset += 2)
            io16(offset) = 0;
        io16(REG_DISPCNT) = OBJ_ON;
        io16(REG_BG0CNT) = 0x1F00; // tiles at 0, the map at 0xF800
        std::fill_n(vram, 0x20, 0x22);
        std::fill_n(vram + 0xF800, 0x800, 0);
        std::fill_n(vram + 0x10000, 0x20, 0x11);
        mark_all_vram_written();
        palette_ram[0] = RED;
        palette_ram[2] = GREEN;
        palette_ram[256 + 1] = WHITE;
        palette_update = 1;
        std::fill_n(oam_ram, OAM_SIZE / 2, 0x0200); // hidden
        place_sprite(0);
        read_oam_for_next_line();
        for (int line = 0; line < 3; ++line)
            note_line_start();
    }

    void place_sprite(uint16_t x)
    {
        oam_ram[0] = 10;
        oam_ram[1] = x;
        oam_ram[2] = 0;
        oam_update = 1;
    }

    const uint16_t *draw(uint16_t line)
    {
        io16(REG_VCOUNT) = line;
        update_scanline();
        return &frame[line * SCREEN_WIDTH];
    }
};

TEST_F(GbaTimedPicture, ObjectsAreThoseOfOamAsTheLineBeforeWasDrawn)
{
    EXPECT_EQ(draw(10)[0], in_frame_format(WHITE));
    place_sprite(100); // in line 10's H-blank
    const uint16_t *line = draw(11);
    EXPECT_EQ(line[0], in_frame_format(WHITE));
    EXPECT_EQ(line[100], in_frame_format(RED));
    line = draw(12);
    EXPECT_EQ(line[0], in_frame_format(RED));
    EXPECT_EQ(line[100], in_frame_format(WHITE));
}

TEST_F(GbaTimedPicture, ABackgroundSwitchedOnWaitsTwoLinesAndOffGoesAtOnce)
{
    // What DISPCNT holds as each line begins and as it is drawn, and whether BG0 shows.
    const struct {
        uint16_t at_start, when_drawn;
        bool shows;
    } lines[] = {
        {OBJ_ON, OBJ_ON | BG0_ON, false}, // switched on during the line
        {OBJ_ON | BG0_ON, OBJ_ON | BG0_ON, false},
        {OBJ_ON | BG0_ON, OBJ_ON | BG0_ON, false},
        {OBJ_ON | BG0_ON, OBJ_ON | BG0_ON, true},
        {OBJ_ON | BG0_ON, OBJ_ON, false}, // off during the line
        {OBJ_ON, OBJ_ON | BG0_ON, true},  // on again: it was on as the line two before began
        {OBJ_ON | BG0_ON, OBJ_ON | BG0_ON, true},
        {OBJ_ON | BG0_ON, OBJ_ON | BG0_ON, false}, // the line two before began with it off
    };
    uint16_t number = 20;
    for (const auto &[at_start, when_drawn, shows] : lines) {
        io16(REG_DISPCNT) = at_start;
        note_line_start();
        io16(REG_DISPCNT) = when_drawn;
        EXPECT_EQ(draw(number)[0], in_frame_format(shows ? GREEN : RED)) << number;
        ++number;
    }
}

// The objects switched on, and the picture after forced blank, wait two lines as a background does.
TEST_F(GbaTimedPicture, TheObjectsSwitchedOnAndThePictureAfterForcedBlankWaitTwoLines)
{
    constexpr uint16_t BLANK = 0x0080;
    // The line, what DISPCNT holds as it begins and as it is drawn, and the first pixel.
    const struct {
        uint16_t line, at_start, when_drawn, pixel;
    } lines[] = {
        {8, 0, 0, RED},
        {9, 0, 0, RED},
        {10, 0, OBJ_ON, RED}, // the sprite's first line: switched on during it
        {11, OBJ_ON, OBJ_ON, RED},
        {12, OBJ_ON, OBJ_ON, RED},
        {13, OBJ_ON, OBJ_ON, WHITE},
        {14, OBJ_ON, 0, RED}, // off at once
        {30, BLANK, BLANK, WHITE},
        {31, 0, 0, WHITE}, // switched off before the line began
        {32, 0, 0, WHITE},
        {33, 0, 0, RED},
    };
    for (const auto &[line, at_start, when_drawn, pixel] : lines) {
        io16(REG_DISPCNT) = at_start;
        note_line_start();
        io16(REG_DISPCNT) = when_drawn;
        EXPECT_EQ(draw(line)[0], in_frame_format(pixel)) << line;
    }
}

// With the objects' horizontal mosaic, the line is cut into blocks from the screen's left edge, and
// each pixel of a sprite that has the mosaic shows the sprite's pixel at its block's first one:
// nothing where that lies left of the sprite.
TEST_F(GbaTimedPicture, ASpritesHorizontalMosaicRepeatsTheFirstPixelOfEachBlock)
{
    const uint8_t row[] = {0x11, 0x21, 0x11, 0x11}; // green in column 3 of its first row
    std::copy(std::begin(row), std::end(row), vram + 0x10000);
    palette_ram[256 + 2] = GREEN;
    place_sprite(13);
    oam_ram[0] |= 0x1000; // the mosaic
    read_oam_for_next_line();
    io16(REG_MOSAIC) = 3 << 8; // blocks of four
    const uint16_t *line = draw(10);
    const uint16_t expected[] = {RED, RED, RED, RED, GREEN, GREEN, GREEN, GREEN, WHITE, RED};
    for (uint32_t x = 12; x < 22; ++x)
        EXPECT_EQ(line[x], in_frame_format(expected[x - 12])) << x;

    io16(REG_MOSAIC) = 0; // blocks of one: the sprite as it is
    line = draw(10);
    EXPECT_EQ(line[13], in_frame_format(WHITE));
    EXPECT_EQ(line[16], in_frame_format(GREEN));
    EXPECT_EQ(line[17], in_frame_format(WHITE));
}

// A handler of the H-blank may store DISPCNT a little into the next line, and that line still
// counts as having begun with the store's layers; code that waits there for the H-blank flag to
// fall stores later, and its line does not.
TEST_F(GbaTimedPicture, ABackgroundSwitchedOnEarlyInALineCountsAsOnAtItsStart)
{
    const struct {
        uint32_t cycle;
        bool shows_two_lines_later;
    } writes[] = {{0, true}, {31, true}, {32, false}, {60, false}, {900, false}};
    io16(REG_DISPSTAT) = 0;
    timing_loop.execute_cycles = 0;
    timing_loop.slice_cycles_left = 0;
    for (const auto [cycle, shows] : writes) {
        io16(REG_DISPCNT) = OBJ_ON;
        for (int line = 0; line < 3; ++line)
            note_line_start();
        timing_loop.video_count = static_cast<int32_t>(HDRAW_CYCLES - cycle);
        io16(REG_DISPCNT) = OBJ_ON | BG0_ON;
        note_display_control_write(OBJ_ON);
        note_line_start();
        note_line_start();
        EXPECT_EQ(draw(20)[0], in_frame_format(shows ? GREEN : RED)) << cycle;
    }
    timing_loop.video_count = HDRAW_CYCLES;
}

// A background switched on while its line is drawn, where the line may show it, shows from the
// pixel being drawn then; switched on before its first column, it shows that column two pixels
// late, with the last two of the column before it. One switched off shows up to that pixel.
TEST_F(GbaTimedPicture, ABackgroundSwitchedInItsLineChangesFromThePixelThatTheWriteReaches)
{
    paint_grey_columns();
    const uint16_t backdrop = in_frame_format(RED);

    const struct {
        bool on;
        uint32_t cycle, x;
        uint16_t color;
    } pixels[] = {
        {true, 40, 0, column_pixel(6)},    {true, 40, 1, column_pixel(7)},
        {true, 40, 2, column_pixel(0)},    {true, 40, 7, column_pixel(5)},
        {true, 40, 8, column_pixel(0)},    {true, 61, 1, backdrop},
        {true, 61, 2, column_pixel(0)},    {true, 61, 8, column_pixel(0)},
        {true, 400, 86, backdrop},         {true, 400, 87, column_pixel(7)},
        {true, 400, 239, column_pixel(7)}, {false, 40, 0, backdrop},
        {false, 400, 86, column_pixel(6)}, {false, 400, 87, backdrop},
    };
    io16(REG_DISPSTAT) = 0;
    timing_loop.execute_cycles = 0;
    timing_loop.slice_cycles_left = 0;
    for (const auto [on, cycle, x, color] : pixels) {
        io16(REG_DISPCNT) = OBJ_ON | BG0_ON;
        note_line_start(); // two lines before, with BG0 on
        const uint16_t before = on ? OBJ_ON : OBJ_ON | BG0_ON;
        io16(REG_DISPCNT) = before;
        note_line_start();
        note_line_start();
        timing_loop.video_count = static_cast<int32_t>(HDRAW_CYCLES - cycle);
        io16(REG_DISPCNT) = before ^ BG0_ON;
        note_display_control_write(before);
        EXPECT_EQ(draw(30)[x], color) << on << ", " << cycle << ", " << x;
    }
    timing_loop.video_count = HDRAW_CYCLES;
}

// A slice may run on past the next line's start before its end steps the display there: a write
// of DISPCNT in that time is the next line's, at its cycle in it, and that line began as DISPCNT
// was before it.
TEST_F(GbaTimedPicture, AWriteAfterTheNextLinesStartBeforeItsEventIsThatLinesAtItsCycle)
{
    paint_grey_columns();
    const uint16_t backdrop = in_frame_format(RED);

    // `cycle` counts from the next line's start; below 0 the write comes in the H-blank before it.
    const struct {
        bool on;
        int32_t cycle;
        uint32_t x;
        uint16_t color;
    } pixels[] = {
        {true, -30, 0, column_pixel(0)}, {true, 10, 0, column_pixel(0)},
        {true, 40, 0, column_pixel(6)},  {true, 40, 2, column_pixel(0)},
        {true, 40, 8, column_pixel(0)},  {true, 61, 1, backdrop},
        {true, 61, 2, column_pixel(0)},  {false, -30, 0, backdrop},
        {false, 10, 0, backdrop},        {false, 400, 86, column_pixel(6)},
        {false, 400, 87, backdrop},
    };
    const display_position was = display;
    io16(REG_DISPSTAT) = 0;
    for (const auto [on, cycle, x, color] : pixels) {
        io16(REG_DISPCNT) = OBJ_ON | BG0_ON;
        note_line_start(); // two lines before, with BG0 on
        const uint16_t before = on ? OBJ_ON : OBJ_ON | BG0_ON;
        io16(REG_DISPCNT) = before;
        note_line_start();
        display = {29, true};
        timing_loop.video_count = std::max(-cycle, 0);
        timing_loop.execute_cycles = std::max(cycle, 0);
        timing_loop.slice_cycles_left = 0;
        io16(REG_DISPCNT) = before ^ BG0_ON;
        note_display_control_write(before);
        note_line_start(); // at the slice's end
        display = {30, false};
        EXPECT_EQ(draw(30)[x], color) << on << ", " << cycle << ", " << x;
    }
    display = was;
    timing_loop.execute_cycles = 0;
    timing_loop.video_count = HDRAW_CYCLES;
}

TEST_F(GbaTimedPicture, TheGreenSwapExchangesTheGreensOfEachPairOfPixels)
{
    place_sprite(101);
    draw(10);
    io16(REG_GREEN_SWAP) = GREEN_SWAP;
    note_line_extras(); // as after a state's load
    const uint16_t *line = draw(11);
    EXPECT_EQ(line[98], in_frame_format(RED));
    EXPECT_EQ(line[100], in_frame_format(RED | GREEN));
    EXPECT_EQ(line[101], in_frame_format(WHITE & ~GREEN));
    EXPECT_EQ(line[102], in_frame_format(WHITE));
    io16(REG_GREEN_SWAP) = 0;
    note_line_extras();
}

// Mode 3 with BG2 stepping a pixel a column along a row of red and green pixels, white at 5. A
// reference point written while a line is drawn, or by a transfer's unit that lands there, moves
// the lines after it, and the green swap changes from the pixel being drawn.
TEST_F(GbaTimedPicture, ALineTakesTheReferencePointsAsItBeginsAndEachPixelTheGreenSwap)
{
    io16(REG_DISPCNT) = 0x0403;
    for (int line = 0; line < 3; ++line)
        note_line_start();
    io16(REG_BG2PA) = 0x100;
    for (uint32_t x = 0; x < SCREEN_WIDTH; ++x)
        store<uint16_t>(vram, 2 * x, x == 5 ? WHITE : x % 2 ? GREEN : RED);
    mark_all_vram_written();
    affine_reference_x[0] = affine_reference_y[0] = 0;
    io16(REG_DISPSTAT) = 0;
    timing_loop.execute_cycles = 0;
    timing_loop.slice_cycles_left = 0;
    const uint32_t start = timing_loop.cpu_ticks;
    const auto at_cycle = [&](uint32_t line, uint32_t cycle) {
        timing_loop.cpu_ticks = start + line * (HDRAW_CYCLES + HBLANK_CYCLES) + cycle;
        timing_loop.video_count = static_cast<int32_t>(HDRAW_CYCLES - cycle);
    };
    const auto draw_at_hblank = [&](uint16_t line) {
        at_cycle(line - 20, HDRAW_CYCLES);
        return draw(line);
    };

    at_cycle(0, 100); // 100 cycles into line 20: pixel 12's
    write_io_register16(REG_BG2X, 3 << 8);
    write_io_register16(REG_GREEN_SWAP, GREEN_SWAP);
    const uint16_t *line = draw_at_hblank(20);
    EXPECT_EQ(line[5], in_frame_format(WHITE));
    EXPECT_EQ(line[10], in_frame_format(RED));
    EXPECT_EQ(line[12], in_frame_format(RED | GREEN));
    EXPECT_EQ(line[13], in_frame_format(0));
    // 900 cycles into line 21, a transfer's units 50 and 400 cycles on: the first in the line's
    // drawing, the second 68 cycles into line 22, pixel 4's.
    at_cycle(1, 900);
    write_reference_point(REG_BG2X, 1 << 8, 50, lands_at_once(50));
    write_reference_point(REG_BG2X, 4 << 8, 400, lands_at_once(400));
    io16(REG_GREEN_SWAP) = 0;
    write_green_swap(true, false, 400, lands_at_once(400));
    line = draw_at_hblank(21);
    EXPECT_EQ(line[2], in_frame_format(WHITE & ~GREEN)); // 5 and 6: white, red
    EXPECT_EQ(line[0], in_frame_format(0));              // 3 and 4: green, red
    EXPECT_EQ(line[1], in_frame_format(RED | GREEN));
    line = draw_at_hblank(22);
    EXPECT_EQ(line[4], in_frame_format(WHITE));
    EXPECT_EQ(line[3], in_frame_format(RED | GREEN)); // 3 and 4: green, red
    EXPECT_EQ(line[5], in_frame_format(RED));
    EXPECT_EQ(draw_at_hblank(23)[1], in_frame_format(WHITE));

    forget_line_writes();
    io16(REG_GREEN_SWAP) = 0;
    note_line_extras();
    timing_loop.cpu_ticks = start;
    timing_loop.video_count = HDRAW_CYCLES;
}

// A transfer's writes of VRAM and of the palette that land while a line is drawn show from the
// pixel that each reaches: VRAM's as the picture reads it, a pixel in 4 cycles from cycle 32, the
// palette's as the pixel is drawn. One that lands in a line to come waits for it, and the memories
// hold afterwards what they held before the line was drawn, whoever wrote it last.
TEST_F(GbaTimedPicture, VideoMemoryWrittenWhileALineIsDrawnShowsFromThePixelThatTheWriteReaches)
{
    io16(REG_DISPCNT) = 0x0403; // mode 3, BG2, whose every pixel is the bitmap's first
    for (int line = 0; line < 3; ++line)
        note_line_start();
    affine_reference_x[0] = affine_reference_y[0] = 0;
    auto *const first = reinterpret_cast<uint16_t *>(vram);
    timing_loop.execute_cycles = 0;
    timing_loop.slice_cycles_left = 0;
    const uint32_t start = timing_loop.cpu_ticks;
    const auto at_line = [&](uint32_t line) {
        return start + line * (HDRAW_CYCLES + HBLANK_CYCLES);
    };
    const auto draw_at_hblank = [&](uint16_t line) {
        timing_loop.cpu_ticks = at_line(line - 20) + HDRAW_CYCLES;
        timing_loop.video_count = 0;
        return draw(line);
    };
    const auto note = [&](uint32_t at, uint16_t *place, uint16_t before, uint16_t after) {
        EXPECT_TRUE(note_video_memory_write({.at = at,
                                             .place = place,
                                             .before = before,
                                             .after = after,
                                             .is_palette = place == palette_ram + 2}));
    };
    const auto runs = [](const uint16_t *line) {
        std::vector<std::pair<uint16_t, int>> found;
        for (uint32_t x = 0; x < SCREEN_WIDTH; ++x) {
            if (found.empty() || found.back().first != line[x])
                found.emplace_back(line[x], 0);
            ++found.back().second;
        }
        return found;
    };
    using run_list = std::vector<std::pair<uint16_t, int>>;
    const uint16_t red = in_frame_format(RED), green = in_frame_format(GREEN),
                   white = in_frame_format(WHITE);

    note(at_line(0) + 32 + 4 * 10 - 2, first, RED, GREEN);    // before pixel 10 is read
    note(at_line(0) + 32 + 4 * 100 + 1, first, GREEN, WHITE); // after pixel 100 is
    note(at_line(1) + 32 + 4 * 2 - 3, first, WHITE, GREEN);   // before the next line's pixel 2
    *first = RED; // and the processor's own write after them
    mark_all_vram_written();
    EXPECT_EQ(runs(draw_at_hblank(20)), (run_list{{red, 10}, {green, 91}, {white, 139}}));
    EXPECT_EQ(*first, RED);
    EXPECT_EQ(runs(draw_at_hblank(21)), (run_list{{white, 2}, {red, 238}}));
    EXPECT_EQ(video_memory_writes_waiting, 0u);

    // Mode 4 shows colour 2 of the palette at every pixel.
    io16(REG_DISPCNT) = 0x0404;
    for (int line = 0; line < 3; ++line)
        note_line_start();
    *first = 2;
    mark_all_vram_written();
    note(at_line(2) + FIRST_PIXEL_CYCLE + 4 * 20 - 1, palette_ram + 2, GREEN, WHITE);
    palette_ram[2] = WHITE;
    palette_update = 1;
    EXPECT_EQ(runs(draw_at_hblank(22)), (run_list{{green, 20}, {white, 220}}));
    EXPECT_EQ(palette_ram[2], WHITE);

    palette_ram[2] = GREEN;
    timing_loop.cpu_ticks = start;
    timing_loop.video_count = HDRAW_CYCLES;
}

TEST_F(GbaPicture, DrawsNothingBelowTheLastLine)
{
    for (const uint16_t line : {160, 227, 0xFFFF}) {
        io16(REG_VCOUNT) = line;
        update_scanline();
    }
    EXPECT_TRUE(frame_is_untouched());
}

} // namespace
} // namespace gba
