// Shader presets at work, each with a result that can be worked out by hand.
#include "gfx/fake_display.h"

#include "gfx/video_shader_driver.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "support/test_files.h"

#include <algorithm>

namespace {

// Writes small GLSL passes and a preset to scratch files, has the video driver load them, and
// compares the pixels it reads back with pictures worked out here. write_pass() makes a pass,
// use() writes the preset that names it and sets that as the shader, and read_back() or
// next_color() then draws a frame and returns what it shows. Such a read is itself a drawn frame,
// which matters to passes that look at the frame count, at earlier frames or at their own last
// output. A pass has to be written before the preset that names it is set.
class Shader : public Display {
protected:
    void SetUp() override
    {
        write_pass("copy.glsl", "", "here");
        write_pass("invert.glsl", "", "1.0 - here");
        ASSERT_TRUE(start(8, 4));
    }

    // A pass that gives every pixel the vec3 `color`. That may use `here`, the pass's input, and
    // `other_place`, the coordinates in the attribute `other_coord`.
    static void write_pass(const std::string &name, const std::string &declarations,
                           const std::string &color, const std::string &other_coord = "LUTTexCoord")
    {
        // Both stages share this one source, and each half is compiled only if the loader defines
        // VERTEX, or FRAGMENT together with PARAMETER_UNIFORM. The version line stands below
        // comments, so a loader that looks for it only at the very start would miss it. `color` is
        // pasted in as an expression and must be a vec3.
        test::write_file(test::scratch_path("shaders/" + name), R"(/* a comment may
come first */ // and another
#version 100
precision highp float;
varying vec2 place, other_place;
#ifdef VERTEX
attribute vec2 VertexCoord, TexCoord, )" + other_coord + R"(;
uniform mat4 rubyMVPMatrix;
void main() {
    gl_Position = rubyMVPMatrix * vec4(VertexCoord, 0.0, 1.0);
    place = TexCoord;
    other_place = )" + other_coord + R"(;
}
#elif defined(FRAGMENT) && defined(PARAMETER_UNIFORM)
uniform sampler2D Texture;
)" + declarations + R"(
void main() {
    vec3 here = texture2D(Texture, place).rgb;
    gl_FragColor = vec4()" + color + R"(, 1.0);
}
#endif
)");
    }

    static bool use(const std::string &preset)
    {
        // The same preset file is overwritten each time, and it lies in the folder of the passes,
        // so a preset can name them without a path.
        test::write_file(test::scratch_path("shaders/p.glslp"), preset);
        return video_driver_set_shader(KESTA_SHADER_GLSL, "shaders/p.glslp");
    }

    // The colour of the frame that reading back draws, when it is the same all over.
    uint32_t next_color()
    {
        // Reading draws one more frame, so two calls in a row can give different colours when a
        // pass depends on time.
        const picture seen = read_back();
        EXPECT_TRUE(same(seen, solid(16, 8, seen.at(0, 0))));
        return seen.at(0, 0);
    }

