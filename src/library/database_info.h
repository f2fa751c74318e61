// The records of a game database as plain structures, and the queries behind the menu's searches.
#pragma once

#include "ruzidaze-common/string/string_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct vmsgpack_dom_value;

// For the three "supported" members, when the record does not say.
constexpr int DATABASE_INFO_UNKNOWN = -1;

// What a record lacks, or holds as the wrong kind of value, is empty or 0.
struct database_info_t {
    std::string name;
    std::string rom_name;
    std::string serial;
    std::string description;
    std::string genre;
    std::string publisher;
    string_list developer;
    std::string origin;
    std::string franchise;
    std::string edge_magazine_review;
    std::string bbfc_rating;
    std::string elspa_rating;
    std::string esrb_rating;
    std::string pegi_rating;
    std::string cero_rating;
    std::string enhancement_hw;
    uint32_t crc32 = 0;
    std::string sha1; // in upper-case hexadecimal, like the next
    std::string md5;
    unsigned size = 0;
    unsigned famitsu_magazine_rating = 0;
    unsigned edge_magazine_rating = 0;
    unsigned edge_magazine_issue = 0;
    unsigned max_users = 0;
    unsigned releasemonth = 0;
    unsigned releaseyear = 0;
    unsigned tgdb_rating = 0;
    int analog_supported = DATABASE_INFO_UNKNOWN;
    int rumble_supported = DATABASE_INFO_UNKNOWN;
    int coop_supported = DATABASE_INFO_UNKNOWN;
};

using database_info_list_t = std::vector<database_info_t>;

database_info_t database_info_from_record(const vmsgpack_dom_value &record);

// The records that the query accepts (all of them for null), in the file's order and as far as the
// file can be read. Nothing when it is no database or the query does not compile.
[[nodiscard]] std::optional<database_info_list_t> database_info_list_new(std::string_view rdb_path,
                                                                         const char *query);

// The query for all games that share a value. The label is "deferred_cursor_manager_list_" and the
// field's entry label, or "displaylist_parse_database_entry" to go by name. A value that no query
// can express gives an empty text, which does not compile.
[[nodiscard]] std::string database_info_build_query(std::string_view label, std::string_view value);
