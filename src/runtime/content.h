// Content: turning a path, an archive member or a subsystem's list of files into what the core
// loads, and the start-up road that leads there. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/ruzidaze.h"

struct content_stream_t {
    uint32_t a = 0; // the CRC-32 so far
    const uint8_t *b = nullptr;
    size_t c = 0; // the number of bytes at `b`
    uint32_t crc = 0;
};

// A request takes no argument and answers true unless it is a question or its comment says
// otherwise. One that needs an argument answers false without it.
enum content_ctl_state {
    CONTENT_CTL_NONE,
    CONTENT_CTL_IS_INITED,
    CONTENT_CTL_DOES_NOT_NEED_CONTENT,
    CONTENT_CTL_SET_DOES_NOT_NEED_CONTENT,
    CONTENT_CTL_UNSET_DOES_NOT_NEED_CONTENT,
    CONTENT_CTL_INIT,    // loads the content into the bound core; false on failure
    CONTENT_CTL_DEINIT,  // forgets it and removes the files extracted for it
    CONTENT_CTL_LOAD,    // content_ctx_info_t *: stops what runs and starts anew; false on failure
    CONTENT_CTL_GET_CRC, // uint32_t **: 0 for content that the core opens itself
    CONTENT_CTL_LOAD_RAM_FILE,  // ram_type *: false without the block or the file
    CONTENT_CTL_SAVE_RAM_FILE,  // ram_type *: false when the write failed
    CONTENT_CTL_LOAD_STATE,     // const char *: false on failure
    CONTENT_CTL_SAVE_STATE,     // const char *: false on failure
    CONTENT_CTL_TEMPORARY_FREE, // removes the extracted files; false when there were none
    CONTENT_CTL_STREAM_INIT,
    CONTENT_CTL_STREAM_CRC_CALCULATE, // content_stream_t *
};

bool content_ctl(content_ctl_state state, void *data = nullptr);

// The content's CRC-32, even when the core opens it itself: the file is then read for the purpose.
// 0 when that fails.
uint32_t content_identify();

// With `push`, and while the history is kept, puts content at its front. `path` is empty for a
// core that runs without content.
void content_push_to_history_playlist(bool push, std::string_view path,
                                      const zelto_system_info *info);
