// A shader preset. It is also the shader "input.glsl", from which parameters are read.
#include "fuzz.h"
#include "gfx/video_shader_parse.h"
#include "ruzidaze-common/file/config_file.h"

void fuzz(fuzz_input input)
{
    const auto conf = config_file_new_from_string(as_text(input));
    video_shader shader;
    if (!video_shader_read_conf_cgp(*conf, shader))
        return;
    video_shader_resolve_relative(shader, as_file(input, "input.glsl"));
    video_shader_resolve_parameters(conf.get(), shader);
    video_shader_write_conf_cgp(*config_file_new(), shader);
}
