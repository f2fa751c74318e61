/*
 * Records the answers to a core's input queries in a file, or plays them back, from a saved start
 * state. The start path and the request flags are set first; the INIT request then opens the movie
 * through `bsv_movie_init_handle()`, which installs it in `movie` only when it is complete. From
 * there each frame is bracketed by a frame start and a frame end, with the answers read or
 * appended between them. The frame positions noted on the way let a rewind take the file back
 * together with the game.
 */
#include "runtime/movie.h"

#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"
#include "runtime/runloop_messages.h"
#include "runtime/save_state.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

// A movie file is a header, the start state, and one 16-bit answer for each input query. All
// numbers are little-endian.

namespace {

constexpr uint32_t MAGIC = 0x31565342; // "BSV1"
constexpr size_t MAGIC_OFFSET = 0;
// Bytes 4 to 7 are written as zero and not looked at on playback.
constexpr size_t CONTENT_CRC_OFFSET = 8;
constexpr size_t STATE_SIZE_OFFSET = 12;
constexpr size_t HEADER_SIZE = 16;
using movie_header = std::array<uint8_t, HEADER_SIZE>;

// How many frames can be rewound: close to five hours.
constexpr unsigned FRAME_RING_SIZE = 1 << 20;

struct bsv_movie {
    unique_stream file;
    bool recording = false;
    // Counted by `read()` and `write()` and set by `seek()`, so all file access has to go through
    // these three. `finish_recording()` cuts the file at this value.
    uint32_t position = 0;     // in the file
    uint32_t min_file_pos = 0; // of the first answer
    // The start state, kept after opening because `restart_recording()` reuses its buffer and its
    // size.
    std::vector<uint8_t> state;

    // A ring of FRAME_RING_SIZE entries, indexed by `frame_ptr`; the newest frame overwrites the
    // oldest.
    std::vector<uint32_t> frame_pos; // where each recent frame's answers begin
    unsigned frame_ptr = 0;
    bool did_rewind = false;   // before the frame under way
    bool first_rewind = false; // the last frame was played forwards
};

// Null while no movie is open. The frame and input functions below use it unchecked;
// `bsv_movie_ctl()` tests it before it calls them.
std::unique_ptr<bsv_movie> movie;
std::string movie_path;
std::string start_path;
// The two requests outlive a movie: `close_movie()` leaves them set, so the next INIT opens the
// start path again.
bool start_recording;
bool start_playback;
bool playback;
bool playback_ended;
bool exit_at_end;

bool read(bsv_movie &from, std::span<uint8_t> bytes)
{
    const size_t count =
        bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), from.file.get());
    // A short read counts too, so that the position still matches the stream.
    from.position += count;
    return count == bytes.size();
}

bool write(bsv_movie &to, std::span<const uint8_t> bytes)
{
    const size_t count =
        bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), to.file.get());
    to.position += count;
    return count == bytes.size();
}

void seek(uint32_t position)
{
    // This also clears the stream's end-of-file mark, so a playback that ran out can be rewound
    // and read again.
    fseeko(movie->file.get(), position, SEEK_SET);
    movie->position = position;
}

uint32_t content_crc()
{
    uint32_t *crc = nullptr;
    content_ctl(CONTENT_CTL_GET_CRC, &crc);
    return *crc;
}

bool refuse(const char *reason)
{
    KESTA_ERR("%s\n", reason);
    return false;
}

bool load_start_state(bsv_movie &handle, uint32_t size, const std::string &path)
{
    if (size == 0)
        return true;
    // The size comes from the file, so it is held against the file's real length before any memory
    // is taken for it.
    if (size > path_get_size(path) || !try_resize(handle.state, size) ||
        !read(handle, handle.state))
        return refuse("Couldn't read state from movie.");

    bool of_another_game = false;
    // A state of another size is not offered to the core at all. The movie then still opens, with
    // a warning, and plays from whatever state the core is in.
    const bool loaded =
        size == core_serialize_size() && content_unserialize(handle.state, of_another_game);
    if (of_another_game) {
        // Its input would play another game's moves in this one.
        kesta_notice("%s \"%s\".\n", msg_hash_to_str(MSG_MOVIE_OF_ANOTHER_GAME), path.c_str());
        return false;
    }
    if (!loaded)
        KESTA_WARN("Movie format seems to have a different serializer version. Will most likely "
                   "fail.\n");
    return true;
}

bool open_for_playback(bsv_movie &handle, const std::string &path)
{
    handle.file.reset(std::fopen(path.c_str(), "rbe"));
    if (!handle.file) {
        KESTA_ERR("Couldn't open BSV file \"%s\" for playback.\n", path.c_str());
        return false;
    }

    movie_header header;
    if (!read(handle, header))
        return refuse("Couldn't read movie header.");
    // The magic is accepted in either byte order, but the other fields are read as little-endian
    // in both cases.
    if (load_le32(&header[MAGIC_OFFSET]) != MAGIC && load_be32(&header[MAGIC_OFFSET]) != MAGIC)
        return refuse("Movie file is not a valid BSV1 file.");
    if (load_le32(&header[CONTENT_CRC_OFFSET]) != content_crc())
        KESTA_WARN("CRC32 checksum mismatch between content file and saved content checksum in "
                   "replay file header; replay highly likely to desync on playback.\n");
    return load_start_state(handle, load_le32(&header[STATE_SIZE_OFFSET]), path);
}

