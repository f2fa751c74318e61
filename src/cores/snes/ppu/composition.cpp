// One batch of lines: the backdrop, the sub and main screens, colour math on their final pixels,
// and the enlarging of lines that share their frame with hi-res or interlaced ones.

#include "cores/snes/ppu/colour_math.h"
#include "cores/snes/ppu/four_bytes.h"
#include "cores/snes/ppu/layers.h"
#include "cores/snes/ppu/mode7.h"
#include "cores/snes/ppu/renderer.h"
#include "cores/snes/ppu/sprites.h"
#include "cores/snes/ppu/tile_drawers.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/utils/bit_fields.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace snes {
namespace {

constexpr uint16_t BLACK = 0;
constexpr BandList WHOLE_LINE = {{{{0, SCREEN_WIDTH}}}, 1};

/// Calls `action(line, offset, width)` for each of the bands on each buffer line that the batch
/// draws, where `line` is the console's line.
template <typename Action> void for_each_run(const BandList &bands, Action action)
{
    const int doubled = draws_hires();
    const int fields = draws_both_fields();
    const int step = GFX.PixelsPerLine >> fields;
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        for (int field = 0, start = line * GFX.PixelsPerLine; field <= fields; field++) {
            for (const Band &band : bands)
                action(line, start + (band.left << doubled), (band.right - band.left) << doubled);
            start += step;
        }
    }
}

/// Pairs of pixels from `pixel`, which is aligned, to `end`, `turn` pixels a turn.
template <int turn>
[[gnu::always_inline]] inline uint16_t *fill_turns(uint16_t *pixel, const uint16_t *end,
                                                   uint32_t pair)
{
    for (; end - pixel >= turn; pixel += turn) {
#pragma GCC unroll 64
        for (int i = 0; i < turn; i += 2)
            std::memcpy(std::assume_aligned<sizeof(uint32_t)>(pixel + i), &pair, sizeof(pair));
    }
    return pixel;
}

/// Two pixels at a time where the first is aligned: half a line a turn, then 32 pixels.
[[gnu::always_inline]] inline void fill(uint16_t *pixel, int width, uint16_t colour)
{
    uint16_t *const end = pixel + width;
    if (reinterpret_cast<uintptr_t>(pixel) % sizeof(uint32_t) != 0 && pixel != end)
        *pixel++ = colour;
    const uint32_t pair = colour * 0x10001u;
    pixel = fill_turns<32>(fill_turns<SCREEN_WIDTH / 2>(pixel, end, pair), end, pair);
    for (; end - pixel >= 2; pixel += 2)
        std::memcpy(std::assume_aligned<sizeof(uint32_t)>(pixel), &pair, sizeof(pair));
    if (pixel != end)
        *pixel = colour;
}

void fill_screen(const BandList &bands, uint16_t colour, uint16_t *screen = Screen)
{
    for_each_run(bands, [=](int, int offset, int width) { fill(screen + offset, width, colour); });
}

void fill_backdrop(const BandList &bands)
{
    for_each_run(bands, [](int line, int offset, int width) {
        fill(Screen + offset, width, LineLooks[line].backdrop());
    });
}

void fill_depth(uint8_t *buffer, const BandList &bands, uint8_t depth)
{
    for_each_run(bands,
                 [=](int, int offset, int width) { std::memset(buffer + offset, depth, width); });
}

void widen_line(uint16_t *line)
{
#pragma GCC unroll 8
    for (int x = SCREEN_WIDTH - 1; x >= 0; x--)
        line[2 * x] = line[2 * x + 1] = line[x];
}

void copy_buffer_line(int from, int to)
{
    std::memmove(Screen + to * GFX.BufferWidth, Screen + from * GFX.BufferWidth,
                 GFX.BufferWidth * sizeof(*Screen));
}

/// When hi-res or interlace begins within a frame, enlarges the lines already drawn to match.
void enlarge_frame()
{
    if ((is_hires_mode() || IPPU.Interlace) && !IPPU.DoubleWidth) {
        IPPU.DoubleWidth = true;
        IPPU.RenderedWidth = HIRES_WIDTH;
        for (int line = 0; line < GFX.FirstLine; line++)
            widen_line(Screen + line * GFX.BufferWidth);
    }
    if (IPPU.Interlace && !IPPU.DoubleHeight) {
        IPPU.DoubleHeight = true;
        IPPU.RenderedHeight = 2 * PPU.ScreenHeight;
        for (int line = GFX.FirstLine - 1; line >= 0; line--) {
            copy_buffer_line(line, 2 * line + 1);
            copy_buffer_line(line, 2 * line);
        }
    }
}

