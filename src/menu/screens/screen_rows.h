// What the screen builders share: short ways to push a row, and the state that they all read.
#pragma once

#include "menu/menu_displaylist.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "menu/menu_hash.h"
#include "runtime/core_info.h"

#include <span>
#include <string>
#include <string_view>

struct content_playlist_t;

// A row that is always the same, but for the language of its text.
struct fixed_row {
    uint32_t text; // a key of menu_hash_to_str
    std::string_view label;
    unsigned type = MENU_SETTING_ACTION;
};

void screen_push_row(menu_displaylist_info_t &info, std::string_view text, std::string_view label,
                     unsigned type, size_t entry_idx = 0);
void screen_push_row(menu_displaylist_info_t &info, const fixed_row &row);
void screen_push_rows(menu_displaylist_info_t &info, std::span<const fixed_row> rows);

// A row without a label, which says why the screen has nothing else to show.
void screen_push_notice(menu_displaylist_info_t &info, uint32_t text, unsigned type = 0);

// Gives the row that was pushed last the text by which it is shown, sorted and searched.
void screen_set_last_alt(menu_displaylist_info_t &info, std::string_view alt);

// A translated text, a colon and a value.
std::string screen_captioned(uint32_t caption, std::string_view value);

// Null when there is none.
content_playlist_t *screen_playlist();

// The path of the archive that was chosen last in a browser; empty when it does not fit.
std::string screen_chosen_archive();

// The first line of a table that has this value in a column, or null.
template <typename Line, size_t count, typename Column, typename Value>
constexpr const Line *find_in(const Line (&table)[count], Column Line::*column, const Value &value)
{
    for (const Line &line : table) {
        if (line.*column == value)
            return &line;
    }
    return nullptr;
}

template <typename Line, size_t count>
constexpr const Line *find_by_label(const Line (&table)[count], std::string_view label)
{
    // Files have no label, and come by the thousand.
    return label.empty() ? nullptr : find_in(table, &Line::label, label);
}
