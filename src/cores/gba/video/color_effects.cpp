#include "cores/gba/video/color_effects.h"

namespace gba {
namespace {

constexpr uint32_t BLDCNT_FIRST_TARGETS = 0x003F;
constexpr uint32_t BLDCNT_SECOND_TARGETS = 0x3F00;
constexpr uint32_t BLDALPHA_COEFFICIENTS = 0x1F1F;
constexpr uint32_t BLDALPHA_TOP_ONLY = 0x001F;

constexpr uint32_t BLEND_PAIR = ENTRY_FIRST_TARGET | ENTRY_SECOND_TARGET << ENTRY_BELOW_SHIFT;

// Coefficients are sixteenths.
constexpr uint32_t COEFFICIENT_SHIFT = 4;
constexpr uint32_t WHOLE = 1 << COEFFICIENT_SHIFT;

// A spread colour has its green moved to the high half. That leaves five free bits above each
// channel, so one multiplication scales all three.
constexpr uint32_t SPREAD_CHANNELS = 0x03E07C1F;
constexpr uint32_t SPREAD_CARRIES = 0x04008020;
constexpr uint32_t CHANNEL_BITS = 5;

uint32_t spread(uint32_t color)
{
    return (color | color << 16) & SPREAD_CHANNELS;
}

// The colour in the low half; the high half is left for a halfword store to drop. In the
// palette's format green goes back over what lies between red and blue, and bit 15, which is
// dropped later, keeps blue's carry. In the frame's format the three are moved into place.
template <bool in_frame_format> uint32_t fold(uint32_t channels)
{
    constexpr uint32_t BLUE_SHIFT = 10;
    constexpr uint32_t GREEN_SHIFT = 21;
    if constexpr (in_frame_format) {
        const uint32_t blue_and_green = insert_field<6, CHANNEL_BITS>(
            field(channels, BLUE_SHIFT, CHANNEL_BITS), channels >> GREEN_SHIFT);
        return insert_field<11, CHANNEL_BITS>(blue_and_green, channels);
    }
    return insert_field<CHANNEL_BITS, CHANNEL_BITS>(channels, channels >> GREEN_SHIFT);
}

uint32_t coefficient(uint32_t bits)
{
    return std::min(field(bits, 0, 5), WHOLE);
}

// The colour to work with, in the palette's format.
uint32_t color_of(uint32_t entry)
{
    return palette_ram[entry & ENTRY_PALETTE_INDEX];
}

// A colour that no effect changes, in the line's format.
struct unchanged {
    const uint16_t *colors;

