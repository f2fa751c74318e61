/*
 * Computes one output line, or one line's sprite overflow bits, directly from registers and
 * memories. `reference_line` first rewrites the registers where pseudo hi-res applies, builds a
 * `LineModel` on them, has `place_sprites` fill the model's row of sprite pixels, and then asks
 * `pixel` for each column unless the screen is blanked. `pixel` gets the frontmost layer of each
 * screen from `front`, which works out backgrounds on demand but reads sprites from that row, and
 * blends the two in RGB565. The row must therefore be filled before the first call to `pixel`.
 */
#include "reference_picture.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace snes {
namespace {

// These number on from backgrounds 0 to 3 and double as bit numbers in the layer and colour math
// registers. Slot 5 is the backdrop for colour math but the colour window in the window registers.
constexpr int OBJ = 4, BACKDROP = 5, COLOUR_WINDOW = 5;

struct Pixel {
    uint16_t colour;
    int layer;
    int priority = 0;
    bool may_blend = true;
};

using MaybePixel = std::optional<Pixel>;

uint16_t to_565(int colour)
{
    return (colour & 31) << 11 | (colour >> 5 & 31) << 6 | (colour >> 10 & 31);
}

struct LineModel {
    const PictureMemories &memory;
    const LineRegisters &r;
    int line, field;
    int mode = r[BGMODE] & 7;
    bool hires = mode == 5 || mode == 6;
    bool pseudo_hires = false; ///< set by `as_pseudo_hires`
    std::array<MaybePixel, 256> sprites{};

    int vram(int address) const { return memory.vram[address & 0xFFFF]; }

    /// Habit: the brightness scales the colours before colour math, and leaves direct colours.
    uint16_t palette_colour(int colour) const
    {
        const int brightness = r[INIDISP] & 15;
        int scaled = 0;
        for (int shift = 0; shift < 15; shift += 5)
            scaled |= ((colour >> shift & 31) * brightness + 7) / 15 << shift;
        return to_565(scaled);
    }

    // Planes lie in pairs, 16 bytes to a pair and two bytes to a row, so plane 5 of row 3 is at 32
    // + 6 + 1 = 39. The highest bit is the leftmost pixel.
    int tile_pixel(int address, int bits, int x, int y) const
    {
        int index = 0;
        for (int plane = 0; plane < bits; plane++)
            index |= (vram(address + plane / 2 * 16 + y * 2 + plane % 2) >> (7 - x) & 1) << plane;
        return index;
    }

    uint16_t colour_of_byte(int index) const
    {
        if (r[CGWSEL] & 1)
            return to_565((index & 7) << 2 | (index >> 3 & 7) << 7 | (index >> 6) << 13);
        return palette_colour(memory.cgram[index]);
    }

    int map_entry(int layer, int column, int row) const
    {
        const int setup = r[BG1SC + layer];
        const int across = setup & 1 ? 2 : 1, down = setup & 2 ? 2 : 1;
        // Screens of 32 by 32 entries run across, then down, and wrap past the last. With both
        // size bits set, row 40 and column 70 fall in screen 1 * 2 + 0 = 2, at row 8 and column 6.
        const int screen = row / 32 % down * across + column / 32 % across;
        const int word = (setup >> 2) * 1024 + screen * 1024 + row % 32 * 32 + column % 32;
        return vram(2 * word) | vram(2 * word + 1) << 8;
    }

    void apply_column_offsets(int layer, int x, int &hofs, int &vofs) const
    {
        // Columns are counted after the fine scroll: with hofs 3, x = 4 is still column 0, which
        // keeps the layer's own scroll, and x = 5 begins column 1, which takes the first entry
        // from BG3's scroll position.
        const int column = (x + hofs % 8) / 8;
        if (column == 0)
            return;
        const int row = r.vofs[2] / 8;
        int horizontal = map_entry(2, column - 1 + r.hofs[2] / 8, row);
        int vertical = map_entry(2, column - 1 + r.hofs[2] / 8, row + 1);
        // Mode 4 has one entry per column, whose top bit makes it vertical. The subtraction then
        // leaves 0 for the horizontal offset, or the entry itself when that bit is clear.
        if (mode == 4) {
            vertical = horizontal & 0x8000 ? horizontal : 0;
            horizontal -= vertical;
        }
        if (horizontal & 0x2000 << layer)
            hofs = (horizontal & 0x3F8) + hofs % 8;
        if (vertical & 0x2000 << layer)
            vofs = vertical & 0x3FF;
    }