/// Brings the batch's lines to the frame's size where the mode has drawn them smaller.
void enlarge_batch()
{
    if (!IPPU.DoubleWidth || draws_both_fields())
        return;
    for (int line = GFX.FirstLine; line <= GFX.LastLine; line++) {
        if (!draws_hires())
            widen_line(Screen + line * GFX.PixelsPerLine);
        if (IPPU.DoubleHeight)
            copy_buffer_line(2 * line, 2 * line + 1);
    }
}

/// Pseudo hi-res interleaves the pixels of the two screens, which a television shows as their
/// mean. It is drawn as that: the layers common to both screens, half added to all the layers.
void take_registers()
{
    GFX.Reg212C = shadow(TM);
    GFX.Reg212D = shadow(TS);
    GFX.Reg2130 = shadow(CGWSEL);
    GFX.Reg2131 = shadow(CGADSUB);
    GFX.PseudoHiRes = shadow(SETINI) & SETINI_PSEUDO_HIRES &&
                      (GFX.Reg212C ^ GFX.Reg212D) & ALL_BACKGROUNDS &&
                      !(GFX.Reg2131 & (ALL_LAYERS | CGADSUB_BACKDROP));
    if (GFX.PseudoHiRes) {
        GFX.Reg212C &= shadow(TS) | ~ALL_BACKGROUNDS;
        GFX.Reg212D |= shadow(TM) & ALL_BACKGROUNDS;
        GFX.Reg2130 |= CGWSEL_SUB_SCREEN;
        GFX.Reg2131 = CGADSUB_HALF | ALL_LAYERS;
    }
}

bool uses_colour_math()
{
    const ColourWindowMode mode = sub_window_mode(GFX.Reg2130);
    return GFX.Reg2131 & (ALL_LAYERS | CGADSUB_BACKDROP) && mode != ColourWindowMode::Nowhere &&
           (mode != ColourWindowMode::Inside || GFX.SubClip.colour_window_used);
}

void draw_without_colour_math()
{
    if (GFX.MainClip.colour_window_used)
        fill_screen(WHOLE_LINE, BLACK);
    if (!MainScreenHidesBackdrop() && !Mode7PaintsBackdrop())
        fill_backdrop(GFX.MainClip.layers[LAYER_COLOUR]);
    fill_depth(MainDepth, WHOLE_LINE, DEPTH_EMPTY);
    RenderScreen(ScreenPass::Main);
}

/// Adding black changes nothing.
bool fixed_colour_kept(ColourMath math)
{
    return GFX.FixedColour == BLACK && (math == ColourMath::Add || math == ColourMath::AddHalf);
}

void draw_sub_screen()
{
    GFX.FixedColour = colour_at(PPU.FixedRed | PPU.FixedGreen << 5 | PPU.FixedBlue << 10,
                                LineLooks[GFX.FirstLine].Levels);
    if (GFX.SubClip.colour_window_used)
        fill_depth(SubDepth, WHOLE_LINE, DEPTH_EMPTY);
    const BandList &fixed_colour_bands = GFX.SubClip.layers[LAYER_COLOUR];
    fill_depth(SubDepth, fixed_colour_bands, DEPTH_FIXED_COLOUR);
    // Colour math then takes the sub screen's pixel as it is, layer or fixed colour. A background
    // alone there can put the fixed colour in its holes as it is drawn.
    const ColourMath math = selected_colour_math();
    const bool layers = GFX.Reg2130 & CGWSEL_SUB_SCREEN;
    ScreenPass pass = ScreenPass::Sub;
    if (treats_fixed_colour_as_layer(math) && !fixed_colour_kept(math)) {
        if (layers && SubScreenFillsHoles(fixed_colour_bands))
            pass = ScreenPass::SubFillingHoles;
        else
            fill_screen(fixed_colour_bands, GFX.FixedColour, SubScreen);
    }
    if (layers)
        RenderScreen(pass);
}

