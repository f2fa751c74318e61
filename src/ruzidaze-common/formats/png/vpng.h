// Reading and writing PNG. The decoder takes every colour type and depth, interlaced or not, and
// gives 0xAARRGGBB words; it ignores ancillary chunks (transparency too) and chunk checksums.
//
// A load in steps: alloc, set_buf_ptr, start, iterate until false, is_valid, then process until it
// gives anything but PNG_PROCESS_NEXT.
#pragma once

#include "ruzidaze-common/formats/image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

using png_process_code = image_process_code;

constexpr png_process_code PNG_PROCESS_ERROR = IMAGE_PROCESS_ERROR;
constexpr png_process_code PNG_PROCESS_ERROR_END = IMAGE_PROCESS_ERROR_END;
constexpr png_process_code PNG_PROCESS_NEXT = IMAGE_PROCESS_NEXT;
constexpr png_process_code PNG_PROCESS_END = IMAGE_PROCESS_END;

struct vpng_t;

void vpng_nbio_load_image_free(vpng_t *png);

struct vpng_deleter {
    void operator()(vpng_t *png) const { vpng_nbio_load_image_free(png); }
};

using vpng_ptr = std::unique_ptr<vpng_t, vpng_deleter>;

[[nodiscard]] vpng_ptr vpng_alloc();

// The whole file, which must stay in place until the last chunk has been read.
void vpng_set_buf_ptr(vpng_t &png, std::span<const uint8_t> file);

// Checks the signature.
bool vpng_nbio_load_image_argb_start(vpng_t &png);

// Reads one chunk. False at the last one and at a bad one.
bool vpng_nbio_load_image_argb_iterate(vpng_t &png);

// Whether a header was accepted, so that decoding is worth trying.
bool vpng_is_valid(const vpng_t &png);

// Inflates a piece, or decodes a row or an interlace pass. `image` is set with PNG_PROCESS_END.
png_process_code vpng_nbio_load_image_argb_process(vpng_t &png, texture_image &image);

// All the steps at once, from memory or from a file. The image is empty after a failure.
[[nodiscard]] bool vpng_decode_image_argb(std::span<const uint8_t> file, texture_image &image);
[[nodiscard]] bool vpng_load_image_argb(std::string_view path, texture_image &image);

// Write 8-bit RGBA from 0xAARRGGBB words, or 8-bit RGB from blue, green and red bytes. `pitch` is
// the distance between rows in bytes, and may be negative. Nothing is written on failure, nothing
// is printed, and errno says why.
[[nodiscard]] bool vpng_save_image_argb(std::string_view path, const uint32_t *pixels,
                                        unsigned width, unsigned height, ptrdiff_t pitch);
[[nodiscard]] bool vpng_save_image_bgr24(std::string_view path, const uint8_t *pixels,
                                         unsigned width, unsigned height, ptrdiff_t pitch);

// The file that vpng_save_image_bgr24 would write, for a caller that chooses how to store it. On
// failure errno says why.
[[nodiscard]] bool vpng_encode_image_bgr24(const uint8_t *pixels, unsigned width, unsigned height,
                                           ptrdiff_t pitch, std::vector<uint8_t> &file);
