/*
 * Inflates and deflates memory buffers through zlib behind a table of function pointers, so that
 * callers never handle a z_stream. Decompression is incremental: one call binds a stream to its
 * input and output, and each further step fills part of the output while the status is `more`.
 * Compression is a single call that returns the finished bytes.
 */
#include "ruzidaze-common/file/file_archive_zlib.h"

#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/utils/scope_guard.h"

#include <algorithm>
#include <utility>

#define ZLIB_CONST
#include <zlib.h>

// zlib's internal state points back to this z_stream, so the object must stay at one address and
// not be copied or moved.
struct inflate_stream {
    z_stream zlib = {};
    size_t output_size = 0;
    uint8_t no_output = 0; // zlib wants an address even for an empty output
};

void inflate_stream_deleter::operator()(inflate_stream *stream) const
{
    inflateEnd(&stream->zlib);
    delete stream;
}

namespace {

// Small enough for a step to fit between two frames.
constexpr size_t INFLATE_STEP_SIZE = 256 * 1024;

inflate_stream_ptr zlib_decompress_init(deflate_framing framing, std::span<const uint8_t> input,
                                        std::span<uint8_t> output)
{
    inflate_stream_ptr stream(new inflate_stream);
    const int window_bits = framing == deflate_framing::raw ? -MAX_WBITS : MAX_WBITS;
    // On either failure the deleter still calls inflateEnd, which merely returns an error for a
    // z_stream without state.
    if (!std::in_range<uInt>(input.size()) || inflateInit2(&stream->zlib, window_bits) != Z_OK)
        return nullptr;

    stream->zlib.next_in = input.data();
    stream->zlib.avail_in = input.size();
    stream->zlib.next_out = output.empty() ? &stream->no_output : output.data();
    stream->output_size = output.size();
    return stream;
}

inflate_status zlib_decompress_iterate(inflate_stream &stream)
{
    // Cannot wrap, because a step offers zlib no more than the remaining room. An output of 300
    // KiB is offered 256 KiB, then 44 KiB once those are filled.
    const size_t room = stream.output_size - stream.zlib.total_out;
    stream.zlib.avail_out = std::min(room, INFLATE_STEP_SIZE);
    switch (inflate(&stream.zlib, Z_NO_FLUSH)) {
    case Z_OK:
        return inflate_status::more;
    case Z_STREAM_END:
        return inflate_status::end;
    case Z_BUF_ERROR:
        return inflate_status::stalled;
    default:
        return inflate_status::error;
    }
}

uint64_t zlib_get_total_out(const inflate_stream &stream)
{
    return stream.zlib.total_out;
}

std::optional<std::vector<uint8_t>> zlib_compress(std::span<const uint8_t> input, int level)
{
    z_stream stream = {};
    // Limiting the input to int rather than uInt leaves avail_out able to hold deflateBound, which
    // exceeds the input size.
    if (!std::in_range<int>(input.size()) || deflateInit(&stream, level) != Z_OK)
        return std::nullopt;
    const scope_guard end_stream([&] { deflateEnd(&stream); });

    std::vector<uint8_t> output;
    if (!try_resize(output, deflateBound(&stream, input.size())))
        return std::nullopt;
    stream.next_in = input.data();
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    // With deflateBound's room a single Z_FINISH call completes the stream, so any other result is
    // a failure.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return std::nullopt;
    output.resize(stream.total_out);
    return output;
}

const file_archive_file_backend zlib_backend = {
    .stream_decompress_init = zlib_decompress_init,
    .stream_decompress_data_to_file_iterate = zlib_decompress_iterate,
    .stream_get_total_out = zlib_get_total_out,
    .stream_compress_data_to_file = zlib_compress,
    .stream_crc_calculate = crc32_calculate,
    .ident = "zlib",
};

} // namespace

const file_archive_file_backend &file_archive_get_default_file_backend()
{
    return zlib_backend;
}
