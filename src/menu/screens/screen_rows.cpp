/*
 * Turns texts, labels and types into entries of a screen's list, and reads a little shared menu
 * state for the builders. The push functions and the notice all end in the screen_push_row that
 * takes separate parts, which alone calls menu_entries_push. Fixed rows are translated on the way,
 * at the moment they are pushed.
 */
#include "menu/screens/screen_rows.h"

#include "ruzidaze-common/file/file_path.h"

void screen_push_row(menu_displaylist_info_t &info, std::string_view text, std::string_view label,
                     unsigned type, size_t entry_idx)
{
    menu_entries_push(info.list, text, label, type, 0, entry_idx);
}

void screen_push_row(menu_displaylist_info_t &info, const fixed_row &row)
{
    screen_push_row(info, menu_hash_to_str(row.text), row.label, row.type);
}

void screen_push_rows(menu_displaylist_info_t &info, std::span<const fixed_row> rows)
{
    for (const fixed_row &row : rows)
        screen_push_row(info, row);
}

void screen_push_notice(menu_displaylist_info_t &info, uint32_t text, unsigned type)
{
    screen_push_row(info, {text, "", type});
}

void screen_set_last_alt(menu_displaylist_info_t &info, std::string_view alt)
{
    // Needs at least one row in the list: the size is unsigned, so for an empty list the
    // subtraction would wrap to a huge offset.
    file_list_set_alt_at_offset(*info.list, file_list_get_size(*info.list) - 1, alt);
}

std::string screen_captioned(uint32_t caption, std::string_view value)
{
    return std::string(menu_hash_to_str(caption)).append(": ").append(value);
}

content_playlist_t *screen_playlist()
{
    content_playlist_t *playlist = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_PLAYLIST_GET, &playlist);
    return playlist;
}

std::string screen_chosen_archive()
{
    const menu_handle_t *menu = menu_handle();
    return menu ? fill_pathname_join(menu->scratch2_buf, menu->scratch_buf) : "";
}
