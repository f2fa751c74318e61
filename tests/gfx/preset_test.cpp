// Shader presets as files, and the values that they import from the game.
#include "gfx/video_fixture.h"

#include "gfx/video_shader_parse.h"
#include "ruzidaze-common/file/config_file.h"
#include "support/test_files.h"

namespace {

using Preset = Video;

// The line break at the end lets the tests append further keys.
const std::string ONE_PASS = "shaders = 1\nshader0 = a.glsl\n";

bool read(const std::string &text, video_shader &shader)
{
    return video_shader_read_conf_cgp(*config_file_new_from_string(text), shader);
}

video_shader load(const std::string &path)
{
    video_shader shader;
    const auto conf = config_file_new(path);
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
    // shader.
    EXPECT_TRUE(video_shader_read_conf_cgp(*conf, shader));
    // Paths are resolved first because the parameters are read from the shader sources. The preset
    // then supplies the values that override their defaults.
    video_shader_resolve_relative(shader, path);
    video_shader_resolve_parameters(conf.get(), shader);
    return shader;
}

TEST_F(Preset, ScaleKeysCombine)
{
    constexpr auto INPUT = KESTA_SCALE_INPUT, PIXELS = KESTA_SCALE_ABSOLUTE,
                   VIEWPORT = KESTA_SCALE_VIEWPORT;
    // The members are the types, the factors and the absolute sizes, each for x and then y, then
    // the float flag, one more flag, and whether a scale was set at all. A scale without any type
    // key sets nothing, as the first case shows.
    const std::pair<const char *, gfx_fbo_scale> cases[] = {
        {"scale0 = 2", {}},
        {"scale_type0 = viewport", {VIEWPORT, VIEWPORT, 1, 1, 0, 0, false, false, true}},
        {"scale_type_y0 = absolute\nscale0 = 240",
         {INPUT, PIXELS, 1, 1, 0, 240, false, false, true}},
        {"scale_type0 = source\nscale_type_x0 = absolute\nscale0 = 2\nscale_x0 = 3",
         {INPUT, INPUT, 2, 2, 0, 0, false, false, true}},
        {"scale_type_x0 = absolute\nscale_x0 = 0x10\nscale_y0 = 0.5",
         {PIXELS, INPUT, 1, 0.5, 16, 0, false, false, true}},
    };
    for (const auto &[keys, expected] : cases) {
        video_shader shader;
        ASSERT_TRUE(read(ONE_PASS + keys, shader)) << keys;
        EXPECT_EQ(shader.pass[0].fbo, expected) << keys;
    }
}

TEST_F(Preset, MalformedOnesAreRefusedWithTheReason)
{
    // The import cases build on this one: each adds the key whose absence the case before it was
    // refused for.
    const std::string import = ONE_PASS + "imports = v\n";
    const std::pair<std::string, const char *> cases[] = {
        {"shader0 = a.glsl", "Cannot find \"shaders\" param."},
        {"shaders = 0", "Need to define at least 1 shader."},
        {"shaders = 2\nshader0 = a.glsl", "Couldn't parse shader source (shader1)."},
        {ONE_PASS + "scale_type0 = Source", "Invalid attribute."},
        {ONE_PASS + "textures = mask", "Cannot find path to texture \"mask\""},
        {import, "No semantic for import variable."},
        {import + "v_semantic = guess", "Invalid semantic."},
        {import + "v_semantic = capture", "No address assigned to semantic."},
        {import + "v_semantic = capture\nv_input_slot = 3", "Invalid input slot for import."},
    };
    for (const auto &[text, reason] : cases) {
        video_shader shader;
        EXPECT_FALSE(read(text, shader)) << text;
        // No two cases share a reason, so a line logged for an earlier one cannot satisfy a later
        // one.
        EXPECT_TRUE(logged(reason));
    }
}

TEST_F(Preset, ListsAreCutToTheirLimits)
{
    std::string text =
        "shaders = 30\nwrap_mode0 = spiral\ntextures = \"t0;;t1;t2;t3;t4;t5;t6;t7;x\"\n";
    // Only 24 of the 30 announced passes have a source, so reading on past the limit would be
    // refused for want of shader24. Likewise "x", the ninth texture, has no path, and the empty
    // name between the semicolons is to be skipped.
    for (int n = 0; n < 24; n++)
        text += "shader" + std::to_string(n) + " = a.glsl\nt" + std::to_string(n) + " = a.png\n";
    video_shader shader;
    ASSERT_TRUE(read(text, shader));
    EXPECT_EQ(shader.passes, 24u);
    EXPECT_EQ(shader.lut.size(), 8u);
    // Unlike a wrong scale type, a wrong wrap mode is only logged and the preset is still read.
    EXPECT_TRUE(logged("Invalid wrapping type spiral."));
}

TEST_F(Preset, EverythingIsReadAndSurvivesWriting)
{
    const std::string folder = test::scratch_path("shaders/");
    test::write_file(folder + "a.glsl", "#pragma parameter GAMMA \"Screen gamma\" 2.25 1.0 3.5\r\n"
                                        " #pragma parameter INDENTED \"No\" 1 0 2\n"
                                        "#pragma parameter SHORT \"No\" 1 0\n");
    // GAMMA is already known from the first pass, and the earlier definition stands. DIM ends the
    // file without a line break and must still be found.
    test::write_file(folder + "sub/b.glsl", "#pragma parameter GAMMA \"Again\" 9 9 9\n"
                                            "#pragma parameter DIM \"Dim\" 0.5 0 1 0.125");
    const video_shader shader = load(test::write_file(folder + "p.glslp", R"(
shaders = 2
feedback_pass = 0
shader0 = a.glsl
filter_linear0 = false
wrap_mode0 = mirrored_repeat
frame_count_mod0 = 100
alias0 = First
float_framebuffer0 = true
scale_type_x0 = absolute
scale_x0 = 320
scale_type_y0 = viewport
scale_y0 = 0.5
shader1 = sub/b.glsl
filter_linear1 = yes
mipmap_input1 = true
textures = Mask
Mask = /art/mask.png
Mask_linear = true
Mask_wrap_mode = repeat
parameters = "DIM;UNKNOWN"
DIM = 0.75
imports = "lives;pad;script"
lives_semantic = transition_count
lives_wram = 1f0
lives_mask = 0f
pad_semantic = capture
pad_input_slot = 2
pad_wram = 10
pad_equal = 8000
script_semantic = python
import_script = track.py
import_script_class = Tracker
)"));
    EXPECT_TRUE(logged("Parameter UNKNOWN is set in the preset, but no shader uses"));

    // GAMMA names no step and gets a tenth of its range: (3.5 - 1) / 10 = 0.25. DIM takes 0.75
    // from the preset but keeps 0.5 as its initial value. Import numbers are hexadecimal, so 1f0
    // is 0x1F0, and for "pad" the input slot wins over the memory address, which stays 0. The
    // script's path is resolved against the preset's folder, while the absolute path of the mask
    // is kept.
    video_shader expected = {
        .type = KESTA_SHADER_CG,
        .passes = 2,
        .lut = {{"Mask", "/art/mask.png", KESTA_FILTER_LINEAR, KESTA_WRAP_REPEAT}},
        .parameters = {{"GAMMA", "Screen gamma", 2.25, 1, 2.25, 3.5, 0.25},
                       {"DIM", "Dim", 0.75, 0, 0.5, 1, 0.125}},
        .variable = {{"lives", 0x1F0, KESTA_STATE_TRANSITION_COUNT, KESTA_STATE_WRAM, 0x0F},
                     {"pad", 0, KESTA_STATE_CAPTURE, KESTA_STATE_INPUT_SLOT2, 0, 0x8000},
                     {"script", 0, KESTA_STATE_PYTHON}},
        .script_path = folder + "track.py",
        .script_class = "Tracker",
        .feedback_pass = 0,
    };
    expected.pass[0] = {
        .source = {folder + "a.glsl"},
        .alias = "First",
        .fbo = {KESTA_SCALE_ABSOLUTE, KESTA_SCALE_VIEWPORT, 1, 0.5, 320, 0, true, false, true},
        .filter = KESTA_FILTER_NEAREST,
        .wrap = KESTA_WRAP_MIRRORED_REPEAT,
        .frame_count_mod = 100,
    };
    expected.pass[1] = {.source = {folder + "sub/b.glsl"}, .mipmap = true};
    EXPECT_TRUE(shader == expected);

    config_file_t written;
    video_shader_write_conf_cgp(written, shader);
    ASSERT_TRUE(config_file_write(written, "copy.glslp"));
    // The copy is loaded under a path of its own, so what was written must still resolve to the
    // same full paths from there. The changed value of DIM has to come through as well.
    EXPECT_TRUE(load("copy.glslp") == expected) << test::read_text("copy.glslp");
}

// The values come in the order of the imports, which the expected lists rely on.
std::vector<float> values_of(const state_tracker_t &tracker)
{
    std::vector<float> values;
    for (const state_tracker_uniform &uniform : tracker.uniforms)
        values.push_back(uniform.value);
    return values;
}

TEST_F(Preset, ImportsFollowAByteOverTime)
{
    // Two bytes, so address 1 is the last valid one and the import named "outside" must read as 0.
    uint8_t memory[2] = {};
    const state_tracker_uniform_info imports[] = {
        {"now", 1, KESTA_STATE_CAPTURE, KESTA_STATE_WRAM},
        {"before", 1, KESTA_STATE_CAPTURE_PREV, KESTA_STATE_WRAM},
        {"changed", 1, KESTA_STATE_TRANSITION, KESTA_STATE_WRAM},
        {"changed_before", 1, KESTA_STATE_TRANSITION_PREV, KESTA_STATE_WRAM},
        {"changes", 1, KESTA_STATE_TRANSITION_COUNT, KESTA_STATE_WRAM},
        {"low_bits_are_3", 1, KESTA_STATE_CAPTURE, KESTA_STATE_WRAM, 0x0F, 3},
        {"outside", 2, KESTA_STATE_CAPTURE, KESTA_STATE_WRAM},
    };
    state_tracker_t tracker(memory, imports);
    const auto step = [&](unsigned frame, uint8_t byte) {
        // The tracker reads this same memory, so the byte has to be in place before the update.
        memory[1] = byte;
        state_tracker_update(&tracker, frame);
        return values_of(tracker);
    };
    using values = std::vector<float>;
    // The first value is 0, as if nothing had come before, so it does not count as a change.
    EXPECT_EQ(step(10, 0), (values{0, 0, 0, 0, 0, 0, 0}));
    // 19 is 0x13, whose low four bits are 3, the value asked for, so 3 is passed on. A transition
    // yields the number of the frame in which the byte changed, here 11.
    EXPECT_EQ(step(11, 19), (values{19, 0, 11, 0, 1, 3, 0}));
    // Another frame with the same byte moves nothing, neither the frame numbers nor the earlier
    // value.
    EXPECT_EQ(step(12, 19), (values{19, 0, 11, 0, 1, 3, 0}));
    // 7 is not the 3 asked for, so that import falls to 0. The earlier value and the earlier frame
    // number now hold 19 and 11, from the change before.
    EXPECT_EQ(step(13, 7), (values{7, 19, 13, 11, 2, 0, 0}));
}

TEST_F(Preset, JoypadWordsRunFromRInBit4ToBInBit15)
{
    const state_tracker_uniform_info imports[] = {
        {"first", 0, KESTA_STATE_CAPTURE, KESTA_STATE_INPUT_SLOT1},
        {"second", 0, KESTA_STATE_CAPTURE, KESTA_STATE_INPUT_SLOT2},
    };
    // Input imports need no memory, so an empty one will do.
    state_tracker_t tracker({}, imports);
    frontend.buttons = {1 << ZELTO_DEVICE_ID_JOYPAD_START,
                        1 << ZELTO_DEVICE_ID_JOYPAD_R | 1 << ZELTO_DEVICE_ID_JOYPAD_B};
    // Start is bit 12, 0x1000; R and B together are 0x10 + 0x8000 = 0x8010. The second round
    // expects zeros with the same buttons held, because input is blocked at the end of the first.
    for (const std::vector<float> &expected : {std::vector<float>{0x1000, 0x8010}, {0, 0}}) {
        // The buttons are sampled first, since the update works on the sampled words.
        state_tracker_sample_input();
        state_tracker_update(&tracker, 0);
        EXPECT_EQ(values_of(tracker), expected);
        frontend.input_blocked = true;
    }
}

} // namespace
