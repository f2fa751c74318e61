// The compression backend that zip archives and PNG images share, and the only place that knows
// zlib's streams.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Deflate cannot pack more bytes than this into one, which exposes a false size before any memory
// is spent on it.
constexpr uint64_t DEFLATE_MAX_RATIO = 1032;

enum class deflate_framing {
    raw,  // as in zip
    zlib, // with a header and a checksum, as in PNG
};

enum class inflate_status {
    more,
    end,
    stalled, // the input is used up or the output is full, and the stream has not ended
    error,
};

struct inflate_stream;

struct inflate_stream_deleter {
    void operator()(inflate_stream *stream) const;
};

using inflate_stream_ptr = std::unique_ptr<inflate_stream, inflate_stream_deleter>;

struct file_archive_file_backend {
    // Both buffers must outlive the stream. Null on failure.
    inflate_stream_ptr (*stream_decompress_init)(deflate_framing framing,
                                                 std::span<const uint8_t> input,
                                                 std::span<uint8_t> output);

    // Inflates a bounded amount.
    inflate_status (*stream_decompress_data_to_file_iterate)(inflate_stream &stream);

    uint64_t (*stream_get_total_out)(const inflate_stream &stream);

    // Deflates all of the input with zlib framing.
    std::optional<std::vector<uint8_t>> (*stream_compress_data_to_file)(
        std::span<const uint8_t> input, int level);

    uint32_t (*stream_crc_calculate)(uint32_t crc, std::span<const uint8_t> data);

    const char *ident;
};

const file_archive_file_backend &file_archive_get_default_file_backend();