/// When every layer of the sub screen is on the main screen too, in the same bands, the sub screen
/// holds what they show of themselves on the main screen, so they are drawn there alone. Mode 7
/// is left out, because its depths depend on which of its layers a screen has.
uint8_t shared_layers()
{
    if (!(GFX.Reg2130 & CGWSEL_SUB_SCREEN) || PPU.BgMode == MODE_7)
        return 0;
    const uint8_t main = GFX.Reg212C & ~PPU.BgForced & ALL_LAYERS;
    const uint8_t sub = GFX.Reg212D & ~PPU.BgForced & ALL_LAYERS;
    if (sub & ~main)
        return 0;
    for (int layer = LAYER_BG1; layer <= LAYER_OBJ; layer++) {
        if (has_layer(sub, layer) &&
            !same_bands(GFX.MainClip.layers[layer], GFX.SubClip.layers[layer]))
            return 0;
    }
    return sub;
}

/// Where the colour window turns the main screen black, the sub screen's layers show through.
void show_sub_screen(int, int offset, int width)
{
#pragma GCC unroll 4
    for (int at = offset; at < offset + width; at++)
        Screen[at] = SubDepth[at] >= LOWEST_LAYER_DEPTH ? SubScreen[at] : BLACK;
}

/// Marks the main screen's depths with the backdrop's colour math, line by line. The backdrop is
/// halved against the fixed colour as tiles are. Under a colour window, adding to a black backdrop
/// leaves it at the sub screen's layers.
void mark_backdrop()
{
    const bool blends = GFX.Reg2131 & CGADSUB_BACKDROP;
    const PixelMath math = blends ? PIXEL_TILE_MATH : PIXEL_KEPT;
    const bool may_be_shown =
        blends && GFX.MainClip.colour_window_used && selected_colour_math() == ColourMath::Add;
    for_each_run(WHOLE_LINE, [=](int line, int offset, int width) {
        const bool black = may_be_shown && LineLooks[line].backdrop() == BLACK;
        std::memset(MainDepth + offset, depth_of(BACKDROP_RANK, black ? PIXEL_ADDS_LAYERS : math),
                    width);
    });
}

/// The operation of PIXEL_MATH, for that of PIXEL_TILE_MATH.
constexpr ColourMath untiled(ColourMath math)
{
    if (math == ColourMath::FixedAddHalf)
        return ColourMath::AddHalf;
    return math == ColourMath::FixedSubHalf ? ColourMath::SubHalf : math;
}

template <ColourMath math> uint32_t blended(uint32_t colour, uint8_t behind, uint32_t sub)
{
    if (behind >= LOWEST_LAYER_DEPTH)
        return against_layer<math>(colour, sub);
    if (behind == DEPTH_FIXED_COLOUR)
        return against_fixed_colour<math>(colour);
    return colour;
}

/// The final pixel where the main screen has `colour` at `depth`. With shared layers the sub
/// screen's pixel is the main screen's where it is in front, which only a layer can be.
template <ColourMath math, bool shared>
[[gnu::always_inline]] inline uint32_t final_pixel(uint32_t colour, uint8_t depth, uint8_t behind,
                                                   uint32_t sub)
{
    if (shared && behind > depth) {
        depth = behind;
        colour = sub;
    }
    switch (depth & PIXEL_MATH_MASK) {
    case PIXEL_KEPT:
        return colour;
    case PIXEL_TILE_MATH:
        return blended<math>(colour, behind, sub);
    case PIXEL_MATH:
        return blended<untiled(math)>(colour, behind, sub);
    default:
        return behind >= LOWEST_LAYER_DEPTH ? sum(colour, sub) : colour;
    }
}

template <ColourMath math, bool shared>
[[gnu::always_inline]] inline void finish_pixel(PixelCursor main, int x)
{
    main.screen[x] = static_cast<uint16_t>(
        final_pixel<math, shared>(main.screen[x], main.depth[x], main.depth[x + SUB_SCREEN_DELTA],
                                  main.screen[x + SUB_SCREEN_DELTA]));
}

// Four pixels at a time, with their depths in a word: a test on all four answers in the top bit
// of each byte.
constexpr int GROUP_SIZE = sizeof(uint32_t);
static_assert(BUFFER_MARGIN % GROUP_SIZE == 0 && SUB_SCREEN_DELTA % GROUP_SIZE == 0,
              "a group at an offset that is a multiple of its size is aligned in all four buffers");

/// Bytes that are a layer's depth.
constexpr uint32_t layer_bytes(uint32_t depths)
{
    return bytes_at_least(depths, LOWEST_LAYER_DEPTH);
}

