// What moves in the menu: tweens that carry a renderer's floats to their targets, the time between
// two menu frames, the ticker for labels that are too long, and the flag that asks for a redraw.
// Main thread only.
#pragma once

#include "menu/menu_easing.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using tween_cb = void (*)();

// The tag of tweens that belong to no group: they cannot be killed by tag.
inline constexpr int MENU_ANIMATION_NO_TAG = -1;

struct menu_animation_ctx_entry_t {
    float duration = 0; // in frames of 1/60 s
    float target_value = 0;
    float *subject = nullptr; // kill its tweens before it goes
    menu_animation_easing_type easing_enum = EASING_LINEAR;
    int tag = MENU_ANIMATION_NO_TAG;
    tween_cb cb = nullptr; // called once, when the target is reached
};

struct menu_animation_ctx_tag_t {
    int id = MENU_ANIMATION_NO_TAG;
};

struct menu_animation_ctx_subject_t {
    std::span<float *const> data;
};

struct menu_animation_ctx_ticker_t {
    std::string s; // out
    int len = 0;
    uint64_t idx = 0;
    std::string_view str;
    bool selected = false;
};

struct menu_animation_ctx_delta_t {
    float current = 0; // in microseconds
    float ideal = 0;   // out: in frames of 1/60 s
};

// Beside each request: its argument, where it has one. A missing argument gives false.
enum menu_animation_ctl_state {
    MENU_ANIMATION_CTL_NONE,
    MENU_ANIMATION_CTL_IS_ACTIVE, // whether a redraw is asked for
    MENU_ANIMATION_CTL_DEINIT,    // drops every tween
    MENU_ANIMATION_CTL_CLEAR_ACTIVE,
    MENU_ANIMATION_CTL_SET_ACTIVE,
    MENU_ANIMATION_CTL_DELTA_TIME,  // float *, out: microseconds, from 1/240 s to 1/15 s
    MENU_ANIMATION_CTL_UPDATE_TIME, // measures that time, once for each menu frame
    MENU_ANIMATION_CTL_UPDATE,      // float *: frames to advance by; true while a tween runs
    // Both leave the subjects where they are and call no callback.
    MENU_ANIMATION_CTL_KILL_BY_TAG,     // menu_animation_ctx_tag_t *
    MENU_ANIMATION_CTL_KILL_BY_SUBJECT, // menu_animation_ctx_subject_t *
    MENU_ANIMATION_CTL_TICKER,          // menu_animation_ctx_ticker_t *
    MENU_ANIMATION_CTL_PUSH, // menu_animation_ctx_entry_t *; false when there is nothing to move
    MENU_ANIMATION_CTL_IDEAL_DELTA_TIME_GET, // menu_animation_ctx_delta_t *
};

bool menu_animation_ctl(menu_animation_ctl_state state, void *data = nullptr);

// The time between the last two menu frames, in frames of 1/60 s.
float menu_animation_elapsed_frames();

// Advances every tween by that time.
void menu_animation_advance();

bool menu_animation_push(const menu_animation_ctx_entry_t &entry);

// The part of `text` that shows in `width` bytes (a negative width is 0). A text that is too long
// ends in "..." or, when `selected`, moves to and fro by one byte for each `step`.
std::string menu_animation_ticker(std::string_view text, int width, uint64_t step, bool selected);
