// The line under construction, and the pens with which layers are drawn into it.
//
// Without a colour effect the line holds final colours. With one it holds entries, each a palette
// index with its layer's part in the effect, which color_effects.h turns into colours at the end.
//
// Where only the top pixel counts (final colours, and entries for brightening and darkening), the
// layers are drawn front to back and the first opaque texel decides a pixel. Where the pixel below
// can blend, they are drawn back to front.
#pragma once

#include "cores/gba/system/video_memory.h"
#include "cores/gba/video/display_registers.h"
#include "ruzidaze-common/utils/bit_fields.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace gba {

// The columns from `start` up to but not including `end`. Lines are indexed by screen column.
struct line_span {
    int32_t start;
    int32_t end;

    bool empty() const { return start >= end; }
    int32_t width() const { return end - start; }
};

constexpr line_span WHOLE_LINE = {0, SCREEN_WIDTH};

// The frame holds RGB565. The palette and the bitmaps hold BGR555, whose green keeps its five bits
// and whose bit 15 is dropped. Two colours at a time, one in each half.
constexpr uint32_t frame_colors(uint32_t pair)
{
    constexpr uint32_t LOW_FIELDS = 0x001F001F;
    constexpr uint32_t GREENS = LOW_FIELDS << 5;
    return (pair & LOW_FIELDS) << 11 | (pair & GREENS) << 1 | (pair >> 10 & LOW_FIELDS);
}

// The colours with which the line being drawn paints: the palette itself, or the palette in the
// frame's format once it has held still. A line drawn from the palette itself holds BGR555 until
// it is done, colour effects included.
inline const uint16_t *line_colors = palette_ram;
inline bool line_in_frame_format = false;

// `chosen` where `test` is not 0, else `otherwise`, with no branch. MIPS32 has one instruction for
// it, which the compiler does not always find.
inline uint32_t select_unless_zero(uint32_t test, uint32_t chosen, uint32_t otherwise)
{
#if defined(__mips_isa_rev) && __mips_isa_rev >= 2 && __mips_isa_rev < 6
    asm("movz %0, %1, %2" : "+r"(chosen) : "r"(otherwise), "r"(test));
    return chosen;
#else
    return test != 0 ? chosen : otherwise;
#endif
}

inline line_span overlap(line_span a, line_span b)
{
    return {std::max(a.start, b.start), std::min(a.end, b.end)};
}

enum class render_variant {
    normal,  // final colours
    color16, // one entry a pixel, for brightening and darkening
    color32, // an entry, and in the high half the one that a semi-transparent sprite covers
    alpha,   // an entry, and in the high half the one that a first target covers
};

template <render_variant variant>
constexpr bool FRONT_TO_BACK =
    variant == render_variant::normal || variant == render_variant::color16;

template <render_variant variant>
using line_entry =
    std::conditional_t<variant == render_variant::normal || variant == render_variant::color16,
                       uint16_t, uint32_t>;

constexpr uint32_t ENTRY_PALETTE_INDEX = 0x1FF;
constexpr uint32_t ENTRY_SPRITE = 0x100; // sprites use the upper half of the palette
constexpr uint32_t ENTRY_FIRST_TARGET = 0x200;
constexpr uint32_t ENTRY_SECOND_TARGET = 0x400;
constexpr uint32_t ENTRY_BELOW_SHIFT = 16;

// The part that BLDCNT gives a layer in the colour effect.
inline uint32_t target_flags(uint32_t layer)
{
    const uint32_t bldcnt = io16(REG_BLDCNT);
    return (bit(bldcnt, layer) ? ENTRY_FIRST_TARGET : 0) |
           (bit(bldcnt, 8 + layer) ? ENTRY_SECOND_TARGET : 0);
}

inline void fill_line(uint32_t *line, line_span span, uint32_t value)
{
#pragma GCC unroll 8
    for (uint32_t *out = line + span.start; out != line + span.end; ++out)
        *out = value;
}