/// Bytes of `second` greater than those of `first`.
constexpr uint32_t greater_bytes(uint32_t first, uint32_t second)
{
    return ~((first | TOP_BITS) - second) & TOP_BITS;
}

/// Depths whose pixels take part in colour math.
constexpr uint32_t marked_bytes(uint32_t depths)
{
    return bytes_at_least(depths & in_every_byte(PIXEL_MATH_MASK), PIXEL_TILE_MATH);
}

constexpr bool has_byte(uint32_t bytes, int i)
{
    return bytes >> (8 * i + 7) & 1;
}

/// A word of the buffers, two pixels or four depths, through which they may be stored whatever
/// their own type.
using BufferWord [[gnu::may_alias]] = uint32_t;

template <typename T> T load_aligned(const void *from)
{
    T value;
    std::memcpy(&value, std::assume_aligned<sizeof(T)>(from), sizeof(T));
    return value;
}

/// Stored, not copied, a word takes its place at an offset from the group's pointer, where a copy
/// wanted its address in a register of its own: two instructions a group.
void store_aligned(void *to, uint32_t value)
{
    *static_cast<BufferWord *>(to) = value;
}

[[gnu::always_inline]] inline void copy_group(uint16_t *pixels, const uint16_t *from)
{
    std::memcpy(std::assume_aligned<sizeof(uint32_t)>(pixels),
                std::assume_aligned<sizeof(uint32_t)>(from), GROUP_SIZE * sizeof(*from));
}

/// The four pixels of a group that the sub screen has in front, with shared layers.
template <ColourMath math>
[[gnu::always_inline]] inline void take_sub_screen(uint16_t *pixels, const uint16_t *sub,
                                                   uint32_t behind, uint32_t taken)
{
    // A half sum of the sub screen's pixel with itself is that pixel.
    if (math == ColourMath::AddHalf && taken == TOP_BITS)
        return copy_group(pixels, sub);
    const uint32_t blending = marked_bytes(behind);
#pragma GCC unroll 4
    for (int i = 0; i < GROUP_SIZE; i++) {
        if (has_byte(taken, i))
            pixels[i] = static_cast<uint16_t>(math != ColourMath::AddHalf && has_byte(blending, i)
                                                  ? against_layer<math>(sub[i], sub[i])
                                                  : sub[i]);
    }
}

/// The pixels of a group marked in `blending` blend with the sub screen's, and those `taken` are
/// the sub screen's.
template <ColourMath math>
[[gnu::always_inline]] inline void blend_with_sub_screen(uint16_t *pixels, const uint16_t *sub,
                                                         uint32_t blending, uint32_t behind,
                                                         uint32_t taken)
{
#pragma GCC unroll 4
    for (int i = 0; i < GROUP_SIZE; i++) {
        if (has_byte(blending, i))
            pixels[i] = static_cast<uint16_t>(against_layer<math>(pixels[i], sub[i]));
    }
    if (taken)
        take_sub_screen<math>(pixels, sub, behind, taken);
}

/// Depths of backdrop pixels that add only the sub screen's layers.
constexpr uint32_t adding_layers_only(uint32_t depths)
{
    return (depths & depths >> 1 & in_every_byte(1)) << 7;
}

/// The pixels of a group one by one.
template <ColourMath math, bool shared> [[gnu::noinline]] void finish_group(PixelCursor group)
{
#pragma GCC unroll 4
    for (int i = 0; i < GROUP_SIZE; i++)
        finish_pixel<math, shared>(group, i);
}

/// The pixels from `x` up to `end` one by one.
template <ColourMath math, bool shared>
[[gnu::always_inline]] inline void finish_pixels(PixelCursor line, int x, int end)
{
    for (; x < end; x++)
        finish_pixel<math, shared>(line, x);
}

/// Where the aligned groups of four pixels of a run begin and end.
struct RunGroups {
    int first, end;
};

inline RunGroups groups_of(int offset, int width)
{
    const int first = std::min(width, -offset & (GROUP_SIZE - 1));
    return {first, first + (width - first) / GROUP_SIZE * GROUP_SIZE};
}

