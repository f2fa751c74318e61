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

struct scaled_palette {
    uint32_t colors[2][PALETTE_COLORS]; // spread, times the top's and times the lower coefficient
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
        const uint32_t color = spread(palette_ram[i]);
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

template <bool in_frame_format, typename Rule>
void expand_blend_or(const uint32_t *entries, uint16_t *line, line_span span, Rule otherwise)
{
    const uint32_t eva = coefficient(io16(REG_BLDALPHA));
    const uint32_t evb = coefficient(io16(REG_BLDALPHA) >> 8);
    const bool saturating = eva + evb > WHOLE;
    if (const uint32_t *top = scaled_colors(eva, evb, span)) {
        const uint32_t *below = top + PALETTE_COLORS;
        expand_blend_with<in_frame_format>(
            entries, line, span, otherwise, saturating, [=](uint32_t entry) {
                return top[entry & ENTRY_PALETTE_INDEX] +
                       below[entry >> ENTRY_BELOW_SHIFT & ENTRY_PALETTE_INDEX];
            });
    } else {
        expand_blend_with<in_frame_format>(
            entries, line, span, otherwise, saturating, [=](uint32_t entry) {
                return spread(color_of(entry)) * eva +
                       spread(color_of(entry >> ENTRY_BELOW_SHIFT)) * evb;
            });
    }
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
