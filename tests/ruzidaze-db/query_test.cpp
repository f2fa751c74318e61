#include "support/database_values.h"

#include <gtest/gtest.h>

namespace {

const vmsgpack_dom_value GAME = test::record({
    {"name", vmsgpack_dom_string("It's \"X\"")},
    {"crc", vmsgpack_dom_binary("\x0A\x1B\x2C\xFD")},
    {"year", vmsgpack_dom_uint(1995)},
    {"users", vmsgpack_dom_int(2)},
    {"debt", vmsgpack_dom_int(-2)},
    {"size", vmsgpack_dom_uint(0x100000000)},
    {"coop", vmsgpack_dom_bool(true)},
    {"inner", test::record({{"a", vmsgpack_dom_int(1)}})},
});

TEST(Query, SelectsRecords)
{
    const std::pair<const char *, bool> cases[] = {
        {" {} ", true},
        {"{crc: b'0A1b2Cfd', }", true},
        {"{crc: b\"0A1B2CFE\"}", false},
        {"{absent: b'00'}", false},
        {"{absent: nil}", true},
        {"{'year': 1995, \"users\": 2}", true},
        {"{year: 1995, users: 3}", false},
        {"{year: '1995'}", false},
        {"{year: between(1995, 1995), users: b(1, 3)}", true},
        {"{debt: between(0, 9223372036854775807)}", false},
        {"{size: between(1, 4294967296)}", true},
        {"{year: between(1995)}", false},
        {"{users: or(1, and(2, between(0, 5)))}", true},
        {"{users: and()}", false},
        {"{coop: is()}", true},
        {"{coop: false}", false},
        {"{users: is_true()}", false},
        {"{name: glob('It?s \"*')}", true},
        {"glob('*')", false},
        {"{inner: {a: 2}}", false},
        {"{users: {a: 2}}", true},
    };
    for (const auto &[text, selected] : cases) {
        std::string error;
        const auto query = rurorureza_query_compile(text, error);
        ASSERT_TRUE(query) << text << ": " << error;
        EXPECT_EQ(rurorureza_query_filter(*query, GAME), selected) << text;
    }
}

std::string repeated(std::string_view text, int count)
{
    std::string result;
    while (count-- > 0)
        result += text;
    return result;
}

TEST(Query, SaysWhatIsWrongAndWhere)
{
    const std::pair<std::string, const char *> cases[] = {
        {"", "0::Unexpected EOF"},
        {"{a: 'x", "6::Unexpected EOF"},
        {"{a: 1} x", "7::Expected EOF found 'x'"},
        {"foo(1)", "4::Unknown function 'foo'"},
        {"{a 1}", "3::Expected ':' found '1'"},
        {"{a: -1}", "4::Expected '}' found '-'"},
        {"{1: 1}", "1::Expected string"},
        {"{a: b'0'}", "5::Expected string"},
        {"{a: b'0G'}", "5::Expected string"},
        {"{a: 99999999999999999999}", "4::Expected number"},
        {"{" + repeated("a: 1,", 25) + "}", ""},
        {"{" + repeated("a: 1,", 26) + "}", "Too many arguments in function call."},
        {repeated("or(", 128) + repeated(")", 128), ""},
        {repeated("or(", 100000), "387::Nesting too deep"},
    };
    for (const auto &[text, expected] : cases) {
        std::string error = "stale";
        const auto query = rurorureza_query_compile(text, error);
        EXPECT_EQ(error, expected);
        EXPECT_EQ(query != nullptr, error.empty());
    }
}

TEST(Query, DamageGivesAnErrorOrAQueryThatRuns)
{
    const std::string text = "{crc: b'0A', 'n': or(glob(\"*\"), between(1, 2), {x: nil})}";
    for (size_t position = 0; position < text.size(); position++) {
        std::string error;
        EXPECT_FALSE(rurorureza_query_compile(text.substr(0, position), error));
        for (const char character : "{}(),:'\"b1 \xFF") {
            std::string changed = text;
            changed[position] = character;
            if (const auto query = rurorureza_query_compile(changed, error))
                rurorureza_query_filter(*query, GAME);
            else
                EXPECT_NE(error, "") << changed;
        }
    }
}

} // namespace