    MaybePixel background(int layer, int x) const
    {
        constexpr int BITS[7][4] = {{2, 2, 2, 2}, {4, 4, 2}, {4, 4}, {8, 4}, {8, 2}, {4, 2}, {4}};
        const int bits = BITS[mode][layer];
        if (bits == 0)
            return {};
        int y = hires && r[SETINI] & 1 ? 2 * line + field : line;
        int hofs = r.hofs[layer], vofs = r.vofs[layer];
        // Snapping comes before scrolling, so blocks align to the screen and not to the map: size
        // 4 turns x = 10 into 8. In hi-res the width doubles, because x then counts half pixels.
        if (r[MOSAIC] >> layer & 1) {
            const int size = (r[MOSAIC] >> 4) + 1;
            x -= x % (size << hires);
            y -= y % size;
        }
        if (mode == 2 || mode == 4)
            apply_column_offsets(layer, x, hofs, vofs);
        x += hofs << hires;
        y += vofs + 1;

        const int height = r[BGMODE] >> (4 + layer) & 1 ? 16 : 8, width = hires ? 16 : height;
        const int entry = map_entry(layer, x / width, y / height);
        x = entry & 0x4000 ? width - 1 - x % width : x % width;
        y = entry & 0x8000 ? height - 1 - y % height : y % height;
        const int tile = (entry + x / 8 + y / 8 * 16) & 0x3FF;
        const int base = (r[BG12NBA + layer / 2] >> layer % 2 * 4 & 15) * 0x2000;
        const int index = tile_pixel(base + tile * bits * 8, bits, x % 8, y % 8);
        if (index == 0)
            return {};
        const int palette = (mode == 0 ? 32 * layer : 0) + ((entry >> 10 & 7) << bits);
        return Pixel{bits == 8 ? colour_of_byte(index)
                               : palette_colour(memory.cgram[palette + index]),
                     layer, entry >> 13 & 1};
    }

    /// Habits: nothing is rounded, and the fill outside the plane follows the screen.
    int plane_pixel(int x) const
    {
        // `signed13` extends the sign from bit 12, so 0x1FFF is -1. `clip` keeps ten bits and the
        // sign, so 1500 becomes 476 and -1025 becomes -1.
        const auto signed13 = [](int value) { return (value & 0xFFF) - (value & 0x1000); };
        const auto clip = [](int value) { return (value & 0x3FF) - (value < 0 ? 1024 : 0); };
        const int cx = signed13(r.matrix[4]), cy = signed13(r.matrix[5]);
        const int column = r[M7SEL] & 1 ? 255 - x : x;
        const int sx = clip(signed13(r.hofs[0]) - cx) + column;
        const int sy = clip(signed13(r.vofs[0] + 1) - cy) + (r[M7SEL] & 2 ? 255 - line : line);
        const int px = cx + ((r.matrix[0] * sx + r.matrix[1] * sy) >> 8);
        const int py = cy + ((r.matrix[2] * sx + r.matrix[3] * sy) >> 8);
        if (r[M7SEL] & 0x80 && (std::min(px, py) < 0 || std::max(px, py) > 1023))
            return r[M7SEL] & 0x40 ? vram(((cy + sy) & 7) * 16 + (column + r.hofs[0]) % 8 * 2 + 1)
                                   : 0;
        // Even bytes hold the map and odd bytes the pixels. Position (20, 9) reads the map at 256
        // + 4 = 260, then byte 16 + 8 + 1 = 25 of that character.
        const int character = vram((py & 1023) / 8 * 256 + (px & 1023) / 8 * 2);
        return vram(character * 128 + (py & 7) * 16 + (px & 7) * 2 + 1);
    }

