/*
 * Reads a CUE sheet as one stream of tokens and stops at the first index of its first data track.
 * find_first_data_track opens the sheet, skip_to_data_track passes the audio tracks while keeping
 * the latest file name, and read_index_offset goes on from there and turns the index time into a
 * byte offset. They share the position in the open sheet, so their order is part of the parsing.
 */
#include "library/cue_sheet.h"

#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t MAX_TOKEN_LENGTH = 255;
constexpr std::string_view INDEX_KEYWORD = "INDEX";
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int SECTORS_PER_SECOND = 75;

bool is_separator(char character)
{
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// Empty at the end of the sheet and when reading fails.
std::string next_token(VFILE &sheet, size_t max_length = MAX_TOKEN_LENGTH)
{
    std::string token;
    return get_token(sheet, token, max_length) > 0 ? token : "";
}

// Reads up to and including the mode of the first track that is not audio.
bool skip_to_data_track(VFILE &sheet, const std::string &directory, std::string &track_path)
{
    for (std::string token; !(token = next_token(sheet)).empty();) {
        if (token == "FILE") {
            // A later FILE replaces the path, so a track belongs to the last FILE before it.
            track_path = fill_pathname_join(directory, next_token(sheet));
        } else if (string_is_equal_noncase(token, "TRACK")) {
            next_token(sheet); // its number
            if (!string_is_equal_noncase(next_token(sheet), "AUDIO"))
                return !track_path.empty();
        }
    }
    return false;
}

bool read_index_offset(VFILE &sheet, int32_t &offset)
{
    // Tokens are cut at the five characters of the keyword, so longer words arrive in pieces.
    for (std::string token; token != INDEX_KEYWORD;) {
        token = next_token(sheet, INDEX_KEYWORD.size());
        if (token.empty())
            return false;
    }
    next_token(sheet); // its number

    const std::string time = next_token(sheet);
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    // The width of 2 keeps a field to 99 at most, so the largest offset, for 99:99:99, is
    // 1065512448 bytes and fits in 32 bits. A field such as -1 still parses, hence the sign
    // checks.
    if (std::sscanf(time.c_str(), "%02d:%02d:%02d", &minutes, &seconds, &frames) != 3 ||
        minutes < 0 || seconds < 0 || frames < 0) {
        KESTA_LOG("Error parsing time stamp '%s'\n", time.c_str());
        return false;
    }
    // 00:02:00 gives 150 sectors, which is 352800 bytes.
    offset = ((minutes * SECONDS_PER_MINUTE + seconds) * SECTORS_PER_SECOND + frames) *
             CD_RAW_SECTOR_SIZE;
    return true;
}

} // namespace

int get_token(VFILE &sheet, std::string &token, size_t max_length)
{
    token.clear();
    bool quoted = false;
    while (token.size() < max_length) {
        char character = 0;
        const ssize_t count = zelto_fread(sheet, &character, 1);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0)
            return -errno;
        if (count == 0)
            break;

        const bool is_quote = character == '"';
        // Leading separators and quotes are dropped, but a quote also lets later separators into
        // the token.
        if (token.empty() && (is_quote || is_separator(character)))
            quoted |= is_quote;
        else if (is_quote || (is_separator(character) && !quoted))
            break;
        else
            token += character;
    }
    return token.size();
}

int find_first_data_track(const std::string &cue_path, cue_track &track)
{
    KESTA_LOG("Parsing CUE file '%s'...\n", cue_path.c_str());
    const auto sheet = zelto_fopen(cue_path, VFILE_MODE_READ);
    if (!sheet) {
        // Saved first, since logging may change errno.
        const int error = errno;
        KESTA_LOG("Could not open CUE file '%s': %s\n", cue_path.c_str(), std::strerror(error));
        return -error;
    }

    track = {};
    // The path may already be set when the index turns out to be missing or malformed.
    if (!skip_to_data_track(*sheet, fill_pathname_basedir(cue_path), track.path) ||
        !read_index_offset(*sheet, track.offset))
        return -EINVAL;
    KESTA_LOG("Found 1st data track on file '%s+%d'\n", track.path.c_str(), track.offset);
    return 0;
}
