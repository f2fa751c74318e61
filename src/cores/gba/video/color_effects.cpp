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

// The colour in the low half; the high half is left for a halfword store to drop.
uint32_t fold(uint32_t channels)
{
    channels &= SPREAD_CHANNELS;
    return channels | channels >> 16;
}

uint32_t coefficient(uint32_t bits)
{
    return std::min(field(bits, 0, 5), WHOLE);
}

uint32_t color_of(uint32_t entry)
{
    return palette_ram[entry & ENTRY_PALETTE_INDEX];
}

// Brightening and darkening: the colour is scaled down and a grey is added.
struct fade {
    uint32_t factor;
    uint32_t addend;

    uint32_t operator()(uint32_t entry) const
    {
        const uint32_t color = color_of(entry);
        if (!(entry & ENTRY_FIRST_TARGET))
            return color;
        return fold((spread(color) * factor >> COEFFICIENT_SHIFT) + addend);
    }
};

fade fade_towards(uint32_t spread_color)
{
    const uint32_t amount = coefficient(io16(REG_BLDY));
    return {WHOLE - amount, (spread_color * amount >> COEFFICIENT_SHIFT) & SPREAD_CHANNELS};
}

constexpr uint32_t SPREAD_WHITE = SPREAD_CHANNELS;
constexpr uint32_t SPREAD_BLACK = 0;

template <typename Entry, typename Rule>
void expand(const Entry *entries, uint16_t *line, line_span span, Rule rule)
{
    const Entry *in = entries + span.start;
#pragma GCC unroll 2
    for (uint16_t *out = line + span.start; out != line + span.end; ++out)
        *out = rule(*in++);
}

template <bool saturating, typename Rule> auto blend_or(Rule otherwise, uint32_t eva, uint32_t evb)
{
    return [=](uint32_t entry) -> uint32_t {
        if ((entry & BLEND_PAIR) != BLEND_PAIR)
            return otherwise(entry);
        const uint32_t sum =
            (spread(color_of(entry)) * eva + spread(color_of(entry >> ENTRY_BELOW_SHIFT)) * evb) >>
            COEFFICIENT_SHIFT;
        if constexpr (!saturating)
            return fold(sum);
        const uint32_t carries = sum & SPREAD_CARRIES;
        return fold(sum | (carries - (carries >> CHANNEL_BITS)));
    };
}

template <typename Rule>
void expand_blend_or(const uint32_t *entries, uint16_t *line, line_span span, Rule otherwise)
{
    const uint32_t eva = coefficient(io16(REG_BLDALPHA));
    const uint32_t evb = coefficient(io16(REG_BLDALPHA) >> 8);
    if (eva + evb > WHOLE)
        expand(entries, line, span, blend_or<true>(otherwise, eva, evb));
    else
        expand(entries, line, span, blend_or<false>(otherwise, eva, evb));
}

} // namespace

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
    expand_blend_or(entries, line, span, [](uint32_t entry) { return color_of(entry); });
}

void expand_brighten(uint16_t *line, line_span span)
{
    expand(line, line, span, fade_towards(SPREAD_WHITE));
}

void expand_darken(uint16_t *line, line_span span)
{
    expand(line, line, span, fade_towards(SPREAD_BLACK));
}

void expand_brighten_partial_alpha(const uint32_t *entries, uint16_t *line, line_span span)
{
    expand_blend_or(entries, line, span, fade_towards(SPREAD_WHITE));
}

void expand_darken_partial_alpha(const uint32_t *entries, uint16_t *line, line_span span)
{
    expand_blend_or(entries, line, span, fade_towards(SPREAD_BLACK));
}

} // namespace gba
