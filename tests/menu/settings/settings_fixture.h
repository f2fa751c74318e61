// The running frontend with its settings catalogue, over a video driver that notes what it is told.
#pragma once

#include "gfx/video_front.h"
#include "menu/menu_setting.h"
#include "support/menu_fixture.h"

// Starts the frontend with a given configuration and then swaps its video driver for a copy of the
// null driver that notes rotation and shader in `video`. SetUp() starts it without extra lines,
// and a test may call start_with() again for others. act(), set_text() and text() reach a setting
// by name, without a row on the screen. The record is static and keeps its values until something
// sets them anew.
class SettingsTest : public MenuTest {
protected:
    struct video_record {
        unsigned rotation = 0;
        std::string shader = "never set";
        bool accepts_shaders = true;
    };
    static video_record video;

    static constexpr unsigned WINDOW_WIDTH = 320;
    static constexpr unsigned WINDOW_HEIGHT = 240;

    void SetUp() override
    {
        MenuTest::SetUp();
        // An ASSERT inside start_with() only leaves that method; this macro makes SetUp() stop
        // too.
        ASSERT_NO_FATAL_FAILURE(start_with(""));
    }

    // `lines` are lines of the configuration.
    void start_with(const std::string &lines)
    {
        ASSERT_TRUE(start({GAME}, "config_save_on_exit = false\n" + lines));
        watch_video();
    }

    static int act(std::string_view name, menu_action action, unsigned times = 1)
    {
        kesta_setting_t *setting = menu_setting_find(name);
        EXPECT_TRUE(setting) << name;
        int result = 0;
        for (unsigned i = 0; i < times; i++)
            result = menu_action_handle_setting(setting, menu_setting_set_flags(setting), action);
        return result;
    }

    static void set_text(std::string_view name, std::string_view value)
    {
        EXPECT_EQ(menu_setting_set_with_string_representation(menu_setting_find(name), value), 0)
            << name;
    }

    static std::string text(std::string_view name)
    {
        return setting_get_string_representation(menu_setting_find(name));
    }

private:
    static void watch_video()
    {
        // Static, since current_video keeps its address. What is not replaced below stays as in
        // the null driver.
        static video_driver_t watched = video_null;
        watched.set_rotation = [](void *, unsigned turns) { video.rotation = turns; };
        watched.set_shader = [](void *, kesta_shader_type, const char *path) {
            // "none" tells a call with no path from "never set", where no call came.
            video.shader = path ? path : "none";
            return video.accepts_shaders;
        };
        watched.viewport_info = [](void *, video_viewport_t *viewport) {
            viewport->full_width = WINDOW_WIDTH;
            viewport->full_height = WINDOW_HEIGHT;
        };
        watched.overlay_interface = [](void *, const video_overlay_interface_t **overlays) {
            // A generic lambda without captures converts to function pointers with any parameters,
            // so one does for all these slots.
            static constexpr auto ignore = [](auto...) {};
            static const video_overlay_interface_t unseen = {
                ignore, [](auto...) { return true; }, ignore, ignore, ignore, ignore};
            *overlays = &unseen;
        };
        video_front.current_video = &watched;
    }
};

// Inline, so that several test files may include this header and still share one definition.
inline SettingsTest::video_record SettingsTest::video;
