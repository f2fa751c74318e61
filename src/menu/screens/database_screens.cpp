// The games that a database query finds, and the record of one game. Most lines of a record are
// labelled "key|value|database", from which OK builds the query for all games with that value.
#include "library/database_info.h"
#include "library/playlist.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <utility>

namespace {

// Turns the results of database queries into menu rows. The list screen pushes one row for each
// named game it finds. The record screen splits its label into key and name, builds a query from
// the name and runs it on the database in `info.path`. It then notes in the shared menu state
// where the games stand in the matching playlist, and pushes their lines. A key counts as
// searchable only when it is listed here, and the comparison takes in the whole key.
constexpr std::string_view SEARCHABLE_FIELDS[] = {
    "rdb_entry_publisher",
    "rdb_entry_developer",
    "rdb_entry_origin",
    "rdb_entry_franchise",
    "rdb_entry_max_users",
    "rdb_entry_famitsu_magazine_rating",
    "rdb_entry_edge_magazine_rating",
    "rdb_entry_edge_magazine_issue",
    "rdb_entry_releasemonth",
    "rdb_entry_releaseyear",
    "rdb_entry_bbfc_rating",
    "rdb_entry_esrb_rating",
    "rdb_entry_elspa_rating",
    "rdb_entry_pegi_rating",
    "rdb_entry_cero_rating",
    "rdb_entry_enhancement_hw",
};

// Pushes the lines of a record, each only when its field is set.
struct record_lines {
    // Not owned. `text` puts `info.path` at the end of each label, so the path must still be that
    // of the database while the lines are pushed.
    menu_displaylist_info_t &info;

    // The label is the bare key, without value or database, so it holds nothing from which a query
    // could be built.
    void plain(uint32_t caption, std::string_view key, const std::string &value) const
    {
        if (!value.empty())
            screen_push_row(info, screen_captioned(caption, value), key, 0);
    }

    // With `info.path` "/db/a.rdb", the caption "ESRB Rating", the key "rdb_entry_esrb_rating" and
    // the value "E" give the row "ESRB Rating: E", labelled "rdb_entry_esrb_rating|E|/db/a.rdb".
    void text(const std::string &caption, const std::string &key, const std::string &value,
              const char *separator = ": ") const
    {
        if (!value.empty())
            screen_push_row(info, caption + separator + value, key + "|" + value + "|" + info.path,
                            0);
    }

    // Zero stands for an unset field. An issue number of 42 reads "Edge Magazine Issue : 42", with
    // a space before the colon, and has "42" as the value in its label.
    void number(const std::string &caption, const std::string &key, unsigned value) const
    {
        if (value != 0)
            text(caption, key, std::to_string(value), " : ");
    }