/// The masks of the whole pixels of a group's two words, for each set of its pixels.
using PairMasks = std::array<uint32_t, 2>;
constexpr auto PIXEL_MASKS = [] {
    std::array<PairMasks, 1 << GROUP_SIZE> masks{};
    for (size_t set = 0; set < masks.size(); set++) {
        for (int i = 0; i < GROUP_SIZE; i++) {
            if (set >> i & 1)
                masks[set][i / 2] |= 0xFFFFu << (16 * (i % 2));
        }
    }
    return masks;
}();

/// The masks of the pixels of a group whose bytes are marked in `bytes`.
[[gnu::always_inline]] inline const PairMasks &pixel_masks(uint32_t bytes)
{
    // The multiply gathers the top bits of the four bytes at the top of the word, byte i's at bit
    // 28 + i, and nothing else above bit 24: shifted down to bit 3, they are the entry's offset.
    uint32_t gather = 1 | 1 << 7 | 1 << 14 | 1 << 21;
    asm("" : "+r"(gather)); // one multiply, where the compiler would shift and add three times
    static_assert(sizeof(PairMasks) == 8);
    const uint32_t offset = bytes * gather >> 25;
    return *reinterpret_cast<const PairMasks *>(reinterpret_cast<const char *>(PIXEL_MASKS.data()) +
                                                offset);
}

/// Puts the sub screen's pixels of a group in place of the main screen's where they are `taken`. A
/// field insert for each costs the half add less than masks for them all.
[[gnu::always_inline]] inline void put_in_front(uint32_t (&fronts)[2], const uint32_t (&sub)[2],
                                                uint32_t taken)
{
#pragma GCC unroll 4
    for (int i = 0; i < GROUP_SIZE; i++) {
        if (has_byte(taken, i))
            fronts[i / 2] = i % 2 ? insert_field<16, 16>(fronts[i / 2], sub[i / 2] >> 16)
                                  : insert_field<0, 16>(fronts[i / 2], sub[i / 2]);
    }
}

/// The streams that a pass over groups walks: the main screen's pixels and depths, and the sub
/// screen's. A separate pointer for each lets several groups be reached by offsets from one step.
struct GroupCursor {
    uint16_t *pixels;
    uint8_t *depth;
    const uint16_t *sub;
    const uint8_t *behind;

    GroupCursor(uint16_t *main, uint8_t *main_depth)
        : pixels(main), depth(main_depth), sub(main + SUB_SCREEN_DELTA),
          behind(main_depth + SUB_SCREEN_DELTA)
    {
    }

    void advance(int by)
    {
        pixels += by;
        depth += by;
        sub += by;
        behind += by;
    }
};

/// Calls `group(cursor, offset)` for each group from `pixels` and `depth` up to `end`, four a turn
/// from one step of the pointers.
template <typename Group>
[[gnu::always_inline]] inline void for_each_group(uint16_t *pixels, uint8_t *depth,
                                                  const uint8_t *end, Group group)
{
    GroupCursor at(pixels, depth);
    for (; (end - at.depth) & (3 * GROUP_SIZE); at.advance(GROUP_SIZE))
        group(at, 0);
    for (; at.depth != end; at.advance(4 * GROUP_SIZE)) {
        group(at, 0);
        group(at, GROUP_SIZE);
        group(at, 2 * GROUP_SIZE);
        group(at, 3 * GROUP_SIZE);
    }
}

/// Colour math once for each final pixel of a run of the main screen's groups, for halving. Most
/// groups have a layer behind each pixel, or the fixed colour where `kept` says that adding it
/// changes nothing. Each of their pixels then either is the sub screen's, where a shared layer is
/// in front, or blends with it, or stays.
template <ColourMath math, bool shared, bool kept>
[[gnu::always_inline]] inline void finish_aligned_group(const GroupCursor &at, int offset)
{
    uint16_t *const pixels = at.pixels + offset;
    const uint16_t *const sub = at.sub + offset;
    const uint32_t depths = load_aligned<uint32_t>(at.depth + offset);
    const uint32_t behind = load_aligned<uint32_t>(at.behind + offset);
    const uint32_t layers = layer_bytes(behind);
    if (!kept && layers != TOP_BITS && bytes_at_least(behind, DEPTH_FIXED_COLOUR) & ~layers)
        return finish_group<math, shared>({pixels, at.depth + offset});
    // Only a layer's depth can exceed the main screen's, which is never below the backdrop's: the
    // pixels taken are the layers that do not stay behind.
    const uint32_t staying = shared ? ((depths | TOP_BITS) - behind) & layers : layers;
    if (!staying) {
        // Tested first, as the most common of the three.
        if (math == ColourMath::AddHalf && layers == TOP_BITS)
            return copy_group(pixels, sub);
        if (layers)
            take_sub_screen<math>(pixels, sub, behind, layers);
        return;
    }
    const uint32_t taken = layers ^ staying;
    // A pixel that is not taken blends where it is marked and has a layer behind it.
    if (math == ColourMath::AddHalf && (taken | (layers & marked_bytes(depths))) == TOP_BITS) {
        uint32_t fronts[2], subs[2];
#pragma GCC unroll 2
        for (int i = 0; i < 2; i++) {
            fronts[i] = load_aligned<uint32_t>(pixels + 2 * i);
            subs[i] = load_aligned<uint32_t>(sub + 2 * i);
        }
        if (taken)
            put_in_front(fronts, subs, taken);
#pragma GCC unroll 2
        for (int i = 0; i < 2; i++)
            store_aligned(pixels + 2 * i, half_sum_pairs(fronts[i], subs[i]));
        return;
    }
    blend_with_sub_screen<math>(pixels, sub, layers & ~taken & marked_bytes(depths), behind, taken);
}

