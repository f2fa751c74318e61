#include "ruzidaze-db/query.h"

#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-db/query_functions.h"

#include <algorithm>

// Each step of the parser returns false once it has stored an error.
namespace {

constexpr size_t MAX_ARGUMENTS = 50;
constexpr unsigned MAX_DEPTH = 128;
constexpr size_t MAX_ERROR_LENGTH = 255;

struct query_parser {
    std::string_view text;
    std::string &error;
    size_t offset = 0;
    unsigned depth = 0;

    std::string_view rest() const { return text.substr(offset); }
    bool at_end() const { return offset == text.size(); }
    char peek(size_t ahead = 0) const
    {
        return offset + ahead < text.size() ? text[offset + ahead] : '\0';
    }
};

bool parse_argument(query_parser &parser, query_argument &argument);

bool is_letter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool is_digit(char character)
{
    return character >= '0' && character <= '9';
}

bool is_identifier_character(char character)
{
    return is_letter(character) || is_digit(character) || character == '_';
}

bool is_quote(char character)
{
    return character == '\'' || character == '"';
}

bool at_binary(const query_parser &parser)
{
    return parser.peek() == 'b' && is_quote(parser.peek(1));
}

bool fail(query_parser &parser, std::string_view message)
{
    parser.error = std::to_string(parser.offset).append("::").append(message);
    return false;
}

bool fail_at_end(query_parser &parser)
{
    parser.offset = parser.text.size();
    return fail(parser, "Unexpected EOF");
}

void skip_blanks(query_parser &parser)
{
    parser.offset = parser.text.size() - string_trim_left(parser.rest()).size();
}

// Skips blanks, and then the token if it comes next.
bool take(query_parser &parser, std::string_view token)
{
    skip_blanks(parser);
    if (!parser.rest().starts_with(token))
        return false;
    parser.offset += token.size();
    return true;
}

bool expect(query_parser &parser, std::string_view token)
{
    if (take(parser, token))
        return true;
    if (parser.at_end())
        return fail_at_end(parser);
    return fail(parser, string_format("Expected '%c' found '%c'", token.front(), parser.peek()));
}

std::string_view peek_while(const query_parser &parser, bool (*belongs)(char))
{
    const std::string_view rest = parser.rest();
    return {rest.begin(), std::find_if_not(rest.begin(), rest.end(), belongs)};
}

std::string_view take_identifier(query_parser &parser)
{
    const std::string_view identifier = peek_while(parser, is_identifier_character);
    parser.offset += identifier.size();
    return identifier;
}

// ---- Literals

bool decode_hexadecimal(std::string_view digits, std::string &bytes)
{
    for (; digits.size() >= 2; digits.remove_prefix(2)) {
        const auto byte = string_to_integer<uint8_t>(digits.substr(0, 2), 16);
        if (!byte)
            return false;
        bytes += static_cast<char>(*byte);
    }
    return digits.empty();
}

// A string or a binary.
bool parse_quoted(query_parser &parser, vmsgpack_dom_value &value)
{
    const bool binary = at_binary(parser);
    parser.offset += binary;
    if (parser.at_end())
        return fail_at_end(parser);
    if (!is_quote(parser.peek()))
        return fail(parser, "Expected string");

    const size_t start = parser.offset + 1;
    const size_t end = parser.text.find(parser.peek(), start);
    if (end == std::string_view::npos)
        return fail_at_end(parser);

    const std::string_view inside = parser.text.substr(start, end - start);
    value.type = binary ? RDT_BINARY : RDT_STRING;
    if (!binary)
        value.bytes = inside;
    else if (!decode_hexadecimal(inside, value.bytes))
        return fail(parser, "Expected string");
    parser.offset = end + 1;
    return true;
}

bool parse_integer(query_parser &parser, vmsgpack_dom_value &value)
{
    const std::string_view digits = peek_while(parser, is_digit);
    const auto number = string_to_integer<int64_t>(digits);
    if (!number)
        return fail(parser, "Expected number");
    value = vmsgpack_dom_int(*number);
    parser.offset += digits.size();
    return true;
}

bool take_keyword(query_parser &parser, vmsgpack_dom_value &value)
{
    if (take(parser, "true"))
        value = vmsgpack_dom_bool(true);
    else if (take(parser, "false"))
        value = vmsgpack_dom_bool(false);
    else
        return take(parser, "nil");
    return true;
}

// ---- Calls and tables

bool parse_call_item(query_parser &parser, std::vector<query_argument> &arguments)
{
    return parse_argument(parser, arguments.emplace_back());
}

bool parse_table_item(query_parser &parser, std::vector<query_argument> &arguments)
{
    vmsgpack_dom_value &key = arguments.emplace_back().value;
    if (is_letter(parser.peek()) && !at_binary(parser))
        key = vmsgpack_dom_string(std::string(take_identifier(parser)));
    else if (!parse_quoted(parser, key))
        return false;
    return expect(parser, ":") && parse_argument(parser, arguments.emplace_back());
}

// Items with commas between them, and perhaps one after the last, up to the closing bracket.
bool parse_items(query_parser &parser, query_argument &call, auto parse_item,
                 std::string_view closer)
{
    if (++parser.depth > MAX_DEPTH)
        return fail(parser, "Nesting too deep");

    while (!take(parser, closer)) {
        if (call.arguments.size() >= MAX_ARGUMENTS) {
            parser.error = "Too many arguments in function call.";
            return false;
        }
        if (!parse_item(parser, call.arguments))
            return false;
        if (!take(parser, ",") && !parser.rest().starts_with(closer))
            return expect(parser, closer);
    }
    parser.depth--;
    return true;
}

bool parse_table(query_parser &parser, query_argument &table)
{
    table.func = func_all_map;
    return expect(parser, "{") && parse_items(parser, table, parse_table_item, "}");
}

bool parse_call(query_parser &parser, query_argument &call)
{
    const std::string_view name = take_identifier(parser);
    if (!expect(parser, "("))
        return false;

    call.func = query_find_function(name);
    if (call.func)
        return parse_items(parser, call, parse_call_item, ")");

    fail(parser, "Unknown function '");
    if (parser.error.size() + name.size() < MAX_ERROR_LENGTH)
        parser.error += name;
    parser.error += '\'';
    return false;
}

// Where nothing that is a value comes, the argument is nil, and the caller trips over what does.
bool parse_argument(query_parser &parser, query_argument &argument)
{
    if (take_keyword(parser, argument.value))
        return true;
    if (at_binary(parser) || is_quote(parser.peek()))
        return parse_quoted(parser, argument.value);
    if (is_digit(parser.peek()))
        return parse_integer(parser, argument.value);
    if (is_letter(parser.peek()))
        return parse_call(parser, argument);
    return parser.peek() != '{' || parse_table(parser, argument);
}

bool parse_query(query_parser &parser, query_argument &root)
{
    skip_blanks(parser);
    if (parser.at_end())
        return fail_at_end(parser);

    const char first = parser.peek();
    if ((first == '{' && !parse_table(parser, root)) ||
        (is_letter(first) && !parse_call(parser, root)))
        return false;
    skip_blanks(parser);
    return parser.at_end() || fail(parser, string_format("Expected EOF found '%c'", parser.peek()));
}

} // namespace

std::shared_ptr<const rurorureza_query_t> rurorureza_query_compile(std::string_view text,
                                                                   std::string &error)
{
    error.clear();
    query_parser parser = {text, error};
    auto query = std::make_shared<rurorureza_query_t>();
    if (!parse_query(parser, query->root))
        return nullptr;
    return query;
}

bool rurorureza_query_filter(const rurorureza_query_t &query, const vmsgpack_dom_value &value)
{
    return query.root.func(value, query.root.arguments);
}
