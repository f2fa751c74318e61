// Soft patches in the IPS, BPS and UPS formats, applied to content in memory. A patch is outside
// data: one that reaches beyond the content, itself or the capacity is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The log shows these by number.
enum patch_error {
    PATCH_UNKNOWN,
    PATCH_SUCCESS,
    PATCH_PATCH_TOO_SMALL,
    PATCH_PATCH_INVALID_HEADER,
    PATCH_PATCH_INVALID,
    PATCH_SOURCE_TOO_SMALL,
    PATCH_TARGET_TOO_SMALL,
    PATCH_SOURCE_INVALID,
    PATCH_TARGET_INVALID,
    PATCH_SOURCE_CHECKSUM_INVALID,
    PATCH_TARGET_CHECKSUM_INVALID,
    PATCH_PATCH_CHECKSUM_INVALID,
};

// A decoder gets a zero-filled `target` of the most that it may produce, and on success shrinks it
// to the result.
using patch_decoder = patch_error(std::span<const uint8_t> patch, std::span<const uint8_t> source,
                                  std::vector<uint8_t> &target);

patch_decoder ips_apply_patch;
patch_decoder bps_apply_patch;
patch_decoder ups_apply_patch; // in either direction

// Applies the patch that the command line names, or else the first that lies beside the content.
// After any failure the content is as it was. False, with the error logged, when a patch that the
// command line names cannot be applied: the game must not start as though it were patched. A patch
// beside the content that does not apply only gets a notice, on screen too.
[[nodiscard]] bool patch_content(std::vector<uint8_t> &content);

// For a core that opens the file itself, and so sees no patch but the one it may apply: the same
// outcome for the patches that were asked for or lie beside the content, `opened`.
[[nodiscard]] bool patch_check_unapplied(std::string_view opened);
