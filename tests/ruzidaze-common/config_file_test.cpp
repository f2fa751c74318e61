/*
 * Tests the reading, changing and writing of config files. Most tests parse a string or a scratch
 * file, look values up through the typed getters, and compare the text that is written out again.
 * Files opened with config_file_new are written in a normal form, while those opened with
 * config_file_new_for_update keep their lines as they were. Includes, appended files and path
 * hooks are covered too, and the hooks are shared by all configs, so the test that sets them also
 * clears them.
 */
#include "ruzidaze-common/file/config_file_userdata.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

using std::nullopt;

// Turns a getter's true or false into an optional. Value is deduced from the getter's last
// parameter, so passing config_get_int yields an optional int with no type spelled out.
template <typename Value>
std::optional<Value> lookup(const config_file_t &conf, std::string_view key,
                            bool (*get)(const config_file_t &, std::string_view, Value &))
{
    Value value = {};
    return get(conf, key, value) ? std::optional(value) : nullopt;
}

template <typename Value>
std::optional<Value> read_as(const std::string &text,
                             bool (*get)(const config_file_t &, std::string_view, Value &))
{
    return lookup(*config_file_new_from_string("a = " + text), "a", get);
}

std::string write(const char *name, std::string_view text)
{
    return test::write_file(test::scratch_path(name), text);
}

std::string written(const config_file_t &conf)
{
    // A function that returns a value cannot use ASSERT, so a failed write is only recorded here
    // and the read below still runs.
    EXPECT_TRUE(config_file_write(conf, "written.cfg"));
    return test::read_text("written.cfg");
}

TEST(ConfigFile, Syntax)
{
    // The key needs a blank after it: "a =b" is an entry, "a=b" and "a= b" are not. An unquoted
    // value ends at the first blank or #, while a quoted one may hold both and may lack its
    // closing quote. An empty value reads as if there were none, and keys are case-sensitive.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"a = b c", "b"},      {" \ta =b\r\n", "b"},      {"a = \"b # c\" # comment", "b # c"},
        {"a = b#c", "b"},      {"a = \"abc", "abc"},      {"a = 1\n\na = 2", "2"},
        {"a=b", nullopt},      {"a= b", nullopt},         {"a =", nullopt},
        {"a = \"\"", nullopt}, {"a = \"\"\r\n", nullopt}, {"# a = b", nullopt},
        {"A = b", nullopt},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(lookup(*config_file_new_from_string(text), "a", config_get_string), value)
            << text;
}

TEST(ConfigFile, NumbersHave32BitsOnEveryMachine)
{
    EXPECT_EQ(read_as("0x10", config_get_int), 16);
    EXPECT_EQ(read_as("010", config_get_int), 8);
    // Text without digits still counts as found and reads as 0, unlike a number out of range,
    // which is refused.
    EXPECT_EQ(read_as("junk", config_get_int), 0);
    EXPECT_EQ(read_as("-2147483648", config_get_int), INT_MIN);
    // One more than INT_MAX. It would fit a 64-bit long, so the range has to be checked against 32
    // bits and not against what the parser can hold.
    EXPECT_EQ(read_as("2147483648", config_get_int), nullopt);
    // A negative number wraps around for the unsigned getter, so -1 gives 4294967295, while
    // 4294967296 is refused.
    EXPECT_EQ(read_as("-1", config_get_uint), UINT_MAX);
    EXPECT_EQ(read_as("4294967296", config_get_uint), nullopt);
    EXPECT_EQ(read_as("ff", config_get_hex), 255u);
    EXPECT_EQ(read_as("18446744073709551616", config_get_uint64), nullopt);
    EXPECT_EQ(read_as("18446744073709551615", config_get_uint64), UINT64_MAX);
    EXPECT_EQ(read_as("TRUE", config_get_bool), true);
    EXPECT_EQ(read_as("0", config_get_bool), false);
    EXPECT_EQ(read_as("yes", config_get_bool), nullopt);
    EXPECT_EQ(read_as("xy", config_get_char), nullopt);
}

TEST(ConfigFile, IncludedEntriesAreReadButNeverWritten)
{
    // An include is looked up from the folder of the file that names it, so other.cfg is found in
    // cfg, and ~ leads to home.cfg. The value of deep is therefore reached through two levels.
    write("cfg/other.cfg", "shared = included\n#include ~/home.cfg\n");
    write("home.cfg", "deep = 1");
    const auto conf = config_file_new(
        write("cfg/main.cfg", "own = 1 # note\n#include \"other.cfg\"\n#include missing.cfg\n"));
    EXPECT_EQ(lookup(*conf, "deep", config_get_int), 1);

    // The value that the include gives changes nothing; another is the file's own, and holds.
    config_set_string(*conf, "shared", "included");
    // Includes come first and in quotes, even the one whose file is missing. The comment behind
    // own is not kept in this form.
    EXPECT_EQ(written(*conf), "#include \"other.cfg\"\n#include \"missing.cfg\"\nown = \"1\"\n");
    config_set_string(*conf, "shared", "first");
    // Setting the key again replaces the file's own value, so only one line for shared is written.
    config_set_string(*conf, "shared", "second");
    EXPECT_EQ(lookup(*conf, "shared", config_get_string), "second");
    EXPECT_EQ(written(*conf), "#include \"other.cfg\"\n#include \"missing.cfg\"\n"
                              "own = \"1\"\nshared = \"second\"\n");
}