    /// Habit: the extended background replaces BG1, and takes its place and its colour math.
    MaybePixel mode7(int layer, int x, int enabled) const
    {
        // With the extension, bit 7 is the priority and not part of the colour: 0x85 is colour 5
        // in BG2's place with priority, while 0x05 takes BG1's place, or BG2's if BG1 is not
        // enabled.
        const bool extended = r[SETINI] & 0x40 && enabled & 2;
        const int pixel = plane_pixel(x), index = extended ? pixel & 0x7F : pixel;
        if (layer != (extended ? 1 : 0) || index == 0)
            return {};
        const bool high = pixel != index;
        return Pixel{colour_of_byte(index), high || !(enabled & 1) ? 1 : 0, high};
    }

    struct Sprite {
        const uint8_t *bytes;
        int x, width, row;
    };

    /// Habits: a vertical flip goes by the width, and a tile at x = 256 is fetched.
    std::vector<Sprite> list_sprites(int &met) const
    {
        constexpr int WIDTHS[8][2] = {{8, 16},  {8, 32},  {8, 64},  {16, 32},
                                      {16, 64}, {32, 64}, {16, 32}, {16, 32}};
        std::vector<Sprite> listed;
        met = 0;
        for (int i = 0; i < 128; i++) {
            const int first = r[OAMADDH] & 0x80 ? r[OAMADDL] / 2 : 0;
            const int number = (i + first + (r.sprites_rotate_by_line ? line : 0)) % 128;
            const uint8_t *bytes = &memory.oam[4 * number];
            const int extra = memory.oam[512 + number / 4] >> number % 4 * 2;
            const int select = r[OBSEL] >> 5, large = extra >> 1 & 1, width = WIDTHS[select][large];
            const int height = select == 6 || (select == 7 && !large) ? 2 * width : width;
            // The extra bit makes x negative: 250 becomes -6. Only 0 goes to 256 instead of -256,
            // so such an object still counts towards the limits although it shows nothing.
            const int x = bytes[0] + (extra & 1 ? (bytes[0] == 0 ? 256 : -256) : 0);
            const int row = (line - bytes[1]) & 0xFF;
            // `met` goes on counting past the 32 that are listed, for `obj_overflow`. The flip
            // mirrors each square half of a tall object in place: row 20 of a 16 by 32 object
            // becomes 27.
            if (row < height && x > -width && met++ < 32)
                listed.push_back({bytes, x, width, bytes[3] & 0x80 ? row ^ (width - 1) : row});
        }
        return listed;
    }

    static bool fetched(int x) { return x > -8 && x <= 256; }

    void place_sprites()
    {
        int met;
        const std::vector<Sprite> listed = list_sprites(met);
        int budget = 34;
        // Going backwards lets earlier objects overwrite later ones. It also spends the 34 tiles
        // on the last listed objects first, so a crowded line loses tiles of the objects in front.
        for (auto sprite = listed.rbegin(); sprite != listed.rend(); ++sprite) {
            for (int left = 0; left < sprite->width; left += 8) {
                const int x = sprite->x + left;
                if (fetched(x) && budget-- > 0)
                    place_tile(sprite->bytes, x, left, sprite->width, sprite->row);
            }
        }
    }

    uint8_t obj_overflow() const
    {
        int met, tiles = 0;
        for (const Sprite &sprite : list_sprites(met)) {
            for (int left = 0; left < sprite.width; left += 8)
                tiles += fetched(sprite.x + left);
        }
        return (met > 32 ? 0x40 : 0) | (tiles > 34 ? 0x80 : 0);
    }

    void place_tile(const uint8_t *bytes, int screen_x, int left, int width, int row)
    {
        const int sheet =
            (r[OBSEL] & 7) * 0x4000 + (bytes[3] & 1) * ((r[OBSEL] >> 3 & 3) + 1) * 0x2000;
        const int palette = bytes[3] >> 1 & 7;
        for (int i = 0; i < 8; i++) {
            const int x = bytes[3] & 0x40 ? width - 1 - left - i : left + i;
            // Names wrap within a sheet of 16 by 16 tiles, column and row separately: the tile to
            // the right of 0x1F is 0x10, not 0x20.
            const int tile = (bytes[2] / 16 + row / 8) % 16 * 16 + (bytes[2] + x / 8) % 16;
            const int index = tile_pixel(sheet + tile * 32, 4, x % 8, row % 8);
            // Index 0 leaves what an object further back put there. Outside pseudo hi-res, only
            // palettes 4 to 7 take colour math.
            if (index != 0 && screen_x + i >= 0 && screen_x + i < 256)
                sprites[screen_x + i] = {palette_colour(memory.cgram[128 + 16 * palette + index]),
                                         OBJ, bytes[3] >> 4 & 3, palette >= 4 || pseudo_hires};
        }
    }

