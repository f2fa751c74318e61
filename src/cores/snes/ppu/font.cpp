/*
 * Character codes become pixels here by testing each point of a small cell against a bitmap font
 * kept as text, where '#' is ink. DisplayChar turns the code into a glyph number and walks the
 * cell row by row. For each pixel it asks is_ink for the glyph itself, then touches_ink for the
 * outline, which is worked out from the neighbouring ink and not stored in the table. The table is
 * constant and no state is kept between calls; the colour and the distance between rows are read
 * from the shared Settings and GFX on each call.
 */
#include "cores/snes/ppu/font.h"

#include "cores/snes/ppu/render_context.h"
#include "cores/snes/system/settings.h"

#include <string_view>

namespace snes {
namespace {

// The table begins with the space and follows the order of the character codes, so a code less
// this value is its glyph number: 'A' is 65 - 32 = 33.
constexpr int FIRST_CHARACTER = ' ';
// Each string of the table holds one pixel row of eight glyphs side by side, 8 * 8 = 64
// characters, so a group takes GLYPH_HEIGHT strings. The lookup in is_ink depends on this layout.
constexpr int GLYPHS_PER_GROUP = 8;

/// The glyphs leave a row above and below for the outline, and a column to their left.
constexpr int GLYPH_HEIGHT = FONT_HEIGHT - 2;

// clang-format off
constexpr std::string_view font[] = {
    "          #      # #     # #      #     ##       ##       #     ",
    "          #      # #     # #     ####   ##  #   #  #      #     ",
    "          #      # #    #####   # #        #    # #      #      ",
    "          #              # #     ###      #      #              ",
    "          #             #####     # #    #      # # #           ",
    "                         # #    ####    #  ##   #  #            ",
    "          #              # #      #        ##    ## #           ",

    "   #     #                                                  #   ",
    "  #       #       #       #                                 #   ",
    " #         #    # # #     #                                #    ",
    " #         #     ###    #####           #####             #     ",
    " #         #    # # #     #       #                      #      ",
    "  #       #       #       #       #              ##     #       ",
    "   #     #                       #               ##     #       ",

    " ###      #      ###    ####       #    #####    ###    #####   ",
    "#   #    ##     #   #       #     ##    #       #           #   ",
    "#  ##     #         #       #    # #    ####    #          #    ",
    "# # #     #       ##     ###    #  #        #   ####      #     ",
    "##  #     #      #          #   #####       #   #   #     #     ",
    "#   #     #     #           #      #    #   #   #   #     #     ",
    " ###     ###    #####   ####       #     ###     ###      #     ",

    " ###     ###                       #             #       ###    ",
    "#   #   #   #     #       #       #               #     #   #   ",
    "#   #   #   #     #       #      #      #####      #        #   ",
    " ###     ####                   #                   #      #    ",
    "#   #       #     #       #      #      #####      #      #     ",
    "#   #       #     #       #       #               #             ",
    " ###     ###             #         #             #        #     ",

    " ###     ###    ####     ###    ####    #####   #####    ###    ",
    "#   #   #   #   #   #   #   #   #   #   #       #       #   #   ",
    "# ###   #   #   #   #   #       #   #   #       #       #       ",
    "# # #   #####   ####    #       #   #   ####    ####    #  ##   ",
    "# ###   #   #   #   #   #       #   #   #       #       #   #   ",
    "#       #   #   #   #   #   #   #   #   #       #       #   #   ",
    " ###    #   #   ####     ###    ####    #####   #        ####   ",

    "#   #    ###        #   #   #   #       #   #   #   #    ###    ",
    "#   #     #         #   #  #    #       ## ##   ##  #   #   #   ",
    "#   #     #         #   # #     #       # # #   ##  #   #   #   ",
    "#####     #         #   ##      #       # # #   # # #   #   #   ",
    "#   #     #     #   #   # #     #       #   #   #  ##   #   #   ",
    "#   #     #     #   #   #  #    #       #   #   #  ##   #   #   ",
    "#   #    ###     ###    #   #   #####   #   #   #   #    ###    ",

    "####     ###    ####     ####   #####   #   #   #   #   #   #   ",
    "#   #   #   #   #   #   #         #     #   #   #   #   #   #   ",
    "#   #   #   #   #   #   #         #     #   #   #   #   #   #   ",
    "####    #   #   ####     ###      #     #   #   #   #   # # #   ",
    "#       # # #   # #         #     #     #   #    # #    # # #   ",
    "#       #  #    #  #        #     #     #   #    # #    # # #   ",
    "#        ## #   #   #   ####      #      ###      #      # #    ",

    "#   #   #   #   #####    ###    #        ###      #             ",
    "#   #   #   #       #    #      #          #     # #            ",
    " # #     # #       #     #       #         #    #   #           ",
    "  #       #       #      #        #        #                    ",
    " # #      #      #       #         #       #                    ",
    "#   #     #     #        #          #      #                    ",
    "#   #     #     #####    ###        #    ###            #####   ",

    " #              #                   #             ##            ",
    "  #             #                   #            #       ####   ",
    "   #     ###    ####     ####    ####    ###     #      #   #   ",
    "            #   #   #   #       #   #   #   #   ####    #   #   ",
    "         ####   #   #   #       #   #   #####    #       ####   ",
    "        #   #   #   #   #       #   #   #        #          #   ",
    "         ####   ####     ####    ####    ###     #       ###    ",

    "#         #        #    #        ##                             ",
    "#                       #         #                             ",
    "####     ##       ##    #  #      #     ## #    ####     ###    ",
    "#   #     #        #    # #       #     # # #   #   #   #   #   ",
    "#   #     #        #    ###       #     # # #   #   #   #   #   ",
    "#   #     #     #  #    #  #      #     # # #   #   #   #   #   ",
    "#   #    ###     ##     #   #    ###    # # #   #   #    ###    ",

    "                                 #                              ",
    "####     ####                    #                              ",
    "#   #   #   #   # ##     ####   ####    #   #   #   #   #   #   ",
    "#   #   #   #   ##  #   #        #      #   #   #   #   # # #   ",
    "####     ####   #        ###     #      #   #   #   #   # # #   ",
    "#           #   #           #    #      #   #    # #    # # #   ",
    "#           #   #       ####      ##     ####     #      # #    ",

    "                           ##     #     ##              #####   ",
    "        #   #             #       #       #             #   #   ",
    "#   #   #   #   #####     #       #       #      #      #   #   ",
    " # #    #   #      #     #        #        #    # # #   #   #   ",
    "  #      ####     #       #       #       #        #    #   #   ",
    " # #        #    #        #       #       #             #   #   ",
    "#   #    ###    #####      ##     #     ##              #####   ",
};
// clang-format on

bool is_ink(int glyph, int x, int y)
{
    // The outline test asks about points up to one pixel outside the cell, so x may be -1 to 8 and
    // y -1 to 9. Without this check, x = 0 would read the glyph to the left or before the string,
    // and y = 8 the first row of the next group.
    if (x < 1 || x >= FONT_WIDTH || y < 1 || y > GLYPH_HEIGHT)
        return false;
    // The division drops the remainder before the multiplication, giving the group's first string.
    // For 'A', glyph 33, that is 33 / 8 * 7 = 28, and y = 1 reads string 28 itself.
    const std::string_view row = font[glyph / GLYPHS_PER_GROUP * GLYPH_HEIGHT + y - 1];
    // For 'A', 33 % 8 * 8 = 8, so x = 1 to 7 read characters 8 to 14. The eighth column of a
    // glyph's place in the table is never read, so ink put there would not show.
    return row[glyph % GLYPHS_PER_GROUP * FONT_WIDTH + x - 1] == '#';
}

// Diagonal neighbours do not count, which leaves the outline's corners open. Above the top bar of
// 'A', whose ink is at x = 2 to 4, row 0 is outlined at those three places and not at x = 1 or 5.
bool touches_ink(int glyph, int x, int y)
{
    // At the edges of the cell some of these points lie outside it; is_ink answers false for them.
    return is_ink(glyph, x - 1, y) || is_ink(glyph, x + 1, y) || is_ink(glyph, x, y - 1) ||
           is_ink(glyph, x, y + 1);
}

} // namespace

// Nothing is clipped: the caller must leave room for FONT_WIDTH by FONT_HEIGHT pixels at
// `position`. Pixels that are neither ink nor outline keep what the buffer held.
void DisplayChar(uint16_t *position, char character)
{
    // The mask also makes the result the same whether `char` is signed or not: 0xC1 becomes 0x41,
    // glyph 33. The glyph number then lies between -32 and 95.
    const int glyph = (character & 0x7F) - FIRST_CHARACTER;
    // A negative number would index before the table. The upper end needs no check, since 95 is
    // the last of the table's 96 glyphs.
    if (glyph < 0)
        return;
    // Ink is tested before the outline because an ink pixel mostly has ink beside it and would
    // otherwise turn black. `position` moves down a buffer line per row, counted in pixels, not
    // bytes; it is a copy, so the caller's pointer stays put.
    for (int y = 0; y < FONT_HEIGHT; y++, position += GFX.PixelsPerLine) {
        for (int x = 0; x < FONT_WIDTH; x++) {
            if (is_ink(glyph, x, y))
                position[x] = Settings.DisplayColour;
            else if (touches_ink(glyph, x, y))
                position[x] = 0;
        }
    }
}

} // namespace snes
