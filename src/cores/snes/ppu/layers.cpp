#include "cores/snes/ppu/layers.h"

#include "cores/snes/ppu/backgrounds.h"
#include "cores/snes/ppu/mode7.h"
#include "cores/snes/ppu/sprites.h"

namespace snes {
namespace {

template <TileDepth tiles, uint8_t low, uint8_t high>
constexpr BackgroundFormat FORMAT = {tiles, make_tile_styles(tiles, {low, high}, {low, high})};

/// A mode's backgrounds from BG1 on; null for those that it lacks.
using ModeLayout = std::array<const BackgroundFormat *, BACKGROUND_COUNT>;

// The depths interleave with the sprites' 4, 8, 12 and 16.
constexpr std::array<ModeLayout, MODE_7> MODES = {{
    {&FORMAT<TILE_2BIT, 10, 14>, &FORMAT<TILE_2BIT, 9, 13>, &FORMAT<TILE_2BIT, 3, 6>,
     &FORMAT<TILE_2BIT, 2, 5>},
    {&FORMAT<TILE_4BIT, 10, 14>, &FORMAT<TILE_4BIT, 9, 13>, &FORMAT<TILE_2BIT, 3, 6>},
    {&FORMAT<TILE_4BIT, 5, 13>, &FORMAT<TILE_4BIT, 2, 9>},
    {&FORMAT<TILE_8BIT, 5, 13>, &FORMAT<TILE_4BIT, 2, 9>},
    {&FORMAT<TILE_8BIT, 5, 13>, &FORMAT<TILE_2BIT, 2, 9>},
    {&FORMAT<TILE_4BIT, 5, 13>, &FORMAT<TILE_2BIT, 2, 9>},
    {&FORMAT<TILE_4BIT, 5, 13>},
}};

constexpr const BackgroundFormat &BG3_IN_FRONT = FORMAT<TILE_2BIT, 3, 17>;

// The extended background is drawn in place of BG1, and its low pixels then stand in for BG1's.
constexpr LayerDepths MODE_7_DEPTHS = {5, 5};
constexpr LayerDepths EXTBG_WITH_BG1_DEPTHS = {5, 9};
constexpr LayerDepths EXTBG_ALONE_DEPTHS = {DEPTH_FIRST_LAYER, 9};

ColourMath math_of(uint8_t blended_layers, int layer)
{
    return has_layer(blended_layers, layer) ? selected_colour_math() : ColourMath::None;
}

void draw_backgrounds(uint8_t enabled, uint8_t blended)
{
    const ModeLayout &mode = MODES[PPU.BgMode];
    for (int layer = 0; layer < BACKGROUND_COUNT && mode[layer]; layer++) {
        if (has_layer(enabled, layer))
            DrawBackground(layer,
                           layer == LAYER_BG3 && PPU.Bg3Priority ? BG3_IN_FRONT : *mode[layer],
                           math_of(blended, layer));
    }
}

/// The plane is the last layer: the depths that it leaves matter only to colour math.
void draw_mode_7(uint8_t enabled, ColourMath math, bool keep_depths)
{
    const bool bg1 = has_layer(enabled, LAYER_BG1);
    if (shadow(SETINI) & SETINI_EXTBG && has_layer(enabled, LAYER_BG2))
        DrawBGMode7Background16(LAYER_BG2, bg1 ? EXTBG_WITH_BG1_DEPTHS : EXTBG_ALONE_DEPTHS, math,
                                keep_depths);
    else if (bg1)
        DrawBGMode7Background16(LAYER_BG1, MODE_7_DEPTHS, math, keep_depths);
}

} // namespace

void RenderScreen(ScreenPass pass)
{
    const bool sub = pass == ScreenPass::Sub;
    GFX.DrawScreen = sub ? SubScreen : Screen;
    GFX.DrawDepth = sub ? SubDepth : MainDepth;
    GFX.ActiveClip = sub ? &GFX.SubClip : &GFX.MainClip;
    const uint8_t enabled = (sub ? GFX.Reg212D : GFX.Reg212C) & ~PPU.BgForced;
    const uint8_t blended = pass == ScreenPass::MainWithColourMath ? GFX.Reg2131 : 0;

    if (has_layer(enabled, LAYER_OBJ))
        DrawOBJS(math_of(blended, LAYER_OBJ));
    if (PPU.BgMode == MODE_7)
        draw_mode_7(enabled, math_of(blended, LAYER_BG1), pass != ScreenPass::Main);
    else
        draw_backgrounds(enabled, blended);
}

} // namespace snes