    // These three are initialised in this order, each from the one before. The window is 16x8,
    // twice the frame, so `plain` is what it shows without a shader. XOR with WHITE equals `1.0 -
    // here` for each channel: 0xFF0000 becomes 0x00FFFF.
    const picture frame = pattern(8, 4);
    const picture plain = enlarged(frame, 2);
    const picture inverted =
        paint(16, 8, [this](auto x, auto y) { return plain.at(x, y) ^ WHITE; });
};

TEST_F(Shader, ASingleFileWorksFromARelativePathAndTheStockOneComesBack)
{
    // The frame is sent once. Each read_back() redraws it through whatever shader is set by then.
    show(frame);
    ASSERT_TRUE(video_driver_set_shader(KESTA_SHADER_GLSL, "shaders/invert.glsl"));
    EXPECT_TRUE(same(read_back(), inverted));
    ASSERT_TRUE(video_driver_set_shader(KESTA_SHADER_GLSL, nullptr));
    EXPECT_TRUE(same(read_back(), plain));
}

TEST_F(Shader, EachKindOfScaleGivesThePassItsSizes)
{
    // Red and green are this pass's output size, blue the width that it was given.
    write_pass("sizes.glsl", "uniform vec2 OutputSize, InputSize;",
               "vec3(OutputSize, InputSize.x) / 255.0");
    // The first pass enlarges the 8x4 frame by 3 to 24x12, so blue is 24 = 0x18 throughout.
    // Without a scale the last pass fills the 16x8 viewport, 0x1008. Half and double the source
    // give 12x24, 0x0C18; absolute sizes are taken as they are, 100x7 or 0x6407; three times the
    // viewport is 48x24, 0x3018.
    const std::pair<const char *, uint32_t> cases[] = {
        {"", 0x100818},
        {"scale_type1 = source\nscale_x1 = 0.5\nscale_y1 = 2", 0x0C1818},
        {"scale_type1 = absolute\nscale_x1 = 100\nscale_y1 = 7", 0x640718},
        {"scale_type1 = viewport\nscale1 = 3", 0x301818},
    };
    show(frame);
    for (const auto &[scale, color] : cases) {
        ASSERT_TRUE(use("shaders = 2\nshader0 = copy.glsl\nscale_type0 = source\nscale0 = 3\n"
                        "shader1 = sizes.glsl\n" +
                        std::string(scale)));
        EXPECT_EQ(next_color(), color) << scale;
    }
}

TEST_F(Shader, TheChainKeepsThePictureUprightAndGrowsWithFrameAndViewport)
{
    ASSERT_TRUE(use("shaders = 2\nshader0 = invert.glsl\n"
                    "shader1 = copy.glsl\nscale_type1 = viewport"));
    show(frame);
    EXPECT_TRUE(same(read_back(), inverted));

    // The frame is now 640x320 while the window stays 16x8, so textures sized for the first frame
    // have to grow. One window pixel covers 40 frame pixels and lies inside a block of 80 of one
    // colour, so the expected picture does not change.
    show(enlarged(frame, 80));
    EXPECT_TRUE(same(read_back(), inverted));

    video.aspect_ratio_idx = ASPECT_RATIO_CUSTOM;
    frontend.settings.video_viewport_custom = {0, 0, 64, 32};
    video_driver_ctl(KESTA_DISPLAY_CTL_APPLY_STATE_CHANGES);
    show(frame);
    // The 64x32 viewport is larger than the 16x8 window, so only its top left corner is visible
    // and the rest is expected black. There a frame pixel covers 8x8 and in `inverted` 2x2, hence
    // the division by 4: x = 12 reads column 3, which is frame column 1.
    const auto corner = [&](unsigned x, unsigned y) {
        return x < 16 && y < 8 ? inverted.at(x / 4, y / 4) : BLACK;
    };
    EXPECT_TRUE(same(read_back(), paint(64, 32, corner)));
}

TEST_F(Shader, EarlierPassesGoByAllTheirNames)
{
    // Seen from the third pass, PassPrev2 is the output of the first and PassPrev3 is the frame
    // itself, which is also Orig. Pass1 and the alias Negative both mean the first pass, too.
    const std::pair<std::string, const picture *> cases[] = {
        {"Orig", &plain},         {"PassPrev3", &plain},   {"Pass1", &inverted},
        {"PassPrev2", &inverted}, {"Negative", &inverted},
    };
    // This pass sits between the inverted picture and the reader, so a name that is off by one
    // gives black instead of a picture. Its 3x3 output also differs in size from the others, so
    // each name needs its own coordinates.
    write_pass("black.glsl", "", "vec3(0.0)");
    show(frame);
    for (const auto &[name, expected] : cases) {
        // The sampler is declared only if the loader defines a macro for the alias. Without it the
        // pass would not compile and use() would fail.
        write_pass("pick.glsl",
                   "#ifdef Negative_ALIAS\nuniform sampler2D " + name + "Texture;\n#endif",
                   "texture2D(" + name + "Texture, other_place).rgb", name + "TexCoord");
        ASSERT_TRUE(use("shaders = 3\nshader0 = invert.glsl\nalias0 = Negative\n"
                        "shader1 = black.glsl\nscale_type1 = absolute\nscale1 = 3\n"
                        "shader2 = pick.glsl"));
        EXPECT_TRUE(same(read_back(), *expected)) << name;
    }
}

TEST_F(Shader, EarlierFramesReachBackSeven)
{
    write_pass("past.glsl", "uniform sampler2D PrevTexture, Prev6Texture;",
               "vec3(here.b, texture2D(PrevTexture, place).b, texture2D(Prev6Texture, place).b)");
    // PrevTexture is one frame back and Prev6Texture seven. At the thirteenth frame, which repeats
    // blue 12, these are frame 12 and frame 6, so the colour is 0x0C0C06.
    ASSERT_TRUE(use("shaders = 1\nshader0 = past.glsl"));
    for (uint32_t blue = 1; blue <= 12; blue++)
        show(solid(8, 4, blue));
    EXPECT_EQ(next_color(), 0x0C0C06u) << "the redraw is a thirteenth frame";
}

TEST_F(Shader, FeedbackStartsBlackAndBringsThePassItsLastOutput)
{
    write_pass("sum.glsl", "uniform sampler2D FeedbackTexture;",
               "here + texture2D(FeedbackTexture, other_place).rgb", "FeedbackTexCoord");
    show(solid(8, 4, 0x010203));
    // The second pass makes the first one draw to a texture, which can be handed back to it in the
    // next frame.
    ASSERT_TRUE(use("shaders = 2\nfeedback_pass = 0\nshader0 = sum.glsl\nshader1 = copy.glsl"));
    // Each read adds the frame once more to the last sum: black plus 0x010203, then 0x020406, then
    // 0x030609. An extra draw between the reads would break the series.
    for (const uint32_t sum : {0x010203, 0x020406, 0x030609})
        EXPECT_EQ(next_color(), sum);

    // A lone pass draws straight to the window and leaves no texture to feed back. Its input takes
    // that place, so the sum is twice the frame, 0x020406, and no longer grows.
    ASSERT_TRUE(use("shaders = 1\nfeedback_pass = 0\nshader0 = sum.glsl"));
    EXPECT_TRUE(logged("Will use input texture as feedback texture."));
    EXPECT_EQ(next_color(), 0x020406u);
}

TEST_F(Shader, LookupTexturesHaveTheirOwnFilterAndWrap)
{
    const uint32_t stripes[] = {0xFFFF0000, 0xFF0000FF};
    ASSERT_TRUE(vpng_save_image_argb("shaders/stripes.png", stripes, 2, 1, sizeof stripes));
    write_pass("mask.glsl", "uniform sampler2D Mask;", "texture2D(Mask, other_place * 2.0).rgb");
    ASSERT_TRUE(use("shaders = 1\nshader0 = mask.glsl\ntextures = Mask\nMask = stripes.png\n"
                    "Mask_linear = false\nMask_wrap_mode = repeat"));
    // The doubled coordinates lay the two texels twice over 16 pixels, 4 pixels each: red for x =
    // 0 to 3, blue for 4 to 7, then red again at 8. A linear filter would blend the edges, and
    // clamping would not bring the red back.
    EXPECT_TRUE(same(read_back(), paint(16, 8, [](auto x, auto) { return x & 4 ? BLUE : RED; })));
}

TEST_F(Shader, AMipmappedInputIsAveraged)
{
    // One column in four is white, so the mean is 255 / 4, about 64 or 0x40. A 1x1 output that
    // read a single texel without mipmaps would be pure black or white instead.
    show(paint(8, 8, [](unsigned x, unsigned) { return x % 4 ? BLACK : WHITE; }));
    const std::string shrink = "scale_typeN = absolute\nscaleN = 1\nmipmap_inputN = true\n";
    for (const char pass : {'0', '1'}) {
        std::string keys = shrink;
        // The capital N is only a placeholder for the pass number and must not occur elsewhere in
        // these keys.
        std::ranges::replace(keys, 'N', pass);
        ASSERT_TRUE(use("shaders = 2\nshader0 = copy.glsl\nshader1 = copy.glsl\n" + keys));
        EXPECT_TRUE(same(read_back(), solid(16, 8, 0x404040), 2)) << pass;
    }
}

TEST_F(Shader, AParameterHasOneValueInAllPassesAndTheMenuCanChangeIt)
{
    write_pass("add.glsl", "#pragma parameter LIFT \"Lift\" 1 0 100\nuniform float LIFT;",
               "here + LIFT / 255.0");
    show(solid(8, 4, BLACK));
    ASSERT_TRUE(use("shaders = 2\nshader0 = add.glsl\nshader1 = add.glsl\n"
                    "parameters = LIFT\nLIFT = 16"));
    EXPECT_EQ(next_color(), 0x202020u);

    video_shader_ctx running;
    ASSERT_TRUE(video_shader_driver_ctl(SHADER_CTL_GET_CURRENT_SHADER, &running));
    // `data` leads to the parameters of the running shader, so the change shows in the next frame
    // without loading the preset again. Both passes follow it: 2 * 3 = 6.
    running.data->parameters.at(0).current = 3;
    EXPECT_EQ(next_color(), 0x060606u);
}

TEST_F(Shader, TheFrameCountTheDirectionAndImportsArrive)
{
    write_pass("state.glsl", "uniform int FrameCount, FrameDirection;\nuniform float lives, pad;",
               "vec3(FrameCount, FrameDirection + 2, lives + pad) / 255.0");
    frontend.core_memory = {0, 5};
    frontend.buttons[0] = 1 << ZELTO_DEVICE_ID_JOYPAD_R;
    ASSERT_TRUE(use("shaders = 1\nshader0 = state.glsl\nframe_count_mod0 = 100\n"
                    "imports = \"lives;pad\"\nlives_semantic = capture\nlives_wram = 1\n"
                    "pad_semantic = capture\npad_input_slot = 1"));
    uint64_t *count = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_GET_FRAME_COUNT, &count);
    *count = 250;
    // 250 modulo 100 is 50 = 0x32, forward is 1 + 2 = 3, and blue is 5 from byte 1 of the core's
    // memory plus 16 for the R button, 0x15. The next frame counts 251 and runs backwards: 0x33,
    // then -1 + 2 = 1.
    EXPECT_EQ(next_color(), 0x320315u);
    frontend.rewinding = true;
    EXPECT_EQ(next_color(), 0x330115u);
}

