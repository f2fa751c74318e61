/*
 * Passes shader requests on to one chosen backend through its table of functions.
 * video_shader_driver_ctl() picks a handler for the request, with() turns the untyped argument
 * into that handler's record, and the handler calls the backend through call(). The backend and
 * its data are shared by the whole file without a lock. SHADER_CTL_INIT sets both and
 * SHADER_CTL_DEINIT clears both, so a new start comes after a release.
 */
#include "gfx/video_shader_driver.h"

#include "gfx/common/optional_call.h"
#include "gfx/video_driver.h"

namespace {

using backend_t = shader_backend_t;

const backend_t *current_shader = nullptr;
// SHADER_CTL_INIT_FIRST leaves this alone, so it can still be null while current_shader is not.
void *shader_data = nullptr;

template <typename Operation, typename... Arguments>
auto call(Operation backend_t::*operation, Arguments... arguments)
{
    return optional_call(current_shader, operation, shader_data, arguments...);
}

// Hands `data` to a request's function as the record that it takes.
template <typename Record> bool with(void *data, bool (*request)(Record &))
{
    // A null argument stops here, which lets the handlers take references. The cast is unchecked:
    // the record type is deduced from the handler, so it must be the one the caller passes for
    // that request.
    return data && request(*static_cast<Record *>(data));
}

bool deinit()
{
    if (!current_shader)
        return false;
    // Must come before the pointers are cleared, because call() reads both.
    call(&backend_t::deinit);
    current_shader = nullptr;
    shader_data = nullptr;
    return true;
}

bool init(const video_shader_ctx_init &request)
{
    // The new backend starts before anything is stored, so a failed start leaves the previous
    // backend and its data in place.
    void *data = request.shader ? request.shader->init(request.path) : nullptr;
    if (!data)
        return false;
    current_shader = request.shader;
    shader_data = data;
    return true;
}

bool set_params(const video_shader_ctx_params &params)
{
    return call(&backend_t::set_params, &params);
}

bool get_feedback_pass(unsigned &pass)
{
    return call(&backend_t::get_feedback_pass, &pass);
}

bool mipmap_input(const unsigned &index)
{
    return call(&backend_t::mipmap_input, index);
}

bool set_coords(const video_shader_ctx_coords &coords)
{
    return coords.data && call(&backend_t::set_coords, coords.data);
}

bool get_scale(const video_shader_ctx_scale &request)
{
    if (!request.scale)
        return false;
    // Cleared first, so that a backend which writes nothing leaves the scale marked as not given.
    request.scale->valid = false;
    return call(&backend_t::shader_scale, request.idx, request.scale);
}

bool get_info(video_shader_ctx_info &info)
{
    info.num = call(&backend_t::num_shaders);
    // Tells whether a backend is chosen, not whether it has passes: a count of 0 can come with
    // true.
    return current_shader;
}

bool set_mvp(const video_shader_ctx_mvp &mvp)
{
    return mvp.matrix && call(&backend_t::set_mvp, mvp.matrix);
}

bool get_filter(const video_shader_ctx_filter &filter)
{
    return call(&backend_t::filter_type, filter.index, filter.smooth);
}

bool use(const video_shader_ctx_info &info)
{
    return call(&backend_t::use, info.idx);
}

bool get_wrap(video_shader_ctx_wrap &wrap)
{
    wrap.type = call(&backend_t::wrap_type, wrap.idx);
    return current_shader;
}

bool ask_video_driver(video_shader_ctx &answer)
{
    const video_poke_interface_t *poke = video_driver_get_poke();
    void *driver = video_driver_get_ptr(true);
    answer.data = optional_call(poke, &video_poke_interface_t::get_current_shader, driver);
    // True means that the question could be put; the answer itself may still be null.
    return poke && driver && poke->get_current_shader;
}

bool ask_backend(video_shader_ctx &answer)
{
    answer.data = call(&backend_t::get_current_shader);
    return current_shader;
}

bool get_ident(video_shader_ctx_ident &answer)
{
    answer.ident = current_shader ? current_shader->ident : nullptr;
    return current_shader;
}

bool get_prev_textures(video_shader_ctx_texture &answer)
{
    answer.id = call(&backend_t::get_prev_textures);
    return current_shader;
}

} // namespace

bool video_shader_driver_ctl(video_shader_driver_ctl_state request, void *data)
{
    switch (request) {
    case SHADER_CTL_NONE:
        break;
    case SHADER_CTL_DEINIT:
        return deinit();
    case SHADER_CTL_INIT:
        return with(data, init);
    case SHADER_CTL_INIT_FIRST:
        // Only the table is chosen here; its init function does not run.
        current_shader = &gl_glsl_backend;
        break;
    case SHADER_CTL_SET_PARAMS:
        return with(data, set_params);
    case SHADER_CTL_GET_FEEDBACK_PASS:
        return with(data, get_feedback_pass);
    case SHADER_CTL_MIPMAP_INPUT:
        return with(data, mipmap_input);
    case SHADER_CTL_SET_COORDS:
        return with(data, set_coords);
    case SHADER_CTL_SCALE:
        return with(data, get_scale);
    case SHADER_CTL_INFO:
        return with(data, get_info);
    case SHADER_CTL_SET_MVP:
        return with(data, set_mvp);
    case SHADER_CTL_FILTER_TYPE:
        return with(data, get_filter);
    case SHADER_CTL_USE:
        return with(data, use);
    case SHADER_CTL_WRAP_TYPE:
        return with(data, get_wrap);
    case SHADER_CTL_GET_CURRENT_SHADER:
        return with(data, ask_video_driver);
    case SHADER_CTL_DIRECT_GET_CURRENT_SHADER:
        return with(data, ask_backend);
    case SHADER_CTL_GET_IDENT:
        return with(data, get_ident);
    case SHADER_CTL_GET_PREV_TEXTURES:
        return with(data, get_prev_textures);
    }
    return true;
}
