// Each curve is written as the share of the way covered after the share `u` of the time.
#include "menu/menu_easing.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace {

using curve = float (*)(float u);

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2;

// 2^(-10 u) never quite reaches 0; this makes up for what is left at the end.
constexpr float EXPO_REST = 0.001f;

template <int exponent> float in_power(float u)
{
    float power = 1;
    for (int i = 0; i < exponent; i++)
        power *= u;
    return power;
}

float in_sine(float u)
{
    return 1 - std::cos(u * QUARTER_TURN);
}

float in_circ(float u)
{
    return 1 - std::sqrt(1 - u * u);
}

float in_expo(float u)
{
    return u == 0 ? 0 : std::exp2(10 * (u - 1)) - EXPO_REST;
}

float out_expo(float u)
{
    return u == 1 ? 1 : (1 + EXPO_REST) * (1 - std::exp2(-10 * u));
}

float in_out_expo(float u)
{
    if (u < 0.5f)
        return in_expo(2 * u) / 2;
    return u == 1 ? 1 : (1 + EXPO_REST / 2) * (2 - std::exp2(-10 * (2 * u - 1))) / 2;
}

// A fall and three ever smaller bounces, all arcs of one parabola.
float out_bounce(float u)
{
    constexpr float SPAN = 2.75f;
    const float time = u * SPAN;
    const auto arc = [time](float apex, float height) { return in_power<2>(time - apex) + height; };
    if (time < 1)
        return arc(0, 0);
    if (time < 2)
        return arc(1.5f, 0.75f);
    return time < 2.5f ? arc(2.25f, 0.9375f) : arc(2.625f, 0.984375f);
}

// Turns a curve that starts slowly into one that ends slowly, and back.
template <curve other> float mirrored(float u)
{
    return 1 - other(1 - u);
}

// One curve for the first half of the way, another for the second.
template <curve first, curve second> float joined(float u)
{
    return u < 0.5f ? first(2 * u) / 2 : (1 + second(2 * u - 1)) / 2;
}

template <curve shape> float ease(float t, float b, float c, float d)
{
    return b + c * shape(t / d);
}

// In the order of the types.
using easing_family = easing_cb[4];

template <curve in, curve out = mirrored<in>, curve in_out = joined<in, out>>
constexpr easing_family family = {ease<in>, ease<out>, ease<in_out>, ease<joined<out, in>>};

constexpr const easing_family *FAMILIES[] = {
    &family<in_power<2>>, &family<in_power<3>>,
    &family<in_power<4>>, &family<in_power<5>>,
    &family<in_sine>,     &family<in_expo, out_expo, in_out_expo>,
    &family<in_circ>,     &family<mirrored<out_bounce>, out_bounce>,
};
constexpr unsigned FAMILY_SIZE = std::extent_v<easing_family>;
static_assert(EASING_IN_QUAD + std::size(FAMILIES) * FAMILY_SIZE == EASING_LAST);

} // namespace

easing_cb menu_easing_function(menu_animation_easing_type type)
{
    if (type == EASING_LINEAR)
        return ease<in_power<1>>;
    if (type >= EASING_LAST)
        return nullptr;
    const unsigned index = type - EASING_IN_QUAD;
    return (*FAMILIES[index / FAMILY_SIZE])[index % FAMILY_SIZE];
}