    uint32_t operator()(uint32_t entry) const { return colors[entry & ENTRY_PALETTE_INDEX]; }
};

// Brightening and darkening: the colour is scaled down and a grey is added.
template <bool in_frame_format> struct fade {
    const uint16_t *colors;
    uint32_t factor;
    uint32_t addend;

    uint32_t operator()(uint32_t entry) const
    {
        if (!(entry & ENTRY_FIRST_TARGET))
            return colors[entry & ENTRY_PALETTE_INDEX];
        return fold<in_frame_format>((spread(color_of(entry)) * factor >> COEFFICIENT_SHIFT) +
                                     addend);
    }
};

template <bool in_frame_format> fade<in_frame_format> fade_towards(uint32_t spread_color)
{
    const uint32_t amount = coefficient(io16(REG_BLDY));
    return {line_colors, WHOLE - amount,
            (spread_color * amount >> COEFFICIENT_SHIFT) & SPREAD_CHANNELS};
}

// Calls `expand` with the line's format.
template <typename Expand> void in_line_format(Expand expand)
{
    if (line_in_frame_format)
        expand(std::true_type{});
    else
        expand(std::false_type{});
}

constexpr uint32_t SPREAD_WHITE = SPREAD_CHANNELS;
constexpr uint32_t SPREAD_BLACK = 0;

template <typename Entry, typename Rule>
void expand(const Entry *entries, uint16_t *line, line_span span, Rule rule)
{
    const Entry *in = entries + span.start;
#pragma GCC unroll 2
    for (uint16_t *out = line + span.start; out != line + span.end; ++out) {
        // Kept a word up to the store: the compiler would clear the high half of a colour from
        // fold() first, which the halfword store drops anyway.
        uint32_t value = rule(*in++);
        asm("" : "+r"(value));
        *out = value;
    }
}

// Blending by table. A blended pixel needs both its colours spread and scaled by their
// coefficients; with the whole palette done ahead, that is two loads. Building the tables pays once
// the palette and the coefficients hold still, so until SETTLED pixels have been blended with the
// same coefficients and no palette write between, each pixel works its colours out by itself: a
// game that changes them on every line pays nothing more.
constexpr uint32_t PALETTE_COLORS = PALETTE_SIZE / 2;
constexpr uint32_t NO_COEFFICIENTS = ~0u;
constexpr int32_t SETTLED = 2 * SCREEN_WIDTH;

// The tables spread a colour for the frame's format: blue at bit 0, red at 11 and green at 22, each
// with room for the ten bits of a scaled sum of two. A sum's channels are then whole from bit 4 of
// their field, where a shift of 4 leaves blue and red in the frame's places and one of 20 green.
constexpr uint32_t TABLE_CHANNELS_SUMMED = 0x7C0F81F0; // the whole part of each channel of a sum
constexpr uint32_t TABLE_CARRIES = 0x80100200;         // the bit above each whole part

uint32_t table_spread(uint32_t color)
{
    return field(color, 10, CHANNEL_BITS) | field(color, 0, CHANNEL_BITS) << 11 |
           field(color, 5, CHANNEL_BITS) << 22;
}

// Each table lies on a boundary of its size, so that a colour's place in it is laid into its
// address with no addition.
constexpr uint32_t TABLE_BYTES = PALETTE_COLORS * sizeof(uint32_t);

// The colour of an entry's top in a table.
const uint32_t *in_table(const uint32_t *table, uint32_t entry)
{
    constexpr uint32_t INDEX_BITS = std::countr_one(ENTRY_PALETTE_INDEX);
    static_assert(1 << INDEX_BITS == PALETTE_COLORS);
    if constexpr (sizeof(uintptr_t) == sizeof(uint32_t)) {
        constexpr uint32_t COLOR_SHIFT = std::countr_zero(sizeof(uint32_t));
        return reinterpret_cast<const uint32_t *>(
            insert_field<COLOR_SHIFT, INDEX_BITS>(reinterpret_cast<uintptr_t>(table), entry));
    }
    return table + (entry & ENTRY_PALETTE_INDEX);
}

struct scaled_palette {
    // Spread, times the top's and times the lower coefficient.
    alignas(TABLE_BYTES) uint32_t colors[2][PALETTE_COLORS];
    uint32_t coefficients = NO_COEFFICIENTS; // of the tables; none once the palette has changed
    uint32_t seen = NO_COEFFICIENTS;         // of the latest blend
    int32_t waited = 0;                      // pixels since `seen` came or the palette changed
};
scaled_palette scaled;

// The tables for the coefficients, or null while they would not pay.
const uint32_t *scaled_colors(uint32_t eva, uint32_t evb, line_span span)
{
    const uint32_t coefficients = eva | evb << 8;
    if (coefficients == scaled.coefficients)
        return scaled.colors[0];
    if (coefficients != scaled.seen) {
        scaled.seen = coefficients;
        scaled.waited = 0;
    }
    scaled.waited += span.width();
    if (scaled.waited < SETTLED)
        return nullptr;
    for (uint32_t i = 0; i < PALETTE_COLORS; ++i) {
        const uint32_t color = table_spread(palette_ram[i]);
        scaled.colors[0][i] = color * eva;
        scaled.colors[1][i] = color * evb;
    }
    scaled.coefficients = coefficients;
    return scaled.colors[0];
}

// `scaled_sum` gives the two colours of a blending entry, spread, scaled and added. The constants
// of a blend stay in registers for the whole span. The compiler would build the carries from the
// pair at each pixel, unless it is told that it cannot know their value.
template <bool in_frame_format, bool saturating, typename Rule, typename Sum>
auto blend_or(Rule otherwise, Sum scaled_sum)
{
    uint32_t carry_bits = SPREAD_CARRIES;
    asm("" : "+r"(carry_bits));
    return [=](uint32_t entry) -> uint32_t {
        if ((entry & BLEND_PAIR) != BLEND_PAIR)
            return otherwise(entry);
        const uint32_t sum = scaled_sum(entry) >> COEFFICIENT_SHIFT;
        if constexpr (!saturating)
            return fold<in_frame_format>(sum);
        const uint32_t carries = sum & carry_bits;
        return fold<in_frame_format>(sum | (carries - (carries >> CHANNEL_BITS)));
    };
}

template <bool in_frame_format, typename Rule, typename Sum>
void expand_blend_with(const uint32_t *entries, uint16_t *line, line_span span, Rule otherwise,
                       bool saturating, Sum scaled_sum)
{
    if (saturating)
        expand(entries, line, span, blend_or<in_frame_format, true>(otherwise, scaled_sum));
    else
        expand(entries, line, span, blend_or<in_frame_format, false>(otherwise, scaled_sum));
}

// By table, into the frame's format. Two entries are looked at together, and where both blend, as
// most do where a layer blends, they take no other test.
template <bool saturating, typename Rule>
void expand_blend_by_table(const uint32_t *entries, uint16_t *line, line_span span,
                           const uint32_t *top, Rule otherwise)
{
    const uint32_t *below = top + PALETTE_COLORS;
    uint32_t carry_bits = TABLE_CARRIES;
    uint32_t channels = TABLE_CHANNELS_SUMMED;
    asm("" : "+r"(carry_bits), "+r"(channels));
    const auto blend = [=](uint32_t entry) {
        uint32_t sum =
            *in_table(top, entry) + below[entry >> ENTRY_BELOW_SHIFT & ENTRY_PALETTE_INDEX];
        if constexpr (saturating) {
            const uint32_t carries = sum & carry_bits;
            sum |= carries - (carries >> CHANNEL_BITS);
        }
        sum &= channels;
        return sum >> COEFFICIENT_SHIFT | sum >> 20; // green's upper copy is dropped when stored
    };
    const auto one = [=](uint32_t entry) -> uint32_t {
        if ((entry & BLEND_PAIR) != BLEND_PAIR)
            return otherwise(entry);
        return blend(entry);
    };

    // Two colours in the word of their two pixels, whose halves hold nothing else.
    const auto both = [](uint32_t left, uint32_t right) {
        if constexpr (std::endian::native == std::endian::little)
            return insert_field<16, 16>(left, right);
        else
            return insert_field<16, 16>(right, left);
    };

    const uint32_t *in = entries + span.start;
    uint16_t *out = line + span.start;
    uint16_t *const end = line + span.end;
    if (span.start % 2 != 0 && out != end)
        *out++ = one(*in++);
#pragma GCC unroll 2
    for (uint16_t *const pairs_end = out + (end - out) / 2 * 2; out != pairs_end;
         out += 2, in += 2) {
        const uint32_t left = in[0];
        const uint32_t right = in[1];
        if ((left & right & BLEND_PAIR) == BLEND_PAIR) [[likely]]
            store<uint32_t>(out, 0, both(blend(left), blend(right)));
        else
            store<uint32_t>(out, 0, both(one(left), one(right)));
    }
    if (out != end)
        *out = one(*in);
}

template <bool in_frame_format, typename Rule>
void expand_blend_or(const uint32_t *entries, uint16_t *line, line_span span, Rule otherwise)
{
    const uint32_t eva = coefficient(io16(REG_BLDALPHA));
    const uint32_t evb = coefficient(io16(REG_BLDALPHA) >> 8);
    const bool saturating = eva + evb > WHOLE;
    // The tables hold the frame's format, so only a line drawn in it waits for them or takes them.
    if constexpr (in_frame_format) {
        if (const uint32_t *top = scaled_colors(eva, evb, span); top != nullptr) {
            if (saturating)
                return expand_blend_by_table<true>(entries, line, span, top, otherwise);
            return expand_blend_by_table<false>(entries, line, span, top, otherwise);
        }
    }
    expand_blend_with<in_frame_format>(
        entries, line, span, otherwise, saturating, [=](uint32_t entry) {
            return spread(color_of(entry)) * eva +
                   spread(color_of(entry >> ENTRY_BELOW_SHIFT)) * evb;
        });
}

} // namespace

void forget_scaled_palette()
{
    scaled.coefficients = NO_COEFFICIENTS;
    scaled.waited = 0;
}

color_effect active_color_effect()
{
    const uint32_t bldcnt = io16(REG_BLDCNT);
    const auto effect = static_cast<color_effect>(field(bldcnt, 6, 2));
    const bool has_work =
        effect == color_effect::blend
            ? (bldcnt & BLDCNT_SECOND_TARGETS) &&
                  (io16(REG_BLDALPHA) & BLDALPHA_COEFFICIENTS) != BLDALPHA_TOP_ONLY
            : coefficient(io16(REG_BLDY)) != 0;
    return has_work && (bldcnt & BLDCNT_FIRST_TARGETS) ? effect : color_effect::none;
}

void expand_blend(const uint32_t *entries, uint16_t *line, line_span span)
{
    in_line_format(
        [&](auto format) { expand_blend_or<format>(entries, line, span, unchanged{line_colors}); });
}

void expand_brighten(uint16_t *line, line_span span)
{
    in_line_format(
        [&](auto format) { expand(line, line, span, fade_towards<format>(SPREAD_WHITE)); });
}

void expand_darken(uint16_t *line, line_span span)
{
    in_line_format(
        [&](auto format) { expand(line, line, span, fade_towards<format>(SPREAD_BLACK)); });
}

void expand_brighten_partial_alpha(const uint32_t *entries, uint16_t *line, line_span span)
{
    in_line_format([&](auto format) {
        expand_blend_or<format>(entries, line, span, fade_towards<format>(SPREAD_WHITE));
    });
}

void expand_darken_partial_alpha(const uint32_t *entries, uint16_t *line, line_span span)
{
    in_line_format([&](auto format) {
        expand_blend_or<format>(entries, line, span, fade_towards<format>(SPREAD_BLACK));
    });
}

} // namespace gba
