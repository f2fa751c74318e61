// CUE sheets, read only as far as their first data track.
#pragma once

#include "ruzidaze-common/file/vfile.h"

#include <cstdint>
#include <string>
#include <string_view>

// A whole sector of a compact disc: sync pattern, header, data and error correction.
constexpr int32_t CD_RAW_SECTOR_SIZE = 2352;

// The next word or quoted text, cut off at `max_length`, from where the next call goes on. Gives
// its length: 0 at the end of the file, a negated errno when reading fails.
int get_token(VFILE &sheet, std::string &token, size_t max_length);

struct cue_track {
    std::string path;
    int32_t offset = 0; // of the track's first index, in bytes
};

// 0; -EINVAL when the sheet is malformed or has no data track; a negated errno when it cannot be
// opened.
int find_first_data_track(const std::string &cue_path, cue_track &track);
