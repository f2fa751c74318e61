// What the GL at hand can do beyond plain GLES2.
#pragma once

struct gl_capabilities {
    bool bgra = false;              // takes 32-bit frames as they are
    bool unpack_row_length = false; // takes frames with padded rows
    bool srgb_fbo = false;
    unsigned max_texture_size = 0;
};

// Both ask the current context and log the answers.
gl_capabilities gl_detect_capabilities();
bool gl_query_extension(const char *name);

// Logs the GL's pending error; true when there is none.
bool gl_check_error();