// Lines are read in order, an included file's where its include line stands, and the last to set
// a key holds: a player who appends a line gets it, and so does one who includes a file after it.
TEST(ConfigFile, TheLastLineInReadingOrderHolds)
{
    write("cfg/other.cfg", "x = 1\nx = 2\nslot = 2\n");
    const std::string main =
        write("cfg/main.cfg", "slot = 1\nz = 1\n#include other.cfg\nx = 3\nslot = 3\n"
                              "a = 1\n# note\na = 2\nb = 1\nb = \"\"\nz = \"\"\n");
    const std::string other = test::scratch_path("cfg/other.cfg");
    for (const auto &conf : {config_file_new(main), config_file_new_for_update(main)}) {
        EXPECT_EQ(lookup(*conf, "slot", config_get_int), 3);
        EXPECT_EQ(lookup(*conf, "x", config_get_int), 3);
        EXPECT_EQ(lookup(*conf, "a", config_get_int), 2);
        EXPECT_EQ(lookup(*conf, "b", config_get_string), nullopt);
        EXPECT_NE(config_find_blank(*conf, "b"), nullptr);
        std::vector<std::string> repeats;
        for (const config_repeated_line &line : conf->repeated)
            repeats.push_back(*line.origin.file + ":" + std::to_string(line.origin.line) + " " +
                              line.key + " " + *line.earlier.file + ":" +
                              std::to_string(line.earlier.line));
        EXPECT_EQ(repeats, (std::vector<std::string>{
                               other + ":2 x " + other + ":1", other + ":3 slot " + main + ":1",
                               main + ":4 x " + other + ":2", main + ":5 slot " + other + ":3",
                               main + ":8 a " + main + ":6", main + ":10 b " + main + ":9",
                               main + ":11 z " + main + ":2"}));
    }
    // The program writes every setting back: what holds stays, and so do the lines it overrides.
    const auto conf = config_file_new_for_update(main);
    // Setting a key to the value it already holds must leave its line untouched, quotes included.
    // A key that was not found would be set to "?" and show up in the comparison.
    for (const char *key : {"slot", "x", "a"})
        config_set_string(*conf, key, lookup(*conf, key, config_get_string).value_or("?"));
    config_set_string(*conf, "b", "");
    EXPECT_EQ(written(*conf), test::read_text(main));
    // Only the line that holds is rewritten, so slot = 1 at the top stays and the later slot = 3
    // becomes "4".
    config_set_int(*conf, "slot", 4);
    EXPECT_EQ(written(*conf), "slot = 1\nz = 1\n#include other.cfg\nx = 3\nslot = \"4\"\n"
                              "a = 1\n# note\na = 2\nb = 1\nb = \"\"\nz = \"\"\n");
}

// What the program does not understand is the player's, and is written back byte for byte.
TEST(ConfigFile, AFileReadForUpdateIsWrittenBackAsItWas)
{
    std::string garbage;
    // A fixed seed gives the same bytes on every run. The product wraps in 32 bits, and bits 16 to
    // 23 are used because the low bits of such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; i++) {
        seed = seed * 1103515245 + 12345;
        const char byte = static_cast<char>(seed >> 16);
        garbage += byte == '#' ? 'x' : byte; // no include line
    }
    const std::string texts[] = {
        garbage,
        "\n\n  \n\r\na = 1\r\nb=2\n\tc  =  \"3\"   # why\nd = 4 5\ne =\n\"q\" = 1\nf = x\0y\n"
        "#include nothing.cfg\n\xff\xfe = 1\n",
        std::string("g = \"1\"\0tail\n\0\0\nh = \"\"  \n", 22),
    };
    for (const std::string &text : texts) {
        const std::string path = write("kept.cfg", text);
        const auto conf = config_file_new_for_update(path);
        std::string expected = text;
        // The one change allowed is a newline after an unfinished last line. The last text, for
        // example, is 22 bytes long with its zero bytes counted, and ends at the closing quote of
        // h.
        if (!expected.empty() && !expected.ends_with('\n'))
            expected += '\n';
        EXPECT_EQ(written(*conf), expected);
    }
}