template <ColourMath math, bool shared, bool kept>
void finish_groups(uint16_t *pixels, uint8_t *depth, const uint8_t *end)
{
    const auto group = [](const GroupCursor &at, int offset) __attribute__((always_inline))
    {
        finish_aligned_group<math, shared, kept>(at, offset);
    };
    for_each_group(pixels, depth, end, group);
}

template <ColourMath math, bool shared> void finish_run(int, int offset, int width)
{
    const PixelCursor line = {Screen + offset, MainDepth + offset};
    const auto [first, groups_end] = groups_of(offset, width);
    finish_pixels<math, shared>(line, 0, first);
    uint16_t *const pixels = line.screen + first;
    if (fixed_colour_kept(math))
        finish_groups<math, shared, true>(pixels, line.depth + first, line.depth + groups_end);
    else
        finish_groups<math, shared, false>(pixels, line.depth + first, line.depth + groups_end);
    finish_pixels<math, shared>(line, groups_end, width);
}

/// Whether every pixel that the layers shared with the sub screen draw there takes part in colour
/// math, as their marks say: a sprite's depends on its palette, and hi-res backgrounds take none.
bool SharedPixelsTakePart;

bool every_shared_pixel_takes_part(uint8_t shared)
{
    return !has_layer(shared, LAYER_OBJ) && (GFX.Reg2131 & shared) == shared && !is_hires_mode();
}

/// Adding four pixels at a time, two to a word: each pixel's front is the main screen's, or the sub
/// screen's where a shared layer is in front, and what it adds is the sub screen's pixel where it
/// takes part, or black. `everywhere`: the sub screen has the fixed colour wherever it has no
/// layer, and no backdrop adds layers alone. `shared_marked`: every pixel of the shared layers
/// takes part. `kept`: adding the fixed colour changes nothing.
template <bool shared, bool everywhere, bool shared_marked>
[[gnu::always_inline]] inline void add_group(const GroupCursor &at, int offset, bool kept,
                                             SumMasks sums)
{
    uint16_t *const pixels = at.pixels + offset;
    const uint32_t depths = load_aligned<uint32_t>(at.depth + offset);
    const uint32_t behind = load_aligned<uint32_t>(at.behind + offset);
    const uint32_t taken = shared ? greater_bytes(depths, behind) : 0;
    uint32_t adding = marked_bytes(depths) & ~taken;
    if (!everywhere) {
        const uint32_t layers = layer_bytes(behind);
        adding &= kept ? layers : bytes_at_least(behind, DEPTH_FIXED_COLOUR);
        // Only a black backdrop under the colour window adds layers alone.
        adding &= ~(adding_layers_only(depths) & ~layers);
    }
    if (shared)
        adding |= shared_marked ? taken : taken & marked_bytes(behind);
    if (!(adding | taken))
        return;
    const uint16_t *const sub = at.sub + offset;
    uint32_t fronts[2], added[2];
#pragma GCC unroll 2
    for (int i = 0; i < 2; i++)
        added[i] = load_aligned<uint32_t>(sub + 2 * i);
    if (taken == TOP_BITS && adding == TOP_BITS) {
        // Each shared layer in front added to itself.
#pragma GCC unroll 2
        for (int i = 0; i < 2; i++)
            store_aligned(pixels + 2 * i, sum_pairs(added[i], added[i], sums));
        return;
    }
    if (taken == TOP_BITS) {
        fronts[0] = added[0];
        fronts[1] = added[1];
    } else {
#pragma GCC unroll 2
        for (int i = 0; i < 2; i++)
            fronts[i] = load_aligned<uint32_t>(pixels + 2 * i);
        // Every pixel of such a group is summed, so the sub screen's pixels are put in front by
        // masks, where the half add, which stores many of them alone, inserts each.
        if (taken) {
            const PairMasks &in_front = pixel_masks(taken);
#pragma GCC unroll 2
            for (int i = 0; i < 2; i++)
                fronts[i] ^= (fronts[i] ^ added[i]) & in_front[i];
        }
    }
    if (adding != TOP_BITS) {
        const PairMasks &masks = pixel_masks(adding);
#pragma GCC unroll 2
        for (int i = 0; i < 2; i++)
            added[i] &= masks[i];
    }
#pragma GCC unroll 2
    for (int i = 0; i < 2; i++)
        store_aligned(pixels + 2 * i, sum_pairs(fronts[i], added[i], sums));
}

