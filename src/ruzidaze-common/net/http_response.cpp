/*
 * Parses an HTTP/1.x response from pieces of any size as they arrive. http_response_feed hands the
 * bytes to take_line_bytes or take_body_bytes according to `part`, which moves from the status
 * line through the headers to the body, and for a chunked body alternates between sizes and data.
 * The caller reports the end of the connection with http_response_close, because a body without an
 * announced length ends only there.
 */
#include "ruzidaze-common/net/http_response.h"

#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"

#include <charconv>

namespace {

constexpr std::string_view STATUS_PREFIX = "HTTP/1.";
// In "HTTP/1.1 200 OK" the code takes up positions 9 to 11.
constexpr size_t STATUS_CODE_OFFSET = 9;
constexpr size_t STATUS_CODE_DIGITS = 3;

// Far beyond any real header; it keeps a line without an end from taking all memory.
constexpr size_t MAX_LINE_LENGTH = 1024 * 1024;

bool parse_status_line(http_response &response, std::string_view line)
{
    if (!line.starts_with(STATUS_PREFIX) || line.size() < STATUS_CODE_OFFSET + STATUS_CODE_DIGITS)
        return false;
    const auto code =
        string_to_integer<uint16_t>(line.substr(STATUS_CODE_OFFSET, STATUS_CODE_DIGITS));
    if (!code)
        return false;
    response.status = *code;
    response.part = P_HEADER;
    return true;
}

void begin_body(http_response &response)
{
    // For a chunked body, parse_chunk_size overwrites this with each chunk's size.
    response.remaining = response.content_length;
    // An announced length of 0 has to finish here, as no body byte will come to do it.
    if (response.bodytype == T_CHUNK)
        response.part = P_BODY_CHUNKLEN;
    else
        response.part = response.bodytype == T_LEN && response.remaining == 0 ? P_DONE : P_BODY;
}

bool parse_header_line(http_response &response, std::string_view line)
{
    if (line.empty()) {
        begin_body(response);
        return true;
    }

    // Taking the name also removes it and the colon from `line`, so the value must be read second.
    const std::string_view name = string_take_until(line, ':');
    const std::string_view value = string_trim(line);
    if (string_is_equal_noncase(name, "Transfer-Encoding")) {
        if (string_is_equal_noncase(value, "chunked"))
            response.bodytype = T_CHUNK;
    } else if (string_is_equal_noncase(name, "Content-Length")) {
        const auto length = string_to_integer<size_t>(value);
        if (!length)
            return false;
        response.content_length = *length;
        // Chunked wins over a length, whichever header comes first.
        if (response.bodytype != T_CHUNK)
            response.bodytype = T_LEN;
    }
    return true;
}

// What follows the digits, such as an extension, is ignored, and so are the trailer lines.
bool parse_chunk_size(http_response &response, std::string_view line)
{
    // This is the line end that closes the previous chunk's data.
    if (line.empty())
        return true;

    // The size is hexadecimal: "1a;x=1" leaves 26 in `remaining`. A size of 0 marks the last
    // chunk.
    const char *end = line.data() + line.size();
    if (std::from_chars(line.data(), end, response.remaining, 16).ec != std::errc())
        return false;
    response.part = response.remaining == 0 ? P_DONE : P_BODY;
    return true;
}

bool parse_line(http_response &response, std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (response.part == P_HEADER_TOP)
        return parse_status_line(response, line);
    if (response.part == P_HEADER)
        return parse_header_line(response, line);
    return parse_chunk_size(response, line);
}

// A line may be spread over several calls; `line` in the response gathers its parts until the line
// end arrives.
bool take_line_bytes(http_response &response, std::string_view &data)
{
    // Asked first, because taking the text also removes the line end from `data`.
    const bool complete = data.find('\n') != std::string_view::npos;
    response.line += string_take_until(data, '\n');
    if (!complete)
        return response.line.size() <= MAX_LINE_LENGTH;

    const bool accepted = parse_line(response, response.line);
    // Cleared only now, since parse_line works on a view of this string.
    response.line.clear();
    return accepted;
}

bool take_body_bytes(http_response &response, std::string_view &data)
{
    const std::string_view piece =
        response.bodytype == T_FULL ? data : data.substr(0, response.remaining);
    data.remove_prefix(piece.size());

    std::string &body = response.body;
    const uint64_t needed = uint64_t(body.size()) + piece.size();
    // Reserving double spares a copy of the body for every small piece: 300 bytes held and 100 new
    // ones reserve 800.
    if (needed > body.capacity() && !try_reserve(body, 2 * needed))
        return false;
    body += piece;

    // The condition itself lowers `remaining`, and skips that for T_FULL, which has no count to
    // run down.
    if (response.bodytype != T_FULL && (response.remaining -= piece.size()) == 0)
        response.part = response.bodytype == T_LEN ? P_DONE : P_BODY_CHUNKLEN;
    return true;
}

} // namespace

bool http_response_is_over(const http_response &response)
{
    return response.part == P_DONE || response.part == P_ERROR;
}

void http_response_feed(http_response &response, std::string_view data)
{
    while (!data.empty() && !http_response_is_over(response)) {
        const auto take = response.part == P_BODY ? take_body_bytes : take_line_bytes;
        if (!take(response, data))
            http_response_fail(response);
    }

    // This also catches extra bytes that come in a later call, after P_DONE. With a chunked body,
    // whatever follows the last chunk is ignored.
    const bool longer_than_announced = response.bodytype == T_LEN && !data.empty();
    if (longer_than_announced)
        http_response_fail(response);
}

void http_response_close(http_response &response)
{
    if (response.part == P_BODY && response.bodytype == T_FULL)
        response.part = P_DONE;
    else if (response.part != P_DONE)
        http_response_fail(response);
}

// The status goes too, so a 200 read before the failure does not remain. The body received so far
// stays.
void http_response_fail(http_response &response)
{
    response.part = P_ERROR;
    response.status = HTTP_NO_STATUS;
}