std::string many_passes(unsigned count)
{
    // Only the first pass inverts, so the result is `inverted` whatever the count. The text ends
    // in a newline, so a caller can append more keys.
    std::string preset = "shaders = " + std::to_string(count) + "\nshader0 = invert.glsl\n";
    for (unsigned pass = 1; pass < count; pass++)
        preset += "shader" + std::to_string(pass) + " = copy.glsl\n";
    return preset;
}

TEST_F(Shader, TheLongestPresetRunsBesideTheStockPrograms)
{
    // Passes count from 0, so scale_type20 belongs to the last of the 21. With it that pass draws
    // to a texture too, and one more draw is needed to reach the window.
    ASSERT_TRUE(use(many_passes(21) + "scale_type20 = source"));
    show(frame);
    EXPECT_TRUE(same(read_back(), inverted));
}

TEST_F(Shader, ABrokenPresetIsReportedAndTheGameIsStillShown)
{
    write_pass("wrong.glsl", "", "no such thing");
    const std::pair<std::string, const char *> cases[] = {
        {"shaders = 0", "Failed to parse GLSL shader."},
        {"shaders = 1\nshader0 = missing.glsl",
         "Failed to load GLSL shader: shaders/missing.glsl."},
        {"shaders = 2\nshader0 = invert.glsl\nshader1 = wrong.glsl", "fragment shader #1"},
        {"shaders = 1\nshader0 = invert.glsl\ntextures = t\nt = copy.glsl", "Failed to load LUTs."},
        {many_passes(22), "at most 21"},
        {"shaders = 2\nfeedback_pass = 0\nshader0 = copy.glsl\nscale_type0 = source\nscale0 = -1\n"
         "shader1 = invert.glsl",
         "Will continue without FBO."},
    };
    // set_shader does not need these two settings. They make start() below load the same file that
    // use() has just written.
    video.shader_enable = true;
    video.shader_path = "shaders/p.glslp";
    for (const auto &[preset, reason] : cases) {
        use(preset);
        // logged() starts the log afresh, so a reason from an earlier case cannot satisfy this
        // one.
        EXPECT_TRUE(logged(reason));
        show(frame);
        EXPECT_TRUE(same(read_back(), plain)) << reason;

        // The second half takes the other way in: the broken preset is already configured when
        // video starts, and that must not keep it from starting.
        stop();
        ASSERT_TRUE(start(8, 4)) << reason;
        show(frame);
        EXPECT_TRUE(same(read_back(), plain)) << reason;
    }
}

TEST_F(Shader, AnotherLanguageKeepsTheRunningShaderOrStartsWithStock)
{
    show(frame);
    ASSERT_TRUE(video_driver_set_shader(KESTA_SHADER_GLSL, "shaders/invert.glsl"));
    EXPECT_FALSE(video_driver_set_shader(KESTA_SHADER_CG, "a.cgp"));
    EXPECT_TRUE(same(read_back(), inverted));

    // The shader settings matter at the next start, so the driver is stopped before they change.
    stop();
    video.shader_enable = true;
    video.shader_path = "a.slangp";
    ASSERT_TRUE(start(8, 4));
    EXPECT_TRUE(logged("Didn't find valid shader backend."));
    show(frame);
    EXPECT_TRUE(same(read_back(), plain));
}

} // namespace