template <bool shared, bool everywhere, bool shared_marked = false>
void add_groups(uint16_t *pixels, uint8_t *depth, const uint8_t *end)
{
    const bool kept = fixed_colour_kept(ColourMath::Add);
    const SumMasks sums = sum_masks_in_registers();
    const auto group =
        [ kept, sums ](const GroupCursor &at, int offset) __attribute__((always_inline))
    {
        add_group<shared, everywhere, shared_marked>(at, offset, kept, sums);
    };
    for_each_group(pixels, depth, end, group);
}

/// Colour math for adding or subtracting, where the sub screen holds the fixed colour wherever it
/// has no layer: each pixel that takes part does so against the sub screen's pixel.
template <ColourMath math, bool shared>
void finish_run_against_sub_screen(int, int offset, int width)
{
    const PixelCursor line = {Screen + offset, MainDepth + offset};
    const bool kept = fixed_colour_kept(math);
    const auto [first, groups_end] = groups_of(offset, width);
    finish_pixels<math, shared>(line, 0, first);
    uint16_t *pixels = line.screen + first;
    if constexpr (math == ColourMath::Add) {
        if (kept || GFX.SubClip.colour_window_used || GFX.MainClip.colour_window_used)
            add_groups<shared, false>(pixels, line.depth + first, line.depth + groups_end);
        else if (shared && SharedPixelsTakePart)
            add_groups<shared, true, true>(pixels, line.depth + first, line.depth + groups_end);
        else
            add_groups<shared, true>(pixels, line.depth + first, line.depth + groups_end);
        return finish_pixels<math, shared>(line, groups_end, width);
    }
    for (uint8_t *depth = line.depth + first, *end = line.depth + groups_end; depth != end;
         depth += GROUP_SIZE, pixels += GROUP_SIZE) {
        const uint32_t depths = load_aligned<uint32_t>(depth);
        const uint32_t behind = load_aligned<uint32_t>(depth + SUB_SCREEN_DELTA);
        const uint32_t layers = layer_bytes(behind);
        const uint32_t operands = kept ? layers : bytes_at_least(behind, DEPTH_FIXED_COLOUR);
        const uint32_t taken = shared ? greater_bytes(depths, behind) : 0;
        const uint32_t blending = operands & ~taken & marked_bytes(depths);
        const uint16_t *const sub = pixels + SUB_SCREEN_DELTA;
        // A black backdrop under the colour window adds only layers.
        if (adding_layers_only(depths) & blending & ~layers) [[unlikely]] {
            finish_group<math, shared>({pixels, depth});
        } else if (blending == TOP_BITS) {
#pragma GCC unroll 4
            for (int i = 0; i < GROUP_SIZE; i++)
                pixels[i] = static_cast<uint16_t>(against_layer<math>(pixels[i], sub[i]));
        } else if ((taken & marked_bytes(behind)) == TOP_BITS) {
            // Where a shared layer is in front, it takes part against itself.
#pragma GCC unroll 4
            for (int i = 0; i < GROUP_SIZE; i++)
                pixels[i] = static_cast<uint16_t>(against_layer<math>(sub[i], sub[i]));
        } else {
            blend_with_sub_screen<math>(pixels, sub, blending, behind, taken);
        }
    }
    finish_pixels<math, shared>(line, groups_end, width);
}

