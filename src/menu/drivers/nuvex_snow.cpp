/*
 * Keeps a fixed pool of flakes, moves them once per call and pushes a white square for each living
 * one. A flake that leaves the window frees its slot, and small bursts of new ones fill the free
 * slots. The pool, the burst counter and the random generator last between frames, and speeds are
 * per frame, so the snow falls faster at a higher frame rate.
 */
#include "menu/drivers/nuvex_snow.h"

#include "menu/drivers/nuvex_widgets.h"
#include "menu/menu_input.h"

#include <array>
#include <cmath>
#include <random>

namespace {

constexpr int FLAKE_RADIUS = 2;
constexpr int FLAKES_PER_BURST = 2;
constexpr int FRAMES_BETWEEN_BURSTS = 3;
constexpr float MAX_DRIFT = 0.2f; // in pixels a frame, like the next
constexpr float MAX_WIND = 0.3f;
constexpr float TWINKLE_CHANCE = 0.1f;

struct nuvex_part {
    float x = 0, y = 0;
    float xspeed = 0, yspeed = 0;
    float alpha = 0;
    bool alive = false;
};

std::array<nuvex_part, 100> flakes;
int frames_to_burst;
std::minstd_rand generator;

float nuvex_ui_randf(float min, float max)
{
    return std::uniform_real_distribution(min, max)(generator);
}

nuvex_part new_flake(menu_size window)
{
    // y keeps its default of 0, so a flake starts on the top edge.
    return {
        .x = std::floor(nuvex_ui_randf(0, window.width)),
        .xspeed = nuvex_ui_randf(-MAX_DRIFT, MAX_DRIFT),
        .yspeed = nuvex_ui_randf(1, 2),
        .alpha = nuvex_ui_randf(0, 1),
        .alive = true,
    };
}

void move_flakes(menu_size window)
{
    // It blows towards the side where the mouse is.
    const float mouse_x = menu_input_mouse_state(MENU_MOUSE_X_AXIS);
    // A mouse at a quarter of the width gives a wind of -0.15; in the middle there is none.
    const float wind = std::lerp(-MAX_WIND, MAX_WIND, mouse_x / window.width);

    int born = 0;
    for (nuvex_part &flake : flakes) {
        if (flake.alive) {
            flake.x += wind + flake.xspeed;
            flake.y += flake.yspeed;
            flake.alive = flake.x >= 0 && flake.x < window.width && flake.y < window.height;
        } else if (born < FLAKES_PER_BURST && frames_to_burst == 0) {
            flake = new_flake(window);
            born++;
        }
    }
    // After a full burst the counter goes to 3, the next three frames bring it down to 0 and the
    // fourth gives birth again. A burst cut short for want of dead slots leaves it at 0, so the
    // next frame tries again.
    if (born == FLAKES_PER_BURST)
        frames_to_burst = FRAMES_BETWEEN_BURSTS;
    else if (frames_to_burst > 0)
        frames_to_burst--;
}

} // namespace

void nuvex_ui_snow(nuvex_ui &ui)
{
    move_flakes(ui.window);
    for (const nuvex_part &flake : flakes) {
        if (!flake.alive)
            continue;
        const float alpha = nuvex_ui_randf(0, 1) < TWINKLE_CHANCE ? flake.alpha / 2 : flake.alpha;
        const int x = flake.x, y = flake.y;
        nuvex_ui_push_quad(
            ui, menu_quad_color(1, 1, 1, alpha),
            {x - FLAKE_RADIUS, y - FLAKE_RADIUS, x + FLAKE_RADIUS, y + FLAKE_RADIUS});
    }
}
