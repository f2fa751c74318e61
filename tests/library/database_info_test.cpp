/*
 * Checks how database records become game entries and how the menu's searches become queries.
 * Records are built in memory for the conversion, and written to a database file for the searches,
 * where each built query is run against it. Together they show that a value taken from a game
 * finds that game again.
 */
#include "library/database_info.h"
#include "support/database_values.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

TEST(DatabaseInfo, TakesEachFieldOnlyAsItsOwnKind)
{
    // Of the repeated names the last one that is a string counts, and the number after it is
    // ignored. The one-byte crc likewise leaves the four-byte one in place, which is read with its
    // highest byte first.
    const database_info_t info = database_info_from_record(test::record({
        {"name", vmsgpack_dom_string("first")},
        {"name", vmsgpack_dom_string("second")},
        {"name", vmsgpack_dom_uint(3)},
        {"unknown", {}},
        {"serial", vmsgpack_dom_binary("AB\0\0"s)},
        {"developer", vmsgpack_dom_string("X|Y")},
        {"crc", vmsgpack_dom_binary("\1\2\3\4")},
        {"crc", vmsgpack_dom_binary("\1")},
        {"sha1", vmsgpack_dom_binary("\x0A\xFF")},
        {"users", vmsgpack_dom_int(2)},
        {"coop", vmsgpack_dom_bool(true)},
        {"rumble", vmsgpack_dom_string("1")},
    }));
    EXPECT_EQ(info.name, "second");
    EXPECT_EQ(info.serial, "AB");
    EXPECT_EQ(info.developer.at(1).data, "Y");
    EXPECT_EQ(info.crc32, 0x01020304u);
    EXPECT_EQ(info.sha1, "0AFF");
    EXPECT_EQ(info.max_users, 2u);
    EXPECT_EQ(info.coop_supported, 1);
    // A string is not a bool, so the field stays unknown instead of turning into yes or no.
    EXPECT_EQ(info.rumble_supported, DATABASE_INFO_UNKNOWN);
}

std::string search(const std::string &field, std::string_view value)
{
    return database_info_build_query("deferred_cursor_manager_list_rdb_entry_" + field, value);
}

TEST(DatabaseInfo, BuildsTheMenusSearches)
{
    EXPECT_EQ(search("max_users", "2"), "{'users':2}");
    // A record can name several developers separated by bars, so the search looks for the name
    // anywhere in the field.
    EXPECT_EQ(search("developer", "Maple"), "{'developer':glob('*Maple*')}");
    EXPECT_EQ(database_info_build_query("displaylist_parse_database_entry", "A"), "{'name':\"A\"}");
    EXPECT_EQ(search("unheard_of", "A"), "{'':\"A\"}");
    // Numbers go into the query without quotes, where the comma would begin a second condition.
    EXPECT_EQ(search("releaseyear", "1,name:nil"), "");
    EXPECT_EQ(search("publisher", "'\""), "");
}

TEST(DatabaseInfo, AValueWithQuotesOrWildcardsFindsItsOwnGameOnly)
{
    // Left as wildcards, "A*" would also match "A?c" and "Abc", and "A[b]c" would match "Abc"
    // instead of itself. The two kinds of quotes each need the other kind around them.
    const std::string values[] = {"O'Hare", "\"Ace\"", "A*", "A?c", "A[b]c", "Abc", "x\\y"};
    std::vector<vmsgpack_dom_value> records;
    for (const std::string &value : values) {
        // The developer has a second name in front, so only the search within the field can find
        // it.
        records.push_back(test::record({{"publisher", vmsgpack_dom_string(value)},
                                        {"developer", vmsgpack_dom_string("Z|" + value)}}));
    }
    test::write_database("games.rdb", records);

    for (const std::string &value : values) {
        for (const char *field : {"publisher", "developer"}) {
            const auto list = database_info_list_new("games.rdb", search(field, value).c_str());
            ASSERT_TRUE(list && list->size() == 1) << search(field, value);
            EXPECT_EQ(list->front().publisher, value);
        }
    }
    // A null query sets no condition and lists all seven records.
    EXPECT_EQ(database_info_list_new("games.rdb", nullptr).value().size(), std::size(values));
    EXPECT_FALSE(database_info_list_new("games.rdb", ""));
}

} // namespace
