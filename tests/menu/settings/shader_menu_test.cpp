// Loading, saving and applying the preset that the menu edits.
#include "settings_fixture.h"

#include "menu/menu_shader.h"
#include "runtime/global.h"
#include "support/test_files.h"

namespace {

using test::scratch_path;

// Loads a two-pass preset into the preset the menu edits, changes it there, and follows it to the
// files saved and to the shader the video driver is told to run. SetUp() writes the shader files
// to the scratch folder, and load_preset() sends the preset through the menu's own loading. The
// tests then look at three places that must agree: working(), the video settings and the driver's
// record.
class ShaderMenu : public SettingsTest {
protected:
    void SetUp() override
    {
        test::write_file(scratch_path("shaders/glow.glsl"),
                         "#pragma parameter GLOW \"Glow\" 0.5 0.0 1.0 0.25\n");
        preset = test::write_file(scratch_path("shaders/two.glslp"),
                                  "shaders = 2\nshader0 = glow.glsl\nshader1 = "
                                  "glow.glsl\nparameters = GLOW\nGLOW = 0.75\n");
        SettingsTest::SetUp();
        // Set after the start, because the start fills the settings from the configuration.
        settings().video.shader_dir = scratch_path("shaders");
    }

    static video_shader &working() { return *menu_shader_get(); }
    void load_preset() { menu_shader_manager_set_preset(&working(), KESTA_SHADER_GLSL, preset); }

    std::string preset;
};

TEST_F(ShaderMenu, TheWorkingPresetStartsAsTheConfiguredShader)
{
    test::write_file(scratch_path("shaders/menu.cgp"),
                     "shaders = 3\nshader0 = a.cg\nshader1 = a.cg\nshader2 = a.cg\n");
    // A preset gives its own passes, and a single shader becomes one pass even though its file is
    // absent. With nothing configured, menu.cgp supplies three. A preset that is missing gives
    // none and does not fall back on menu.cgp.
    const struct {
        std::string configured;
        unsigned passes;
        const char *first;
    } CASES[] = {
        {preset, 2, "shaders/glow.glsl"},
        {scratch_path("single.glsl"), 1, "single.glsl"},
        {"", 3, "shaders/a.cg"},
        {scratch_path("missing.glslp"), 0, nullptr},
    };
    for (const auto &[configured, passes, first] : CASES) {
        start_with("video_shader_dir = \"" + scratch_path("shaders") + "\"\nvideo_shader = \"" +
                   configured + "\"");
        EXPECT_EQ(working().passes, passes) << configured;
        EXPECT_EQ(working().pass[0].source.path, first ? scratch_path(first) : "");
    }
}

TEST_F(ShaderMenu, APresetIsTakenOnlyWhenTheDriverAcceptsIt)
{
    settings().video.shader_enable = true;
    video.accepts_shaders = false;
    load_preset();
    // A refusal does more than keep the old state: it switches shaders off and empties both the
    // path and the working preset.
    EXPECT_FALSE(settings().video.shader_enable);
    EXPECT_EQ(settings().video.shader_path, "");
    EXPECT_EQ(working().passes, 0u);

    video.accepts_shaders = true;
    load_preset();
    EXPECT_TRUE(settings().video.shader_enable);
    EXPECT_EQ(settings().video.shader_path, preset);
    // Both passes declare GLOW, yet it counts once, and the preset's 0.75 replaces the 0.5 of the
    // source.
    ASSERT_EQ(working().parameters.size(), 1u);
    EXPECT_EQ(working().parameters[0].current, 0.75f);
}

TEST_F(ShaderMenu, AppliedChangesAreSavedUnderTheConfigurationsNameAndRun)
{
    load_preset();
    working().pass[1].filter = KESTA_FILTER_NEAREST;
    working().parameters[0].current = 0.25f;
    event_cmd_ctl(EVENT_CMD_SHADERS_APPLY_CHANGES);
    EXPECT_EQ(video.shader, scratch_path("shaders/test.glslp"));

    // The new start reads the saved file, so the two values below cannot be left over in memory.
    start_with("video_shader = \"" + settings().video.shader_path + "\"");
    EXPECT_EQ(working().pass[1].filter, KESTA_FILTER_NEAREST);
    EXPECT_EQ(working().parameters.at(0).current, 0.25f);
}

TEST_F(ShaderMenu, ASavedPresetGetsASuffixAndTheFirstFolderThatTakesIt)
{
    load_preset();
    menu_shader_manager_save_preset("crt", false);
    menu_shader_manager_save_preset("crt.cgp", false);
    // The passes are GLSL, so "crt" gets .glslp, while a name that already has a preset suffix
    // keeps it.
    EXPECT_TRUE(test::exists(scratch_path("shaders/crt.glslp")));
    EXPECT_TRUE(test::exists(scratch_path("shaders/crt.cgp")));

    // The shader folder now names a file and the menu's folder is empty, so neither can take the
    // preset.
    settings().video.shader_dir = preset;
    settings().menu_config_directory.clear();
    menu_shader_manager_save_preset("beside", false);
    EXPECT_TRUE(test::exists(scratch_path("beside.glslp")));
    // Saving with false leaves the driver on the preset loaded at the start.
    EXPECT_EQ(video.shader, preset);
}

TEST_F(ShaderMenu, MixedLanguagesAreNeverSavedAndRunAsNoShader)
{
    load_preset();
    // The first pass stays .glsl, so the preset now mixes two languages.
    working().pass[1].source.path = "other.cg";
    menu_shader_manager_save_preset("mixed", true);
    EXPECT_FALSE(test::exists(scratch_path("shaders/mixed.glslp")));

    menu_shader_manager_apply_changes();
    EXPECT_EQ(video.shader, "none");
    EXPECT_EQ(settings().video.shader_path, "");
    // The driver accepted running without a shader, so, unlike after a refusal, the switch stays
    // on.
    EXPECT_TRUE(settings().video.shader_enable);
}

} // namespace