    /// Nothing when the layer uses neither window.
    std::optional<bool> in_window(int layer, int x) const
    {
        // Each layer has four bits: inversion and use of window 1, then of window 2. A left edge
        // beyond the right one makes an empty window, which inversion turns into the whole line.
        const int select = r[W12SEL + layer / 2] >> layer % 2 * 4;
        const bool one = (x >= r[WH0] && x <= r[WH1]) != ((select & 1) != 0);
        const bool two = (x >= r[WH2] && x <= r[WH3]) != ((select & 4) != 0);
        const bool both[] = {one || two, one && two, one != two, one == two};
        if (select & 2)
            return select & 8 ? both[r[WBGLOG + layer / 4] >> layer % 4 * 2 & 3] : one;
        return select & 8 ? std::optional(two) : std::nullopt;
    }

    /// Habit: without a window, "inside only" and "outside only" both mean everywhere.
    bool colour_window_allows(int setting, int x) const
    {
        const std::optional<bool> inside = in_window(COLOUR_WINDOW, x >> hires);
        return setting != 3 && (setting == 0 || !inside || *inside == (setting == 1));
    }

    /// From front to back: digits are sprite priorities, letters backgrounds, capitals their
    /// tiles with priority.
    std::string_view order() const
    {
        if (mode == 1 && r[BGMODE] & 8)
            return "C3AB2ab10c";
        return mode < 2 ? "3AB2ab1CD0cd" : "3A2B1a0b";
    }

    MaybePixel front(int screen, int x, int enabled) const
    {
        // The rank is the place in `order`, lower being nearer: in mode 0 a sprite of priority 2
        // has rank 3 and BG1 without priority has 4, so the sprite wins.
        const auto rank = [this](const Pixel &pixel) {
            return order().find(pixel.layer == OBJ ? '0' + pixel.priority
                                                   : (pixel.priority ? 'A' : 'a') + pixel.layer);
        };
        MaybePixel best;
        for (int layer = 0; layer <= OBJ; layer++) {
            if (!(enabled >> layer & 1) ||
                (r[TMW + screen] >> layer & 1 && in_window(layer, x >> hires) == true))
                continue;
            const MaybePixel pixel = layer == OBJ ? sprites[x >> hires]
                                     : mode == 7  ? mode7(layer, x, enabled)
                                                  : background(layer, x);
            if (pixel && (!best || rank(*pixel) < rank(*best)))
                best = pixel;
        }
        return best;
    }

    /// Tiles and the backdrop are halved against the fixed colour. Habit: Mode 7 and mosaics are
    /// not.
    bool halves_fixed_colour(int layer) const
    {
        // A mosaic of size 1 does not count as one. If the sub screen is selected but empty here,
        // the fixed colour stands in for it unhalved.
        const bool mosaic = r[MOSAIC] >> layer & 1 && r[MOSAIC] >> 4;
        return !(r[CGWSEL] & 2) && (layer == OBJ || layer == BACKDROP || (mode != 7 && !mosaic));
    }