TEST(ConfigFile, IncludeCyclesEnd)
{
    testing::internal::CaptureStderr();
    // The file includes itself before it sets x, so each level adds one entry: the outer file and
    // 16 nested reads make 17. Entries with the same key are all kept in the list.
    EXPECT_EQ(config_file_new(write("a.cfg", "#include a.cfg\nx = 1\n"))->entries.size(), 17u);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2);

    testing::internal::CaptureStderr();
    // With four includes in each file, a limit on depth alone would still allow about 4 to the
    // power of 16 reads, over four billion. The test ends only if the total is bounded as well.
    EXPECT_TRUE(config_file_new(
        write("b.cfg", "#include b.cfg\n#include b.cfg\n#include b.cfg\n#include b.cfg\n")));
    testing::internal::GetCapturedStderr();
}

TEST(ConfigFile, AnAppendedFileWins)
{
    const auto conf = config_file_new_from_string("a = 1\nb = 1\nc = 1");
    // A missing file and a folder both fail, and the entries read so far stay as they are.
    EXPECT_FALSE(config_append_file(*conf, "missing.cfg"));
    EXPECT_FALSE(config_append_file(*conf, "."));
    EXPECT_TRUE(config_append_file(*conf, write("more.cfg", "a = 2\nc = \"\"")));
    EXPECT_EQ(lookup(*conf, "a", config_get_int), 2);
    EXPECT_EQ(lookup(*conf, "b", config_get_int), 1);
    EXPECT_EQ(lookup(*conf, "c", config_get_int), nullopt);
    // Appended values win when read but are not written: a goes out as 1 although it reads as 2,
    // and c keeps its 1 although the blank hides it.
    EXPECT_EQ(written(*conf), "a = \"1\"\nb = \"1\"\nc = \"1\"\n");
}

TEST(ConfigFile, WritesEachKindOfValueOnOneLine)
{
    // The hook answers ~/x for whatever path it gets, so that text in the output proves that
    // config_set_path went through it.
    config_file_set_path_hooks({.abbreviate = [](std::string_view) { return std::string("~/x"); }});
    const auto conf = config_file_new_from_string("gone = 1");
    config_unset(*conf, "gone");
    config_set_float(*conf, "f", 0.5f);
    config_set_hex(*conf, "h", 0xAB);
    config_set_path(*conf, "p", "/home/x");
    // A line break inside a value would start a line of its own, here one that sets core. The
    // value is cut at the break and only game is written.
    config_set_string(*conf, "name", "game\ncore = \"/evil\"");
    // The hooks are cleared before the file is written, and ~/x still appears, so the path is
    // shortened when it is set and not when it is written.
    config_file_set_path_hooks({});
    EXPECT_EQ(written(*conf), "f = \"0.500000\"\nh = \"ab\"\np = \"~/x\"\nname = \"game\"\n");

    config_file_entry cursor;
    ASSERT_TRUE(config_get_entry_list_head(*conf, cursor));
    // The head stands before the first entry and has no key, so a loop has to call next before it
    // reads one.
    EXPECT_EQ(cursor.key, nullptr);
    ASSERT_TRUE(config_get_entry_list_next(cursor));
    EXPECT_STREQ(cursor.key, "f");
}

TEST(ConfigFile, PlugInsTryBothPrefixesAndThenTheDefault)
{
    const auto conf = config_file_new_from_string(
        "filter_x = 2\nscale_x = 1\nfilter_list = \"1 2.9 -3.5 1e30\"\ny = 3");
    config_file_userdata userdata = {conf.get(), {"scale", "filter"}};

    float number = 0;
    // Prefixes are tried in their own order and not in that of the file: scale_x = 1 is found
    // before filter_x = 2, though it stands later.
    EXPECT_TRUE(config_userdata_get_float(&userdata, "x", &number, 9));
    EXPECT_EQ(number, 1);
    // A key without a prefix is not a match, so y = 3 is passed over. The call returns false but
    // still stores the default.
    EXPECT_FALSE(config_userdata_get_float(&userdata, "y", &number, 9));
    EXPECT_EQ(number, 9);

    const auto array = [&](const char *key) {
        const int fallback = 5;
        int *values = nullptr;
        unsigned count = 0;
        config_userdata_get_int_array(&userdata, key, &values, &count, &fallback, 1);
        const std::vector<int> copy(values, values + count);
        // The array belongs to the caller and goes back through config_userdata_free, so its
        // values are copied first.
        config_userdata_free(values);
        return copy;
    };
    // Fractions are cut towards zero, so 2.9 gives 2 and -3.5 gives -3, and 1e30 is held at
    // INT_MAX.
    EXPECT_EQ(array("list"), (std::vector{1, 2, -3, INT_MAX}));
    EXPECT_EQ(array("other"), std::vector{5});
}

} // namespace