template <bool shared>
constexpr auto FINISHERS = by_colour_math([]<ColourMath math>() {
    if constexpr (treats_fixed_colour_as_layer(math))
        return &finish_run_against_sub_screen<math, shared>;
    else
        return &finish_run<math, shared>;
});

/// The main screen is drawn without colour math; each of its final pixels then takes it once.
void draw_with_colour_math()
{
    draw_sub_screen();

    const BandList &shown = GFX.MainClip.layers[LAYER_COLOUR];
    if (GFX.MainClip.colour_window_used)
        for_each_run(WHOLE_LINE, show_sub_screen);
    const uint8_t shared = shared_layers();
    if (!MainScreenHidesBackdrop(shared))
        fill_backdrop(shown);
    mark_backdrop();
    RenderScreen(ScreenPass::MainWithColourMath, shared);

    const auto finish = (shared ? FINISHERS<true> : FINISHERS<false>)[static_cast<size_t>(
        tile_colour_math(selected_colour_math()))];
    SharedPixelsTakePart = every_shared_pixel_takes_part(shared);
    for_each_run(shown, finish);
}

bool has_one_palette()
{
    return last_with_palette_of(GFX.FirstLine, GFX.LastLine) == GFX.LastLine;
}

/// The fixed colour is after the brightness, so colour math draws the lines of each brightness by
/// themselves.
void draw_each_brightness_with_colour_math()
{
    if (GFX.OnePalette)
        return draw_with_colour_math();
    const int first = GFX.FirstLine, last = GFX.LastLine;
    for (int line = first; line <= last; line = GFX.LastLine + 1) {
        GFX.FirstLine = line;
        GFX.LastLine = last_at_brightness_of(line, last);
        GFX.OnePalette = has_one_palette();
        draw_with_colour_math();
    }
    GFX.FirstLine = first;
    GFX.LastLine = last;
    GFX.OnePalette = false;
}

void draw_lines()
{
    GFX.OnePalette = has_one_palette();
    if (uses_colour_math())
        draw_each_brightness_with_colour_math();
    else
        draw_without_colour_math();
}

/// The lines on which the screen was off are black; the others are drawn in runs between them.
void draw_shown_lines()
{
    const int first = GFX.FirstLine, last = GFX.LastLine;
    if (IPPU.BlankChangeLine <= first)
        return PPU.ForcedBlanking ? fill_screen(WHOLE_LINE, BLACK) : draw_lines();
    for (int line = first, end; line <= last; line = end + 1) {
        const bool blank = is_blank(line);
        for (end = line; end < last && is_blank(end + 1) == blank;)
            end++;
        GFX.FirstLine = line;
        GFX.LastLine = end;
        if (blank)
            fill_screen(WHOLE_LINE, BLACK);
        else
            draw_lines();
    }
    GFX.FirstLine = first;
    GFX.LastLine = last;
}

void draw_batch()
{
    IPPU.HalfWidth = is_hires_mode() && !Settings.HiResOutput;
    if (Settings.HiResOutput)
        enlarge_frame();
    GFX.PixelsPerLine = GFX.BufferWidth << IPPU.DoubleHeight;

    if (Settings.DrawLayers) {
        take_registers();
        draw_shown_lines();
    }
    enlarge_batch();
}

} // namespace

void MvxUpdateScreen()
{
    MvxPrepareScreenColours();
    IPPU.ScreenColours[0] = screen_colour(PPU.Cgram[0]); // for smoothed Mode 7
    if (obj_lists_stale())
        MvxSetupOBJ();
    if (PPU.RecomputeClipWindows) {
        ComputeClipWindows();
        PPU.RecomputeClipWindows = false;
    }

    // The batch is empty when the picture has been made shorter than the lines already drawn.
    GFX.FirstLine = IPPU.PreviousLine;
    GFX.LastLine = std::min<int>(IPPU.CurrentLine, PPU.ScreenHeight) - 1;
    IPPU.PreviousLine = IPPU.CurrentLine;
    PPU.ObjRangeTimeOver |= obj_overflow_down_to(GFX.LastLine);
    if (GFX.FirstLine <= GFX.LastLine)
        draw_batch();
    MvxObjLinesDrawn();
}

} // namespace snes
