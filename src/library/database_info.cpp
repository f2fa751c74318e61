/*
 * Turns database records into database_info_t and builds the query texts that select them. Both
 * directions are driven by tables: RECORD_FIELDS pairs a record's key with the function that
 * stores its value, and SEARCH_FIELDS pairs a menu label with a key and the function that writes
 * the value in the query language. database_info_list_new compiles a query, walks the file with a
 * cursor and passes the maps it reads to database_info_from_record. A text from
 * database_info_build_query is meant to come back as the query of such a call.
 */
#include "library/database_info.h"

#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "ruzidaze-db/rurorureza.h"

namespace {

// ---- Records

bool holds_bytes(const vmsgpack_dom_value &value)
{
    return value.type == RDT_STRING || value.type == RDT_BINARY;
}

// The member is a template argument, so that every instance has the plain function type that
// RECORD_FIELDS stores. A value of another type leaves the member at its default.
template <auto member> void set_text(database_info_t &info, const vmsgpack_dom_value &value)
{
    if (holds_bytes(value))
        info.*member = value.bytes.c_str(); // a serial is padded with zero bytes
}

template <auto member> void set_digest(database_info_t &info, const vmsgpack_dom_value &value)
{
    if (holds_bytes(value))
        info.*member = string_to_upper(string_from_hex_bytes(string_as_bytes(value.bytes)));
}

// A boolean is stored as 0 or 1, which for the "supported" members replaces DATABASE_INFO_UNKNOWN.
template <auto member> void set_number(database_info_t &info, const vmsgpack_dom_value &value)
{
    if (value.type == RDT_UINT || value.type == RDT_INT || value.type == RDT_BOOL)
        info.*member = static_cast<uint32_t>(value.number);
}

void set_developer(database_info_t &info, const vmsgpack_dom_value &value)
{
    // One text holds several developers: "A|B" becomes a list of two.
    if (holds_bytes(value))
        info.developer = string_split(value.bytes.c_str(), "|");
}

void set_crc(database_info_t &info, const vmsgpack_dom_value &value)
{
    // The size is checked before four bytes are loaded. They are big-endian: 12 34 56 78 in
    // hexadecimal gives 0x12345678. database_lookup_crc relies on the same order when it builds
    // its key.
    if (value.type == RDT_BINARY && value.bytes.size() >= sizeof info.crc32)
        info.crc32 = load_be32(value.bytes.data());
}

struct record_field {
    std::string_view key;
    void (*set)(database_info_t &info, const vmsgpack_dom_value &value);
};

// The keys are those of the file and often differ from the member names, as "users" does from
// max_users. A key without a row here is logged and dropped by set_field.
constexpr record_field RECORD_FIELDS[] = {
    {"name", set_text<&database_info_t::name>},
    {"rom_name", set_text<&database_info_t::rom_name>},
    {"serial", set_text<&database_info_t::serial>},
    {"description", set_text<&database_info_t::description>},
    {"genre", set_text<&database_info_t::genre>},
    {"publisher", set_text<&database_info_t::publisher>},
    {"developer", set_developer},
    {"origin", set_text<&database_info_t::origin>},
    {"franchise", set_text<&database_info_t::franchise>},
    {"edge_review", set_text<&database_info_t::edge_magazine_review>},
    {"bbfc_rating", set_text<&database_info_t::bbfc_rating>},
    {"elspa_rating", set_text<&database_info_t::elspa_rating>},
    {"esrb_rating", set_text<&database_info_t::esrb_rating>},
    {"pegi_rating", set_text<&database_info_t::pegi_rating>},
    {"cero_rating", set_text<&database_info_t::cero_rating>},
    {"enhancement_hw", set_text<&database_info_t::enhancement_hw>},
    {"crc", set_crc},
    {"sha1", set_digest<&database_info_t::sha1>},
    {"md5", set_digest<&database_info_t::md5>},
    {"size", set_number<&database_info_t::size>},
    {"famitsu_rating", set_number<&database_info_t::famitsu_magazine_rating>},
    {"edge_rating", set_number<&database_info_t::edge_magazine_rating>},
    {"edge_issue", set_number<&database_info_t::edge_magazine_issue>},
    {"users", set_number<&database_info_t::max_users>},
    {"releasemonth", set_number<&database_info_t::releasemonth>},
    {"releaseyear", set_number<&database_info_t::releaseyear>},
    {"tgdb_rating", set_number<&database_info_t::tgdb_rating>},
    {"analog", set_number<&database_info_t::analog_supported>},
    {"rumble", set_number<&database_info_t::rumble_supported>},
    {"coop", set_number<&database_info_t::coop_supported>},
};

void set_field(database_info_t &info, const std::string &key, const vmsgpack_dom_value &value)
{
    for (const record_field &field : RECORD_FIELDS) {
        if (field.key == key)
            return field.set(info, value);
    }
    KESTA_LOG("Unknown key: %s\n", key.c_str());
}

// ---- Searches. Each form gives an empty text for a value that it cannot express.

// The language has no escapes, so a text needs the kind of quote that it lacks.
std::string enclose(const std::string &text, std::string_view quotes)
{
    // The quotes are tried in the order given, and a text that contains all of them gives the
    // empty result. With double quotes first, Rock 'n' Roll is enclosed in double quotes.
    for (const char quote : quotes) {
        if (text.find(quote) == std::string::npos)
            return quote + text + quote;
    }
    return {};
}

std::string quoted_form(std::string_view value)
{
    return enclose(std::string(value), "\"'");
}

std::string plain_form(std::string_view value)
{
    // An empty value passes this test too, but its result is the same empty text that marks a
    // failure.
    const bool is_number = value.find_first_not_of("0123456789") == std::string_view::npos;
    return is_number ? std::string(value) : "";
}

// Matches the value anywhere in the field, which suits "developer", where one text may list
// several names. Wildcards in the value are escaped to stand for themselves: A*B becomes
// glob('*A\*B*').
std::string containing_form(std::string_view value)
{
    constexpr std::string_view wildcards = "*?[]\\";
    std::string pattern = "*";
    for (const char character : value) {
        if (wildcards.find(character) != std::string_view::npos)
            pattern += '\\';
        pattern += character;
    }
    const std::string argument = enclose(pattern + '*', "'\"");
    return argument.empty() ? "" : "glob(" + argument + ")";
}

// The form must suit the type in which the records hold the key: plain_form writes a bare number,
// the other two write text.
struct search_field {
    std::string_view entry_label;
    std::string_view key;
    std::string (*form)(std::string_view value);
};

constexpr std::string_view SEARCH_LABEL_PREFIX = "deferred_cursor_manager_list_";

// Kept apart from SEARCH_FIELDS because its label is compared whole, without the prefix.
constexpr search_field SEARCH_BY_NAME = {"displaylist_parse_database_entry", "name", quoted_form};

constexpr search_field SEARCH_FIELDS[] = {
    {"rdb_entry_publisher", "publisher", quoted_form},
    {"rdb_entry_developer", "developer", containing_form},
    {"rdb_entry_origin", "origin", quoted_form},
    {"rdb_entry_franchise", "franchise", quoted_form},
    {"rdb_entry_edge_magazine_rating", "edge_rating", plain_form},
    {"rdb_entry_edge_magazine_issue", "edge_issue", plain_form},
    {"rdb_entry_famitsu_magazine_rating", "famitsu_rating", plain_form},
    {"rdb_entry_releasemonth", "releasemonth", plain_form},
    {"rdb_entry_releaseyear", "releaseyear", plain_form},
    {"rdb_entry_max_users", "users", plain_form},
    {"rdb_entry_esrb_rating", "esrb_rating", quoted_form},
    {"rdb_entry_elspa_rating", "elspa_rating", quoted_form},
    {"rdb_entry_pegi_rating", "pegi_rating", quoted_form},
    {"rdb_entry_cero_rating", "cero_rating", quoted_form},
    {"rdb_entry_bbfc_rating", "bbfc_rating", quoted_form},
    {"rdb_entry_enhancement_hw", "enhancement_hw", quoted_form},
};

search_field find_search_field(std::string_view label)
{
    if (label == SEARCH_BY_NAME.entry_label)
        return SEARCH_BY_NAME;
    for (const search_field &field : SEARCH_FIELDS) {
        // The prefix is tested first because substr throws when its start lies beyond the end of
        // the label.
        if (label.starts_with(SEARCH_LABEL_PREFIX) &&
            label.substr(SEARCH_LABEL_PREFIX.size()) == field.entry_label)
            return field;
    }
    KESTA_LOG("Unknown label: %s\n", std::string(label).c_str());
    // The form must be set even here, since database_info_build_query calls it without a check.
    // The key stays empty.
    return {.form = quoted_form};
}

} // namespace

