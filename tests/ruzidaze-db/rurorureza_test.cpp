#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-db/rurorureza_index.h"
#include "support/database_values.h"
#include "support/full_disk.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

const std::string PATH = "games.rdb";

std::string key_of(unsigned number)
{
    return string_format("%c%03u", number * 37 % 255 + 1, number);
}

rurorureza_t open_games(unsigned count)
{
    std::vector<vmsgpack_dom_value> records;
    for (unsigned i = 0; i < count; i++) {
        records.push_back(test::record({{"n", vmsgpack_dom_uint(i)},
                                        {"crc", vmsgpack_dom_binary(key_of(i))},
                                        {"same", vmsgpack_dom_binary("\xAB")}}));
    }
    EXPECT_EQ(test::write_database(PATH, records), 1);
    rurorureza_t db;
    EXPECT_EQ(rurorureza_open(PATH, db), 0);
    return db;
}

// The number of the record that was found, or the failure.
int find(rurorureza_t &db, std::string_view index, std::string_view key)
{
    vmsgpack_dom_value record;
    const int result = rurorureza_find_entry(db, index, key, record);
    return result < 0 ? result : int(vmsgpack_dom_value_map_value(record, "n")->number);
}

TEST(Database, HasItsLayoutAndRefusesBadKeys)
{
    EXPECT_EQ(test::write_database(PATH, {test::record({}), test::record({{"a", {}}})}), 1);
    EXPECT_EQ(test::read_text(PATH), "KESTADB\0\0\0\0\0\0\0\0\x16\x80\x81\xA1"
                                     "a\xC0\xC0\x81\xA5"
                                     "count\xCC\x02"s);

    EXPECT_EQ(test::write_database(PATH, {test::record({{"$a", {}}})}), -EINVAL);
    EXPECT_EQ(test::write_database(PATH, {test::record({{"a", test::record({{"", {}}})}})}),
              -EINVAL);
    rurorureza_t db;
    EXPECT_EQ(rurorureza_open(PATH, db), -EINVAL);
    EXPECT_EQ(rurorureza_open("missing", db), -ENOENT);
    EXPECT_EQ(test::write_database("/dev/full", {}), -ENOSPC);
}

TEST(Database, ACursorWalksTheMatchingRecordsAndCanStartOver)
{
    const rurorureza_t db = open_games(5);
    std::string error;
    rurorureza_cursor_t cursor;
    ASSERT_EQ(rurorureza_cursor_open(db, cursor, rurorureza_query_compile("{n: or(1, 4)}", error)),
              0);
    for (int pass = 0; pass < 2; pass++) {
        std::string numbers;
        vmsgpack_dom_value record;
        while (rurorureza_cursor_read_item(cursor, record) == 0)
            numbers += std::to_string(record.map[0].value.number);
        EXPECT_EQ(numbers, "14");
        EXPECT_EQ(rurorureza_cursor_read_item(cursor, record), RURORUREZA_END);
        rurorureza_cursor_reset(cursor);
    }
}

TEST(DatabaseIndex, FindsEveryRecordAndOnlyUnderItsWholeName)
{
    rurorureza_t db = open_games(1000);
    ASSERT_EQ(rurorureza_create_index(db, "by", "crc"), 0);
    ASSERT_EQ(rurorureza_create_index(db, "by_crc", "crc"), 0);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(find(db, "by_crc", key_of(i)), i);
    EXPECT_EQ(find(db, "by_crc", "none"), RURORUREZA_END);
    EXPECT_EQ(find(db, "by_", key_of(0)), RURORUREZA_END);
}

TEST(DatabaseIndex, AFailureLeavesTheFileAsItWas)
{
    rurorureza_t db = open_games(3);
    const std::string before = test::read_text(PATH);
    testing::internal::CaptureStdout();
    for (const char *field : {"absent", "n", "same"})
        EXPECT_EQ(rurorureza_create_index(db, "index", field), -EINVAL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "field not found in item\nfield is not binary\nValue is not unique: \"AB\"\n");
    {
        const test::full_disk full(before.size() + 40);
        EXPECT_LT(rurorureza_create_index(db, "index", "crc"), 0);
    }
    EXPECT_EQ(test::read_text(PATH), before);
}

TEST(DatabaseIndex, AHeaderThatBeliesTheFileIsRefused)
{
    rurorureza_t db = open_games(3);
    ASSERT_EQ(rurorureza_create_index(db, "index", "crc"), 0);
    const std::string whole = test::read_text(PATH);
    for (const std::string_view field : {"count\xCC", "key_size\xCC", "next\xCC"}) {
        for (const char value : {'\0', '\x18', '\xFF'}) {
            std::string changed = whole;
            changed[whole.find(field) + field.size()] = value;
            ASSERT_EQ(rurorureza_open(test::write_file(test::scratch_path(PATH), changed), db), 0);
            EXPECT_EQ(find(db, "index", key_of(1)), -EINVAL) << field;
        }
    }
}

} // namespace