bool open_for_recording(bsv_movie &handle, const std::string &path)
{
    // The state comes first, so that failing to get it costs no earlier recording.
    if (!try_resize(handle.state, core_serialize_size()) ||
        (!handle.state.empty() && !core_serialize(handle.state)))
        return false;

    handle.file.reset(std::fopen(path.c_str(), "wbe"));
    if (!handle.file) {
        KESTA_ERR("Couldn't open BSV \"%s\" for recording.\n", path.c_str());
        return false;
    }
    handle.recording = true;

    movie_header header = {};
    store_le32(&header[MAGIC_OFFSET], MAGIC);
    store_le32(&header[CONTENT_CRC_OFFSET], content_crc());
    store_le32(&header[STATE_SIZE_OFFSET], handle.state.size());
    // Flushed now, so that a full disk fails the start of the recording and not its end.
    return write(handle, header) && write(handle, handle.state) &&
           std::fflush(handle.file.get()) == 0;
}

// What lies beyond the position is input that a rewind has abandoned.
void finish_recording()
{
    FILE *file = movie->file.get();
    // The flush comes first: text still buffered would otherwise be written after the cut. A
    // recording that reached byte 5000 and was rewound to 3000 ends up 3000 bytes long. `ferror()`
    // also brings up the write failures that `put_input()` passed over.
    if (std::fflush(file) != 0 || std::ferror(file) ||
        ftruncate(fileno(file), movie->position) != 0)
        KESTA_ERR("The movie could not be written completely.\n");
}

void close_movie()
{
    if (movie && movie->recording)
        finish_recording();
    movie.reset();
    playback = playback_ended = false;
}

void begin_playback()
{
    if (!bsv_movie_init_handle(start_path, KESTA_MOVIE_PLAYBACK)) {
        KESTA_ERR("%s: \"%s\".\n", msg_hash_to_str(MSG_FAILED_TO_LOAD_MOVIE_FILE),
                  start_path.c_str());
        zelto_fail(1, "event_init_movie()");
        // During a start `zelto_fail()` returns, and `playback` must not be set without a movie.
        return;
    }
    playback = true;
    const char *notice = msg_hash_to_str(MSG_STARTING_MOVIE_PLAYBACK);
    runloop_msg_queue_push(notice, 2, NOTICE_FRAMES, false);
    KESTA_LOG("%s.\n", notice);
}

void begin_recording()
{
    // Unlike a failed playback, a failed recording is only announced, and the start goes on.
    if (bsv_movie_init_handle(start_path, KESTA_MOVIE_RECORD))
        runloop_announce(string_format("%s \"%s\".", msg_hash_to_str(MSG_STARTING_MOVIE_RECORD_TO),
                                       start_path.c_str()));
    else
        runloop_announce(msg_hash_to_str(MSG_FAILED_TO_START_MOVIE_RECORD), false);
}

void begin_requested_movie()
{
    // Playback wins when both were requested.
    if (start_playback)
        begin_playback();
    else if (start_recording)
        begin_recording();
    // `rewind_frame()` takes the movie back by one frame a step, so the game must not go back by
    // more.
    if (movie)
        config_get_ptr()->rewind_granularity = 1;
}

bool get_input(int16_t &value)
{
    uint8_t bytes[sizeof value];
    // Fewer than two bytes left means the end. The caller learns it from the false answer;
    // `playback_ended` is set only on request.
    if (!read(*movie, bytes))
        return false;
    value = static_cast<int16_t>(load_le16(bytes));
    return true;
}

// A failure stays on the stream, and is reported when the movie is closed.
void put_input(int16_t value)
{
    uint8_t bytes[sizeof value];
    store_le16(bytes, static_cast<uint16_t>(value));
    write(*movie, bytes);
}

void start_frame()
{
    movie->frame_pos[movie->frame_ptr] = movie->position;
}

void end_frame()
{
    // True when no rewind came before the frame that just ended, so the next rewind is the first
    // of its series.
    movie->first_rewind = !movie->did_rewind;
    movie->did_rewind = false;
    movie->frame_ptr = (movie->frame_ptr + 1) % FRAME_RING_SIZE;
}

// The game has gone back to the movie's start, or beyond: the recording begins anew from here.
void restart_recording()
{
    if (movie->state.empty() || !core_serialize(movie->state))
        return;
    // The buffer has kept its size, so the new state fills exactly the old one's place and the
    // position is again that of the first answer. The header needs no change.
    seek(HEADER_SIZE);
    write(*movie, movie->state);
}