    // Only exactly 1 counts as supported. For 0 and any other value the line is left out; there is
    // no line that says "no".
    void support(const std::string &caption, const std::string &key, int supported) const
    {
        if (supported == 1)
            text(caption, key, menu_hash_to_str(MENU_TEXT_TRUE));
    }
};

// Always eight upper-case digits, padded with zeros: 0x1A2B3C becomes "001A2B3C".
// `find_in_playlist` compares this text with the playlist's, so a change of format here would stop
// the entries from matching.
std::string crc_text(const database_info_t &game)
{
    return string_format("%08X", game.crc32);
}

// The order of the calls is the order on the screen. The checksums come last, since the function
// returns before them unless advanced settings are shown.
void push_record(menu_displaylist_info_t &info, const database_info_t &game)
{
    const record_lines line = {info};
    const auto translated = menu_hash_to_str;
    line.plain(MENU_TEXT_NAME, "rdb_entry_name", game.name);
    line.plain(MENU_TEXT_DESCRIPTION, "rdb_entry_description", game.description);
    line.plain(MENU_TEXT_GENRE, "rdb_entry_genre", game.genre);
    line.text(translated(MENU_TEXT_PUBLISHER), "rdb_entry_publisher", game.publisher);
    // Each developer gets a line of its own, so each label holds a single name and not a joined
    // list.
    for (const string_list_elem &developer : game.developer)
        line.text(translated(MENU_TEXT_DEVELOPER), "rdb_entry_developer", developer.data);
    line.text(translated(MENU_TEXT_ORIGIN), "rdb_entry_origin", game.origin);
    line.text(translated(MENU_TEXT_FRANCHISE), "rdb_entry_franchise", game.franchise);
    line.number(translated(MENU_TEXT_MAX_USERS), "rdb_entry_max_users", game.max_users);
    line.number("TGDB Rating", "rdb_entry_tgdb_rating", game.tgdb_rating);
    line.number("Famitsu Magazine Rating", "rdb_entry_famitsu_magazine_rating",
                game.famitsu_magazine_rating);
    line.text("Edge Magazine Review", "rdb_entry_edge_magazine_review", game.edge_magazine_review);
    line.number("Edge Magazine Rating", "rdb_entry_edge_magazine_rating",
                game.edge_magazine_rating);
    line.number("Edge Magazine Issue", "rdb_entry_edge_magazine_issue", game.edge_magazine_issue);
    line.number(translated(MENU_TEXT_RELEASEDATE_MONTH), "rdb_entry_releasemonth",
                game.releasemonth);
    line.number(translated(MENU_TEXT_RELEASEDATE_YEAR), "rdb_entry_releaseyear", game.releaseyear);
    line.text("BBFC Rating", "rdb_entry_bbfc_rating", game.bbfc_rating);
    line.text("ESRB Rating", "rdb_entry_esrb_rating", game.esrb_rating);
    line.text("ELSPA Rating", "rdb_entry_elspa_rating", game.elspa_rating);
    line.text("PEGI Rating", "rdb_entry_pegi_rating", game.pegi_rating);
    line.text("Enhancement Hardware", "rdb_entry_enhancement_hw", game.enhancement_hw);
    line.text("CERO Rating", "rdb_entry_cero_rating", game.cero_rating);
    line.text("Serial", "Serial", game.serial);
    line.support("Analog supported", "rdb_entry_analog", game.analog_supported);
    line.support("Rumble supported", "null", game.rumble_supported);
    line.support("Co-op supported", "null", game.coop_supported);

    if (!config_get_ptr()->menu.show_advanced_settings)
        return;
    // A checksum of 0 means that none is known. The empty text makes `text` drop the line, which
    // would otherwise read "00000000".
    line.text(translated(MENU_TEXT_CRC32), "rdb_entry_crc32", game.crc32 ? crc_text(game) : "");
    line.text(translated(MENU_TEXT_SHA1), "rdb_entry_sha1", game.sha1);
    line.text(translated(MENU_TEXT_MD5), "rdb_entry_md5", game.md5);
}

// Notes the last entry whose "checksum|kind" field names the game.
void find_in_playlist(const content_playlist_t &playlist, const database_info_t &game)
{
    const std::string crc = crc_text(game);
    for (size_t i = 0; i < playlist.entries.size(); i++) {
        std::string_view kind = playlist.entries[i].crc32;
        // Cuts the checksum off the front of `kind`, so `kind` may be compared only after this
        // call. "001A2B3C|crc" leaves "001A2B3C" in `checksum` and "crc" in `kind`.
        const std::string_view checksum = string_take_until(kind, '|');
        if ((kind == "crc" && checksum == crc) || (kind == "sha1" && checksum == game.sha1) ||
            (kind == "md5" && checksum == game.md5))
            menu_screen_state.rdb_entry_start_game_selection_ptr = i;
    }
}

// Remembers the collection that a scan builds from this database, and where the games are in it.
void find_in_collection(const std::string &database, const database_info_list_t &games)
{
    // Database and playlist are paired by name alone: the short form of the database's path with
    // ".lpl" added, looked up in the playlist directory.
    const std::string path =
        fill_pathname_join(config_get_ptr()->playlist_directory,
                           fill_short_pathname_representation(database) + ".lpl");
    if (path.empty())
        return;
    // Set before the playlist is searched, so the path is remembered even when none of the games
    // is in it. The index that `find_in_playlist` stores counts entries of this file and means
    // nothing without it.
    menu_handle()->db_playlist_file = path;
    const auto playlist = content_playlist_init(path, COLLECTION_SIZE);
    // All games write to the same index, so a match for a later game replaces that of an earlier
    // one.
    for (const database_info_t &game : games)
        find_in_playlist(*playlist, game);
}

} // namespace

// Expects the key alone. A whole label such as "rdb_entry_origin|Japan" is not found.
bool database_field_is_searchable(std::string_view key)
{
    return std::ranges::count(SEARCHABLE_FIELDS, key) > 0;
}

// Takes the database from `path`, its replacement from `path_b` and the query from `path_c`. An
// empty result still succeeds, without rows; false means that no list could be had at all.
bool screen_database_query(menu_displaylist_info_t &info)
{
    // The rows below still need the database's path, so it is kept in a local while `path_b` takes
    // its place.
    const std::string database = std::exchange(info.path, info.path_b);
    const auto games =
        database_info_list_new(database, info.path_c.empty() ? nullptr : info.path_c.c_str());
    if (!games)
        return false;
    for (const database_info_t &game : *games) {
        // The name is the row's only text, so a game without one is skipped.
        if (!game.name.empty())
            screen_push_row(info, game.name, database, MENU_FILE_RDB_ENTRY);
    }
    return true;
}

// Fails on a label without a name and on a database that gives no list. Games that share the name
// follow one another on the same screen.
bool screen_database_entry(menu_displaylist_info_t &info)
{
    // The label is "key|name", and the name may hold further bars.
    const size_t bar = info.label.find('|');
    // The test for npos must come first: npos + 1 wraps to 0, and the code below would then take
    // the whole label for the name. "key|" is refused too, as its bar is at 3 and its size is 4.
    if (bar == std::string::npos || bar + 1 == info.label.size())
        return false;
    // The name has to be copied before the label is cut. "key|A|B" gives "A|B" here and leaves
    // "key" as the label.
    info.path_b = info.label.substr(bar + 1);
    info.label.resize(bar);

    const std::string query =
        database_info_build_query("displaylist_parse_database_entry", info.path_b);
    const auto games = database_info_list_new(info.path, query.c_str());
    if (!games)
        return false;
    find_in_collection(info.path, *games);
    for (const database_info_t &game : *games)
        push_record(info, game);
    if (games->empty())
        screen_push_no_playlist_entries(info, 0);
    return true;
}
