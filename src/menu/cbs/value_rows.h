// The rows that show a value which is no record of the settings catalogue: shader passes and
// parameters, cheats, remaps, core options, disks, counters and playlist associations. One table
// says how each kind is stepped, reset and shown.
#pragma once

#include <string>
#include <string_view>

// Which row of its kind is meant.
struct value_row {
    unsigned index; // the row's type, less the first type of its range
    std::string_view label;
};

// Any operation may be null. Stepping and resetting answer as a row's callback does.
struct value_row_kind {
    int (*step)(const value_row &row, int direction) = nullptr; // -1 for Left, 1 for Right
    int (*reset)(const value_row &row) = nullptr;
    std::string (*text)(const value_row &row) = nullptr;
};

struct value_row_match {
    value_row_kind kind; // without operations for any other row
    value_row row;
};

value_row_match menu_value_row_find(std::string_view label, unsigned type);

// The kinds of shader_rows.cpp
extern const value_row_kind SHADER_PARAMETER_ROW;
extern const value_row_kind SHADER_PRESET_PARAMETER_ROW;
extern const value_row_kind SHADER_PASS_ROW;
extern const value_row_kind SHADER_FILTER_ROW;
extern const value_row_kind SHADER_SCALE_ROW;
extern const value_row_kind SHADER_PASS_COUNT_ROW;

// Rebuilds the screen after a count has changed how many rows it has, without the renderer's
// animation for a new screen.
void menu_value_row_count_changed();