// Stores two pixels at a time. `line` is word-aligned and `span` is not empty.
inline void fill_line(uint16_t *line, line_span span, uint16_t value)
{
    line[span.start] = line[span.end - 1] = value;
#pragma GCC unroll 8
    for (int32_t pair = (span.start + 1) / 2; pair < span.end / 2; ++pair)
        store<uint32_t>(line, pair * sizeof(uint32_t), value * 0x10001u);
}

// A pen stores a texel that is not transparent. `shifted` gives the same pen for texels that count
// from a later palette entry, as those of a 16-colour tile do.

struct color_pen {
    const uint16_t *colors;

    color_pen shifted(uint32_t entries) const { return {colors + entries}; }
    void paint(uint16_t &out, uint32_t texel) const { out = colors[texel]; }
};

enum class covering {
    replace,     // what lay below is lost
    keep_below,  // the former top moves to the high half
    sprite_over, // the same, but sprites are one layer: one never becomes the pixel below another
};

// The pens that keep what they cover paint only through their draw_texel() below.
template <covering rule> struct entry_pen {
    uint32_t base; // flags and first palette entry

    entry_pen shifted(uint32_t entries) const { return {base | entries}; }

    template <typename Entry>
    void paint(Entry &out, uint32_t texel) const requires(rule == covering::replace)
    {
        out = base | texel;
    }
};

// Front to back, the backgrounds are drawn first and the sprites over them. A pixel's mark tells
// which layer decided it: the span's stamp in the high byte, and in the low byte DEEPEST less the
// layer's depth, 2p for the sprites of priority p and 2p + 1 for the backgrounds of priority p. So
// a layer further in front has a greater mark, and the marks of earlier spans, with their older
// stamps, are smaller than every mark of this span.
constexpr uint32_t DEEPEST = 2 * PRIORITY_COUNT - 1;
constexpr uint32_t STAMP_STEP = 0x100;

struct decided_pixels {
    alignas(4) uint16_t marks[SCREEN_WIDTH];
    uint32_t stamp = 0;

    // The pen of the layer being drawn: it paints where a mark lies below `behind`, and puts
    // `mark` there. The first background of a span has no need to look.
    uint32_t behind;
    uint32_t mark;
    bool looks;

    // Starts a span on which no pixel is decided.
    void open()
    {
        stamp = (stamp + STAMP_STEP) & 0xFFFF;
        if (stamp == 0) {
            std::fill(marks, marks + SCREEN_WIDTH, 0);
            stamp = STAMP_STEP;
        }
    }

    bool is_decided(uint32_t column) const { return (marks[column] & ~(STAMP_STEP - 1)) == stamp; }

    void start_background(uint32_t priority, bool first)
    {
        behind = stamp;
        mark = stamp | (DEEPEST - (2 * priority + 1));
        looks = !first;
    }

    // Over the backgrounds behind them and the sprites of lower priority.
    void start_sprites(uint32_t priority)
    {
        behind = mark = stamp | (DEEPEST - 2 * priority);
        looks = true;
    }
};
inline decided_pixels decided;

// Paints only the pixels that no layer in front has decided, and decides them.
template <typename Pen, bool looks> struct front_pen {
    Pen pen;
    uintptr_t to_mark; // bytes from an entry of the line to its pixel's mark
    uint32_t behind;
    uint32_t mark;

    front_pen shifted(uint32_t entries) const
    {
        return {pen.shifted(entries), to_mark, behind, mark};
    }
    uint16_t &mark_of(uint16_t &out) const
    {
        return *reinterpret_cast<uint16_t *>(reinterpret_cast<uintptr_t>(&out) + to_mark);
    }
    bool is_open(uint16_t &out) const { return !looks || mark_of(out) < behind; }
    [[gnu::always_inline]] void decide(uint16_t &out, uint32_t texel) const
    {
        pen.paint(out, texel);
        mark_of(out) = mark;
    }
    // Also for a colour of 0, which a bitmap of direct colours can hold.
    [[gnu::always_inline]] void paint(uint16_t &out, uint32_t texel) const
    {
        if (is_open(out))
            decide(out, texel);
    }
};