    uint16_t pixel(int x) const
    {
        const int math = r[CGADSUB], math_setting = r[CGWSEL] >> 4 & 3;
        // `colour_window_allows` lets "inside only" pass without a window, so that case is refused
        // here. Whether a window is in use does not depend on x, so 0 will do.
        const bool blends = math & 0x3F && colour_window_allows(math_setting, x) &&
                            (math_setting != 1 || in_window(COLOUR_WINDOW, 0).has_value());
        const MaybePixel behind = front(1, x, blends && r[CGWSEL] & 2 ? r[TS] : 0);
        // Habit: where the main screen is black, the sub screen's layers show as they are.
        if (!colour_window_allows(r[CGWSEL] >> 6, x))
            return behind ? behind->colour : 0;

        const Pixel main = front(0, x, r[TM]).value_or(Pixel{palette_colour(r.backdrop), BACKDROP});
        const int math_bit = mode == 7 && main.layer < OBJ ? 0 : main.layer;
        // Habit: the layers of modes 5 and 6 take no colour math.
        if (!blends || !(math >> math_bit & 1) || !main.may_blend ||
            (hires && main.layer != BACKDROP))
            return main.colour;
        // Habit: under the colour window, a black backdrop that the fixed colour is added to
        // stays black.
        if (main.layer == BACKDROP && !behind && main.colour == 0 && !(math & 0xC0) &&
            r[CGWSEL] >> 6 != 0 && in_window(COLOUR_WINDOW, 0))
            return 0;
        // Subtraction contributes 2 and halving 1, so the result relies on the order in which
        // `Blend` declares its values.
        const bool half = math & 0x40 && (behind || halves_fixed_colour(main.layer));
        return reference_blend(static_cast<Blend>((math >> 6 & 2) | half), main.colour,
                               behind ? behind->colour : palette_colour(r.fixed_colour));
    }
};

/// Habit: subtraction works on the components without their lowest bits, and stops at 1.
int blend_component(Blend blend, int a, int b, int most)
{
    // Difference cannot go negative: 20 - 9 gives 11, but where a / 2 does not exceed b / 2 only
    // the lowest bits count, so 5 - 9 gives 1 and 4 - 5 gives 0.
    switch (blend) {
    case Blend::Sum:
        return std::min(a + b, most);
    case Blend::HalfSum:
        return (a + b) / 2;
    case Blend::Difference:
        return a / 2 > b / 2 ? a - b : 1 + a % 2 - b % 2;
    default:
        return std::max(a / 2 - b / 2, 0);
    }
}

/// Habit: pseudo hi-res, which interleaves the two screens, is drawn as their mean: the
/// backgrounds of both screens half added to those of the main screen and to all sprites. It
/// applies where the screens' backgrounds differ and no colour math is set. The sub screen's
/// windows cut only the layers that TS has.
LineRegisters as_pseudo_hires(const LineRegisters &registers, bool &applies)
{
    LineRegisters r = registers;
    applies = r[SETINI] & SETINI_PSEUDO_HIRES && (r[TM] ^ r[TS]) & 0x0F && !(r[CGADSUB] & 0x3F);
    if (applies) {
        // TM is cut first, so the next line must read it from `registers`. TM 0x13 and TS 0x02
        // become 0x12 and 0x03: the main screen keeps its sprites and the shared backgrounds, the
        // sub screen gets the backgrounds of both.
        r[TM] &= r[TS] | 0xF0;
        r[TS] |= registers[TM] & 0x0F;
        r[TSW] &= registers[TS];
        r[CGWSEL] |= 2;
        r[CGADSUB] = 0x5F;
    }
    return r;
}

} // namespace

uint16_t reference_blend(Blend blend, uint16_t a, uint16_t b)
{
    int result = 0;
    for (const auto &[shift, most] : {std::pair(11, 31), {5, 63}, {0, 31}})
        result |= blend_component(blend, a >> shift & most, b >> shift & most, most) << shift;
    return result;
}

std::vector<uint16_t> reference_line(const PictureMemories &memories,
                                     const LineRegisters &registers, int line, int field)
{
    bool pseudo_hires;
    const LineRegisters effective = as_pseudo_hires(registers, pseudo_hires);
    LineModel model = {memories, effective, line, field};
    // This must be set before `place_sprites`, which works it into each sprite pixel's
    // `may_blend`. The model only refers to `effective`, which has to outlive it.
    model.pseudo_hires = pseudo_hires;
    model.place_sprites();
    std::vector<uint16_t> pixels(256 << model.hires);
    for (size_t x = 0; x < pixels.size() && !(registers[INIDISP] & 0x80); x++)
        pixels[x] = model.pixel(x);
    return pixels;
}

uint8_t reference_obj_overflow(const PictureMemories &memories, const LineRegisters &registers,
                               int line)
{
    // Counting needs no `place_sprites`, and field 0 will do because the sprite list does not
    // depend on the field.
    return LineModel{memories, registers, line, 0}.obj_overflow();
}

} // namespace snes
