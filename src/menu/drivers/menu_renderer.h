// What the renderers have in common besides drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct menu_ctx_pointer_t;

// The number of video frames drawn so far, by which the tickers move.
uint64_t menu_renderer_frame_count();

// The first row of the current screen that is drawn.
size_t menu_renderer_first_row();
void menu_renderer_set_first_row(size_t row);

// Whether the mouse is on and no desktop shows a cursor for it.
bool menu_renderer_shows_cursor();

// The prompt above the line being typed, a secret line as "*"; empty while nothing is being typed.
std::string menu_renderer_keyboard_message();

// The entry to report for a pointer that is over none.
inline constexpr unsigned MENU_NO_ENTRY = ~0u;

// A tap on an entry, if there is one: selects it or, when it is selected already, acts on it and
// gives the action's result.
int menu_renderer_tap_entry(const menu_ctx_pointer_t &tap);
