#include "ruzidaze-common/compat/fnmatch.h"
#include "ruzidaze-common/encodings/encoding_utf.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/string/string_list.h"

#include <gtest/gtest.h>

#include <array>

namespace {

static_assert(djb2_calculate("camera_driver") == 0xF25DB959);
static_assert(djb2_calculate("\xFF") == 5381 * 33 + 255, "bytes count as unsigned");

std::string rejoined(std::string_view text, std::string_view delimiters)
{
    std::string joined = ">";
    string_list_join_concat(joined, string_split(text, delimiters), ",");
    return joined;
}

TEST(StringList, SplittingDropsEmptyPieces)
{
    EXPECT_EQ(rejoined("|a||b c|", "| "), ">a,b,c");
    EXPECT_EQ(rejoined("|", "|"), ">");
    EXPECT_EQ(rejoined("", "|"), ">");
}

TEST(StringList, FindsIgnoringCaseAndPrefix)
{
    const string_list list = string_split("gba|.zip", "|");
    EXPECT_EQ(string_list_find_elem(list, "GBA"), 1u);
    EXPECT_EQ(string_list_find_elem(list, "zip"), 0u);
    EXPECT_TRUE(string_list_find_elem_prefix(list, ".", "ZIP"));
    EXPECT_FALSE(string_list_find_elem_prefix(list, ".", "gb"));
}

TEST(Strings, CompareIgnoringCase)
{
    EXPECT_LT(string_compare_noncase("b.gba", "C.gba"), 0);
    EXPECT_LT(string_compare_noncase("ab", "ABC"), 0);
    EXPECT_GT(string_compare_noncase("\xC3", "z"), 0);
    EXPECT_FALSE(string_is_equal_noncase("[", "{"));
    EXPECT_FALSE(string_is_equal(nullptr, nullptr));
}

TEST(Strings, ReplacementsAreNotSearchedAgain)
{
    EXPECT_EQ(string_replace_substring("aaa", "aa", "a"), "aa");
    EXPECT_EQ(string_replace_substring("a/b/", "/", "//"), "a//b//");
    EXPECT_EQ(string_replace_substring("abc", "", "x"), "abc");
}

TEST(Strings, BoundedCopiesStayInTheirBuffer)
{
    std::array<char, 6> storage = {'-', '-', '-', '-', '-', '\0'};
    const std::span<char> buffer = std::span(storage).first(4);
    EXPECT_EQ(utf8cpy(buffer, "abcdefgh", 7), 8u);
    EXPECT_STREQ(buffer.data(), "abc");
    EXPECT_EQ(string_format_to(buffer, "%d", 123456), "123");
    EXPECT_EQ(storage[4], '-');
    EXPECT_EQ(string_format("%5000s", "x").size(), 5000u);
}

TEST(Utf, DecodesUpToTheFirstBadSequence)
{
    const auto decode = [](std::string_view text) {
        std::vector<uint32_t> points(3);
        points.resize(utf8_conv_utf32(points, text));
        return points;
    };
    using points = std::vector<uint32_t>;
    EXPECT_EQ(decode("A\xE2\x82\xAC\xF0\x9F\x98\x80z"), (points{'A', 0x20AC, 0x1F600}));
    EXPECT_EQ(decode("A\xC3"), points{'A'});
    EXPECT_EQ(decode("\x80z"), points{});
}

TEST(Utf, EncodesUpToAnUnpairedSurrogate)
{
    const struct {
        std::vector<uint16_t> units;
        bool whole;
        const char *text;
    } cases[] = {
        {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF}, true, "\x7F\u0080\u07FF\u0800\uFFFF"},
        {{0xD83D, 0xDE00}, true, "\U0001F600"},
        {{0xDE00}, false, ""},
        {{'A', 0xD83D}, false, "A"},
        {{0xD83D, 'A'}, false, ""},
    };
    for (const auto &[units, whole, expected] : cases) {
        std::string text = "old";
        EXPECT_EQ(utf16_conv_utf8(text, units), whole);
        EXPECT_EQ(text, expected);
    }
}

TEST(Wildcards, MatchWholeTexts)
{
    const struct {
        const char *pattern;
        const char *text;
        bool matches;
    } cases[] = {
        {"*", "", true},           {"*a", "", false},      {"a?c", "abc", true},
        {"a?c", "ac", false},      {"[abc]x", "bx", true}, {"[a-c]", "b", false},
        {"[]", "]", false},        {"[ab", "a", false},    {"a\\", "a\\", false},
        {"\\*", "*", true},        {"\\*", "x", false},    {"*.zip", "x.ZIP", false},
        {"*ab*c", "aabxcc", true}, {"*ab", "abx", false},
    };
    for (const auto &[pattern, text, matches] : cases)
        EXPECT_EQ(vl_fnmatch(pattern, text) == VL_FNM_MATCH, matches) << pattern << " " << text;

    // Trying every way to share out the text among the stars would never end.
    EXPECT_EQ(vl_fnmatch("*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a')), VL_FNM_NOMATCH);
}

} // namespace