database_info_t database_info_from_record(const vmsgpack_dom_value &record)
{
    database_info_t info;
    // When a key occurs twice, the later value overwrites the earlier one if its type fits.
    for (const auto &[key, value] : record.map) {
        if (key.type == RDT_STRING)
            set_field(info, key.bytes, value);
    }
    return info;
}

std::optional<database_info_list_t> database_info_list_new(std::string_view rdb_path,
                                                           const char *query)
{
    std::string error;
    // A null query leaves both the compiled query and the error empty, so the error text, not the
    // pointer, tells a failed compilation from no query at all.
    const auto compiled = query ? rurorureza_query_compile(query, error) : nullptr;
    rurorureza_t db;
    // Declared after the database, so that the cursor is destroyed first.
    rurorureza_cursor_t cursor;
    if (!error.empty() || rurorureza_open(rdb_path, db) != 0 ||
        rurorureza_cursor_open(db, cursor, compiled) != 0)
        return std::nullopt;

    database_info_list_t list;
    vmsgpack_dom_value record;
    // The end of the file and a read error both end the loop, and the records read so far are
    // kept.
    while (rurorureza_cursor_read_item(cursor, record) == 0) {
        if (record.type == RDT_MAP)
            list.push_back(database_info_from_record(record));
    }
    return list;
}

std::string database_info_build_query(std::string_view label, std::string_view value)
{
    const search_field field = find_search_field(label);
    const std::string argument = field.form(value);
    // The label "deferred_cursor_manager_list_rdb_entry_releaseyear" with the value "1998" gives
    // {'releaseyear':1998}. The value "199x" has no plain form and gives an empty text.
    return argument.empty() ? "" : "{'" + std::string(field.key) + "':" + argument + "}";
}
