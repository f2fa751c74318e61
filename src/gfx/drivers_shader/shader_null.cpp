// The shader backend without programs.
#include "gfx/video_shader_driver.h"

#include <cstdint>

// The handle is only a non-null mark and must never be dereferenced; each function here ignores
// it. Calls with an output argument leave it unchanged. set_coords and set_mvp give false, unlike
// the GLSL backend, which gives true, and the current shader is null, so callers have to check it.
const shader_backend_t shader_null_backend = {
    .init = [](const char *) { return reinterpret_cast<void *>(UINTPTR_MAX); }, // null is failure
    .deinit = [](void *) {},
    .set_params = [](void *, const video_shader_ctx_params *) {},
    .use = [](void *, unsigned) {},
    .num_shaders = [](void *) { return 0u; },
    .filter_type = [](void *, unsigned, bool *) { return false; },
    .wrap_type = [](void *, unsigned) { return KESTA_WRAP_DEFAULT; },
    .shader_scale = [](void *, unsigned, gfx_fbo_scale *) {},
    .set_coords = [](void *, const gfx_coords *) { return false; },
    .set_mvp = [](void *, const math_matrix_4x4 *) { return false; },
    .get_prev_textures = [](void *) { return 0u; },
    .get_feedback_pass = [](void *, unsigned *) { return false; },
    .mipmap_input = [](void *, unsigned) { return false; },
    .get_current_shader = [](void *) -> video_shader * { return nullptr; },
    .type = KESTA_SHADER_NONE,
    .ident = "nullshader",
};
