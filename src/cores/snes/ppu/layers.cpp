#include "cores/snes/ppu/layers.h"

#include "cores/snes/ppu/backgrounds.h"
#include "cores/snes/ppu/last_layer.h"
#include "cores/snes/ppu/mode7.h"
#include "cores/snes/ppu/sprites.h"

#include <bit>

namespace snes {
namespace {

/// A background's format for each mark of colour math that its pixels may carry.
using MarkedFormats = std::array<BackgroundFormat, PIXEL_ADDS_LAYERS>;

/// The pixels of a layer at ranks `low` and `high` cover those of lower ranks.
template <TileDepth tiles, uint8_t low, uint8_t high>
constexpr MarkedFormats FORMATS = [] {
    MarkedFormats formats{};
    for (size_t math = 0; math < formats.size(); math++) {
        const auto mark = static_cast<PixelMath>(math);
        formats[math] = {tiles, make_tile_styles(tiles, {depth_of(low), depth_of(high)},
                                                 {depth_of(low, mark), depth_of(high, mark)})};
    }
    return formats;
}();

/// A mode's backgrounds from BG1 on; null for those that it lacks.
using ModeLayout = std::array<const MarkedFormats *, BACKGROUND_COUNT>;

// The ranks interleave with the sprites' 4, 8, 12 and 16.
constexpr std::array<ModeLayout, MODE_7> MODES = {{
    {&FORMATS<TILE_2BIT, 10, 14>, &FORMATS<TILE_2BIT, 9, 13>, &FORMATS<TILE_2BIT, 3, 6>,
     &FORMATS<TILE_2BIT, 2, 5>},
    {&FORMATS<TILE_4BIT, 10, 14>, &FORMATS<TILE_4BIT, 9, 13>, &FORMATS<TILE_2BIT, 3, 6>},
    {&FORMATS<TILE_4BIT, 5, 13>, &FORMATS<TILE_4BIT, 2, 9>},
    {&FORMATS<TILE_8BIT, 5, 13>, &FORMATS<TILE_4BIT, 2, 9>},
    {&FORMATS<TILE_8BIT, 5, 13>, &FORMATS<TILE_2BIT, 2, 9>},
    {&FORMATS<TILE_4BIT, 5, 13>, &FORMATS<TILE_2BIT, 2, 9>},
    {&FORMATS<TILE_4BIT, 5, 13>},
}};

/// Above the sprites' highest.
constexpr uint8_t RANK_IN_FRONT = 17;

/// The backgrounds that each mode has, with a bit for each.
const auto MODE_BACKGROUNDS = [] {
    std::array<uint8_t, MODE_7> backgrounds{};
    for (int mode = 0; mode < MODE_7; mode++) {
        for (int layer = 0; layer < BACKGROUND_COUNT && MODES[mode][layer]; layer++)
            backgrounds[mode] |= 1 << layer;
    }
    return backgrounds;
}();

constexpr const MarkedFormats &BG3_IN_FRONT = FORMATS<TILE_2BIT, 3, RANK_IN_FRONT>;

// The extended background is drawn in place of BG1, and its low pixels then stand in for BG1's.
constexpr LayerDepths MODE_7_RANKS = {5, 5};
constexpr LayerDepths EXTBG_WITH_BG1_RANKS = {5, 9};
constexpr LayerDepths EXTBG_ALONE_RANKS = {DEPTH_FIRST_LAYER, 9};

/// The mark of a background's pixels, which follows the drawers that once did its colour math:
/// tiles in their own form, mosaic blocks and Mode 7 in the selected one, modes 5 and 6 none.
PixelMath background_math(int layer)
{
    if (!has_layer(GFX.Reg2131, layer))
        return PIXEL_KEPT;
    if (PPU.BgMode == MODE_7 || has_mosaic(layer))
        return untiled_pixel_math();
    return is_hires_mode() ? PIXEL_KEPT : PIXEL_TILE_MATH;
}

/// Palettes 4 to 7 take part, and in pseudo hi-res all of them; in modes 5 and 6 none do.
ObjMath obj_math()
{
    if (!has_layer(GFX.Reg2131, LAYER_OBJ) || is_hires_mode())
        return ObjMath::None;
    return GFX.PseudoHiRes ? ObjMath::AllPalettes : ObjMath::UpperPalettes;
}

/// The last of the mode's backgrounds of `enabled`, which the screen draws last; -1 for none.
int last_background(uint8_t enabled)
{
    return std::bit_width(static_cast<unsigned>(enabled & MODE_BACKGROUNDS[PPU.BgMode])) - 1;
}

/// Whether other backgrounds of `enabled` are drawn before `last`, its last.
bool covered(uint8_t enabled, int last)
{
    return (enabled & ((1 << last) - 1)) != 0;
}

/// Whether the last background, `last`, finds nothing on its screen but the fills.
bool drawn_alone(uint8_t enabled, int last)
{
    return !covered(enabled, last) && !has_layer(enabled, LAYER_OBJ);
}

/// Draws a background in the format that the mode and BG3's priority give it, with `plain` as the
/// drawer of its ordinary strips.
void draw_background(int layer, bool marked, TileDrawer plain)
{
    const MarkedFormats &formats =
        layer == LAYER_BG3 && PPU.Bg3Priority ? BG3_IN_FRONT : *MODES[PPU.BgMode][layer];
    DrawBackground(layer, formats[marked ? background_math(layer) : PIXEL_KEPT], plain);
}

/// Sprites come first, then the backgrounds from BG1 on, so that the last background finds
/// everything in front of it drawn. `shared` are the layers drawn on the sub screen alone. `alone`
/// draws the strips of a background alone on its screen.
void draw_backgrounds(uint8_t enabled, bool marked, uint8_t shared, TileDrawer alone)
{
    const int last = last_background(enabled);
    if (last < 0)
        return;
    for (int layer = 0; layer < last; layer++) {
        if (has_layer(enabled, layer))
            draw_background(layer, marked, DrawTiles);
    }
    // The last background has a drawer of its own where other backgrounds may hide much of it
    // (sprites alone seldom do) and no pass reads the depths that it leaves, which only colour
    // math does; or where, with colour math, layers that it shares with the sub screen are drawn
    // there, and then it tests the sub screen's depths as well. Every depth drawn before it lies
    // below RANK_IN_FRONT, but where mode 0 draws BG4 after BG3 in front. Alone on its screen, it
    // finds nothing there but the fills.
    if (drawn_alone(enabled, last))
        return draw_background(last, marked, alone);
    const uint8_t untouched = depth_of(last > LAYER_BG3 ? RANK_IN_FRONT + 1 : RANK_IN_FRONT);
    if (covered(enabled, last) && !marked)
        return draw_background(last, marked, last_layer_drawer(untouched, LastDepths::Left));
    if (marked && shared & ALL_BACKGROUNDS)
        return draw_background(last, marked,
                               last_layer_drawer(untouched, LastDepths::KeptBehindSubScreen));
    draw_background(last, marked, DrawTiles);
}

/// The plane is the last layer: the depths that it leaves matter only to colour math. Both of its
/// layers take BG1's.
void draw_mode_7(uint8_t enabled, bool marked)
{
    const PixelMath math = marked ? background_math(LAYER_BG1) : PIXEL_KEPT;
    const auto depths = [math](LayerDepths ranks) {
        return LayerDepths{depth_of(ranks.low, math), depth_of(ranks.high, math)};
    };
    const int layer = plane_layer(enabled);
    if (layer == LAYER_BG2)
        DrawBGMode7Background16(
            LAYER_BG2,
            depths(has_layer(enabled, LAYER_BG1) ? EXTBG_WITH_BG1_RANKS : EXTBG_ALONE_RANKS),
            marked);
    else if (layer == LAYER_BG1)
        DrawBGMode7Background16(LAYER_BG1, depths(MODE_7_RANKS), marked);
}

} // namespace

/// The background must reach `draw_backgrounds`' drawer for a background alone, and
/// `DrawBackground` must give every strip to it: where they part, the holes of some strip would
/// keep whatever the sub screen held.
bool SubScreenFillsHoles(const BandList &bands)
{
    if (PPU.BgMode == MODE_7)
        return false;
    const uint8_t enabled = GFX.Reg212D & ~PPU.BgForced;
    const int last = last_background(enabled);
    return last >= 0 && drawn_alone(enabled, last) && DrawnPlain(last) &&
           same_bands(GFX.SubClip.layers[last], bands);
}

bool MainScreenHidesBackdrop(uint8_t left_out)
{
    if (PPU.BgMode == MODE_7)
        return false;
    const int last = last_background(GFX.Reg212C & ~PPU.BgForced & ~left_out);
    return last >= 0 && BackgroundHides(last, (*MODES[PPU.BgMode][last])[PIXEL_KEPT],
                                        GFX.MainClip.layers[LAYER_COLOUR]);
}

void RenderScreen(ScreenPass pass, uint8_t left_out)
{
    const bool sub = pass == ScreenPass::Sub || pass == ScreenPass::SubFillingHoles;
    GFX.DrawScreen = sub ? SubScreen : Screen;
    GFX.DrawDepth = sub ? SubDepth : MainDepth;
    GFX.ActiveClip = sub ? &GFX.SubClip : &GFX.MainClip;
    const uint8_t enabled = (sub ? GFX.Reg212D : GFX.Reg212C) & ~PPU.BgForced & ~left_out;
    const bool marked = pass != ScreenPass::Main;

    if (has_layer(enabled, LAYER_OBJ))
        DrawOBJS(marked ? obj_math() : ObjMath::None);
    if (PPU.BgMode == MODE_7)
        draw_mode_7(enabled, marked);
    else
        draw_backgrounds(enabled, marked, left_out,
                         pass == ScreenPass::SubFillingHoles ? DrawTilesFillingHoles
                                                             : DrawTilesOverFills);
}

} // namespace snes