void rewind_frame()
{
    // Each rewound frame is played again, so every step after the first goes back over that too.
    const unsigned frames = movie->first_rewind ? 1 : 2;
    // The second test tells a pointer near the movie's start from one that has wrapped round the
    // ring, where entry 0 holds a later position.
    const bool at_start = movie->frame_ptr <= 1 && movie->frame_pos[0] == movie->min_file_pos;
    // With the pointer at 10, the first step goes to 9; playing that frame makes it 10 again, and
    // the next step goes to 8. Below zero it wraps: 1 - 2 is 4294967295 as unsigned, which leaves
    // 1048575, the last entry. This works only while the ring size is a power of two.
    movie->frame_ptr = at_start ? 0 : (movie->frame_ptr - frames) % FRAME_RING_SIZE;
    movie->did_rewind = true;

    // Going before the first answer would land in the header or the state.
    seek(std::max(movie->frame_pos[movie->frame_ptr], movie->min_file_pos));
    if (movie->recording && movie->position == movie->min_file_pos)
        restart_recording();
}

} // namespace

bool bsv_movie_ctl(bsv_ctl_state state, void *data)
{
    switch (state) {
    case BSV_MOVIE_CTL_NONE:
        break;
    case BSV_MOVIE_CTL_INIT:
        return ctl_call(begin_requested_movie);
    case BSV_MOVIE_CTL_DEINIT:
        return ctl_call(close_movie);
    case BSV_MOVIE_CTL_IS_INITED:
        return movie != nullptr;
    case BSV_MOVIE_CTL_PLAYBACK_ON:
        return movie && playback;
    case BSV_MOVIE_CTL_PLAYBACK_OFF:
        return movie && !playback;
    // The movie stays open; only the flag that PLAYBACK_ON and PLAYBACK_OFF test is cleared.
    case BSV_MOVIE_CTL_UNSET_PLAYBACK:
        return ctl_set(playback, false);

    case BSV_MOVIE_CTL_GET_INPUT:
        return movie && ctl_with<int16_t>(data, get_input);
    case BSV_MOVIE_CTL_SET_INPUT:
        return movie && ctl_with<int16_t>(data, put_input);
    case BSV_MOVIE_CTL_SET_FRAME_START:
        return movie && ctl_call(start_frame);
    case BSV_MOVIE_CTL_SET_FRAME_END:
        return movie && ctl_call(end_frame);
    case BSV_MOVIE_CTL_FRAME_REWIND:
        return movie && ctl_call(rewind_frame);

    case BSV_MOVIE_CTL_START_RECORDING:
        return start_recording;
    case BSV_MOVIE_CTL_SET_START_RECORDING:
    case BSV_MOVIE_CTL_UNSET_START_RECORDING:
        return ctl_set(start_recording, state == BSV_MOVIE_CTL_SET_START_RECORDING);
    case BSV_MOVIE_CTL_START_PLAYBACK:
        return start_playback;
    case BSV_MOVIE_CTL_SET_START_PLAYBACK:
    case BSV_MOVIE_CTL_UNSET_START_PLAYBACK:
        return ctl_set(start_playback, state == BSV_MOVIE_CTL_SET_START_PLAYBACK);

    case BSV_MOVIE_CTL_END:
        return playback_ended;
    case BSV_MOVIE_CTL_SET_END:
    case BSV_MOVIE_CTL_UNSET_END:
        return ctl_set(playback_ended, state == BSV_MOVIE_CTL_SET_END);
    // `exit_at_end` is not cleared by any request, but closing the movie clears `playback_ended`,
    // and with it this answer.
    case BSV_MOVIE_CTL_END_EOF:
        return playback_ended && exit_at_end;
    case BSV_MOVIE_CTL_SET_END_EOF:
        return ctl_set(exit_at_end, true);
    }
    return false;
}

const std::string &bsv_movie_get_path()
{
    return movie_path;
}

void bsv_movie_set_path(std::string_view path)
{
    movie_path = path;
}

void bsv_movie_set_start_path(std::string_view path)
{
    start_path = path;
}

bool bsv_movie_init_handle(const std::string &path, kesta_movie_type type)
{
    // The old movie is finished before the new file is opened, which matters when both are the
    // same file.
    close_movie();
    auto handle = std::make_unique<bsv_movie>();
    // Comes before the file is opened, so that a lack of memory does not cost an earlier
    // recording.
    if (!try_resize(handle->frame_pos, FRAME_RING_SIZE))
        return false;
    if (!(type == KESTA_MOVIE_PLAYBACK ? open_for_playback : open_for_recording)(*handle, path))
        return false;

    // The position is now just behind header and state: with a state of 1000 bytes the first
    // answer is at 1016.
    handle->frame_pos[0] = handle->min_file_pos = handle->position;
    movie = std::move(handle);
    return true;
}
