/*
 * Parses JSON by recursive descent: each step takes its text off the front of `rest` and passes
 * what it found to a handler. parse_value chooses by the next characters; arrays and objects share
 * parse_container, which comes back to parse_value through parse_element or parse_member. A failed
 * step unwinds every level, and `result` then tells a handler's refusal from an error in the text.
 */
#include "ruzidaze-common/formats/json/jsonsax.h"

#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <optional>

// Each step returns false to abandon the parse, having stored the reason in the parser.
namespace {

struct json_parser {
    // The text not parsed yet. Handlers get views cut from it, valid only as long as the caller's
    // text.
    std::string_view rest;
    const jsonsax_handlers_t &handlers;
    void *userdata;
    // The number of open containers, which bounds the recursion.
    unsigned depth = 0;
    jsonsax_result result = JSONSAX_OK;
};

bool parse_value(json_parser &parser);

bool fail(json_parser &parser, jsonsax_result result)
{
    parser.result = result;
    return false;
}

// A null handler counts as success, so callers need not check for one.
bool emit(json_parser &parser, auto handler, auto... arguments)
{
    return !handler || handler(parser.userdata, arguments...) == 0 ||
           fail(parser, JSONSAX_INTERRUPTED);
}

// A mismatch is no failure of the parse: nothing is consumed and no reason stored, so that callers
// can try one text after another.
bool take(json_parser &parser, std::string_view text)
{
    if (!parser.rest.starts_with(text))
        return false;
    parser.rest.remove_prefix(text.size());
    return true;
}

// The blanks are gone even when the text does not match, which parse_value and parse_container
// rely on.
bool take_after_blanks(json_parser &parser, std::string_view text)
{
    parser.rest = string_trim_left(parser.rest);
    return take(parser, text);
}

bool take_digits(json_parser &parser)
{
    // The search gives npos when the digits run to the end of the text; the minimum turns that
    // into a length.
    const size_t count = std::min(parser.rest.find_first_not_of("0123456789"), parser.rest.size());
    parser.rest.remove_prefix(count);
    return count > 0;
}

// The text up to the closing quote, once the opening one has been taken.
std::optional<std::string_view> take_quoted(json_parser &parser)
{
    const std::string_view text = parser.rest;
    // A backslash takes the next character with it, so an escaped quote does not end the string:
    // in a\"b" the scan visits 0, 1, 3 and 4, and stops at the last quote. A backslash at the very
    // end steps past the text, which counts as unterminated.
    for (size_t i = 0; i < text.size(); i += text[i] == '\\' ? 2 : 1) {
        if (text[i] == '"') {
            parser.rest.remove_prefix(i + 1);
            return text.substr(0, i);
        }
    }
    return std::nullopt;
}

bool parse_string(json_parser &parser)
{
    const auto text = take_quoted(parser);
    return text ? emit(parser, parser.handlers.string, *text)
                : fail(parser, JSONSAX_UNTERMINATED_STRING);
}

// Checks the form without computing a value. Digits must follow the point and the exponent, so 1.
// and 1e are refused, while leading zeros pass.
bool take_number(json_parser &parser)
{
    take(parser, "-");
    if (!take_digits(parser) || (take(parser, ".") && !take_digits(parser)))
        return false;
    if (!take(parser, "e") && !take(parser, "E"))
        return true;
    if (!take(parser, "+"))
        take(parser, "-");
    return take_digits(parser);
}

bool parse_number(json_parser &parser)
{
    const std::string_view start = parser.rest;
    if (!take_number(parser))
        return fail(parser, JSONSAX_INVALID_VALUE);
    // The number is whatever `rest` has lost since the start: from 12,3 two of four characters
    // remain, so the first two are passed on.
    return emit(parser, parser.handlers.number, start.substr(0, start.size() - parser.rest.size()));
}

bool parse_element(json_parser &parser, unsigned position)
{
    return emit(parser, parser.handlers.index, position) && parse_value(parser);
}

bool parse_member(json_parser &parser, unsigned)
{
    // parse_container has already skipped the blanks before the key while looking for the closing
    // bracket.
    if (!take(parser, "\""))
        return fail(parser, JSONSAX_MISSING_KEY);
    const auto key = take_quoted(parser);
    if (!key)
        return fail(parser, JSONSAX_UNTERMINATED_KEY);
    if (!emit(parser, parser.handlers.key, *key))
        return false;
    return take_after_blanks(parser, ":") ? parse_value(parser)
                                          : fail(parser, JSONSAX_MISSING_VALUE);
}

using container_handler = int (*)(void *userdata);

// All that differs between arrays and objects. Handlers are named by member pointers, so the
// tables can be constants while each parse brings its own handlers.
struct container_syntax {
    container_handler jsonsax_handlers_t::*start;
    container_handler jsonsax_handlers_t::*end;
    bool (*parse_item)(json_parser &parser, unsigned position);
    std::string_view closer;
    jsonsax_result unterminated;
};

constexpr container_syntax ARRAY = {&jsonsax_handlers_t::start_array,
                                    &jsonsax_handlers_t::end_array, parse_element, "]",
                                    JSONSAX_UNTERMINATED_ARRAY};
constexpr container_syntax OBJECT = {&jsonsax_handlers_t::start_object,
                                     &jsonsax_handlers_t::end_object, parse_member, "}",
                                     JSONSAX_UNTERMINATED_OBJECT};

// A comma before the closing bracket is tolerated.
bool parse_container(json_parser &parser, const container_syntax &syntax)
{
    // Counted before the start handler runs, so a container nested too deeply is never announced.
    if (++parser.depth > JSONSAX_MAX_DEPTH)
        return fail(parser, JSONSAX_INVALID_VALUE);
    if (!emit(parser, parser.handlers.*syntax.start))
        return false;

    // Looking for the closing bracket first covers the empty container as well as the one that
    // ends in a comma.
    for (unsigned position = 0; !take_after_blanks(parser, syntax.closer); position++) {
        if (!syntax.parse_item(parser, position))
            return false;
        // Without a comma the closing bracket must come next. It is only looked at here; the loop
        // condition takes it.
        if (!take_after_blanks(parser, ",") && !parser.rest.starts_with(syntax.closer))
            return fail(parser, syntax.unterminated);
    }
    parser.depth--;
    return emit(parser, parser.handlers.*syntax.end);
}

bool parse_value(json_parser &parser)
{
    if (take_after_blanks(parser, "\""))
        return parse_string(parser);
    if (take(parser, "["))
        return parse_container(parser, ARRAY);
    if (take(parser, "{"))
        return parse_container(parser, OBJECT);
    if (take(parser, "true"))
        return emit(parser, parser.handlers.boolean, true);
    if (take(parser, "false"))
        return emit(parser, parser.handlers.boolean, false);
    if (take(parser, "null"))
        return emit(parser, parser.handlers.null);
    // Whatever matched nothing above lands here, the end of the text included, and is an invalid
    // value unless it is a number.
    return parse_number(parser);
}

} // namespace

jsonsax_result jsonsax_parse(std::string_view json, const jsonsax_handlers_t &handlers,
                             void *userdata)
{
    json_parser parser = {json, handlers, userdata};
    if (handlers.start_document)
        handlers.start_document(userdata);
    if (parse_value(parser) && handlers.end_document)
        handlers.end_document(userdata);
    return parser.result;
}