// Calls `draw` with the pen for the layer that `decided` has been told of.
template <typename Pen, typename Draw> void with_front_pen(Pen pen, const uint16_t *line, Draw draw)
{
    const uintptr_t to_mark =
        reinterpret_cast<uintptr_t>(decided.marks) - reinterpret_cast<uintptr_t>(line);
    if (decided.looks)
        draw(front_pen<Pen, true>{pen, to_mark, decided.behind, decided.mark});
    else
        draw(front_pen<Pen, false>{pen, to_mark, decided.behind, decided.mark});
}

// Paints a texel unless it is transparent.
template <typename Pen, typename Entry>
[[gnu::always_inline]] inline void draw_texel(Pen pen, Entry &out, uint32_t texel)
{
    if (texel != 0) [[likely]]
        pen.paint(out, texel);
}

// The byte offsets of an entry's halves. Stored apart, they move what a texel covers up with no
// shift.
constexpr uint32_t ENTRY_TOP_HALF = std::endian::native == std::endian::little ? 0 : 2;
constexpr uint32_t ENTRY_BELOW_HALF = 2 - ENTRY_TOP_HALF;

// What a first target covers is read before the texel is known, which leaves the branch's delay
// slot work to do.
[[gnu::always_inline]] inline void draw_texel(entry_pen<covering::keep_below> pen, uint32_t &out,
                                              uint32_t texel)
{
    const uint16_t covered = load<uint16_t>(&out, ENTRY_TOP_HALF);
    if (texel != 0) [[likely]] {
        store<uint16_t>(&out, ENTRY_BELOW_HALF, covered);
        store<uint16_t>(&out, ENTRY_TOP_HALF, pen.base | texel);
    }
}

// The same for sprites, of which one that covers another keeps what that one covers.
[[gnu::always_inline]] inline void draw_texel(entry_pen<covering::sprite_over> pen, uint32_t &out,
                                              uint32_t texel)
{
    const uint32_t covered = out;
    uint32_t over = covered << ENTRY_BELOW_SHIFT | pen.base;
    if (texel != 0) [[likely]] {
        if (covered & ENTRY_SPRITE) [[unlikely]]
            over = (covered >> ENTRY_BELOW_SHIFT << ENTRY_BELOW_SHIFT) | pen.base;
        out = over | texel;
    }
}

// The pen of the lowest layer of a span, when it takes the place of the backdrop's fill: a
// transparent texel puts the backdrop there. `over` is a pen's base, with the backdrop as the pixel
// below for a first target.
struct lowest_pen {
    uint32_t over;
    uint32_t backdrop;

    lowest_pen shifted(uint32_t entries) const { return {over | entries, backdrop}; }
};

[[gnu::always_inline]] inline void draw_texel(lowest_pen pen, uint32_t &out, uint32_t texel)
{
    out = select_unless_zero(texel, pen.over | texel, pen.backdrop);
}

// A pixel already decided needs no look at the texel.
template <typename Pen>
[[gnu::always_inline]] inline void draw_texel(front_pen<Pen, true> pen, uint16_t &out,
                                              uint32_t texel)
{
    if (pen.is_open(out) && texel != 0) [[likely]]
        pen.decide(out, texel);
}

// Calls `draw` with the pen for a layer. Only a first target can blend, so only that pays for
// keeping the pixel below it.
template <render_variant variant, covering first_target_rule = covering::keep_below, typename Draw>
void with_layer_pen(uint32_t layer, const line_entry<variant> *line, Draw draw)
{
    const uint32_t first_color = layer == LAYER_OBJ ? ENTRY_SPRITE : 0;
    if constexpr (variant == render_variant::normal) {
        with_front_pen(color_pen{line_colors + first_color}, line, draw);
    } else if constexpr (variant == render_variant::color16) {
        with_front_pen(entry_pen<covering::replace>{target_flags(layer) | first_color}, line, draw);
    } else {
        const uint32_t base = target_flags(layer) | first_color;
        if constexpr (variant == render_variant::alpha)
            if (base & ENTRY_FIRST_TARGET)
                return draw(entry_pen<first_target_rule>{base});
        draw(entry_pen<covering::replace>{base});
    }
}

} // namespace gba
