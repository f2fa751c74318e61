/*
 * Checks how driver names are stepped through and replaced when unknown, and how the camera and
 * location drivers are brought up and down. Init and uninit take a mask of driver kinds, and a
 * kind has to be marked active before init brings it up. Permission in the settings is a separate
 * condition, tested when the camera is started. Results are read from return values, messages and
 * the notices that the camera callbacks leave.
 */
#include "runtime/driver.h"

#include "audio/audio_driver.h"
#include "camera/camera_driver.h"
#include "location/location_driver.h"
#include "runtime/special_lists.h"
#include "support/service_fixture.h"

namespace {

using Drivers = test::service_fixture;

// At namespace scope because the callbacks are lambdas without captures, which cannot reach a
// test's local variables.
std::string notices;

TEST_F(Drivers, StepThroughAFamilyByItsLabel)
{
    // Where there is no step to take, from and to are equal: at either end of a family, or for an
    // unknown name. Case does not matter, as GL shows. An unknown family keeps the name too, but
    // asking for its first driver still answers true.
    const struct {
        driver_ctl_state request;
        const char *label, *from, *to;
        bool result;
    } cases[] = {
        {KESTA_DRIVER_CTL_FIND_NEXT, "video_driver", "GL", "sdl2", true},
        {KESTA_DRIVER_CTL_FIND_NEXT, "video_driver", "null", "null", false},
        {KESTA_DRIVER_CTL_FIND_NEXT, "video_driver", "NULL", "NULL", false},
        {KESTA_DRIVER_CTL_FIND_NEXT, "video_driver", "other", "other", false},
        {KESTA_DRIVER_CTL_FIND_NEXT, "audio_resampler_driver", "sinc", "CC", true},
        {KESTA_DRIVER_CTL_FIND_PREV, "input_joypad_driver", "null", "hid", true},
        {KESTA_DRIVER_CTL_FIND_PREV, "audio_driver", "alsa", "alsa", false},
        {KESTA_DRIVER_CTL_FIND_PREV, "audio_driver", "other", "other", false},
        {KESTA_DRIVER_CTL_FIND_FIRST, "input_driver", "null", "sdl2", true},
        {KESTA_DRIVER_CTL_FIND_FIRST, "no_family", "kept", "kept", true},
    };
    for (const auto &[request, label, from, to, result] : cases) {
        driver_ctx_info_t info = {label, from};
        EXPECT_EQ(driver_ctl(request, &info), result) << label << " " << from;
        EXPECT_EQ(info.s, to) << label << " " << from;
    }
    EXPECT_EQ(char_list_new_special(STRING_LIST_VIDEO_DRIVERS), "gl|sdl2|null");
}

// Also without verbosity: otherwise the player would not know why a setting does nothing.
TEST_F(Drivers, AnUnknownNameIsReportedWithTheChoicesAndTheFirstIsTaken)
{
    *zelto_main_verbosity() = false;
    // Neither name exists. The camera falls back to null and the sound to alsa, since these come
    // first in their families.
    settings().camera.driver = "webcam";
    settings().audio.driver = "pulse";
    testing::internal::CaptureStderr();
    camera_driver_ctl(KESTA_CAMERA_CTL_FIND_DRIVER);
    audio_driver_ctl(KESTA_AUDIO_CTL_FIND_DRIVER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "There is no camera driver named \"webcam\": null is used instead. The camera "
              "drivers are null.\n"
              "There is no audio driver named \"pulse\": alsa is used instead. The audio drivers "
              "are alsa, alsathread, oss, openal, sdl2, null.\n");
}

TEST_F(Drivers, TheCameraStartsOnlyWhenAskedForAndAllowed)
{
    int flags = DRIVER_CAMERA;
    zelto_camera_callback callback = {};
    callback.initialized = [] { notices += "up "; };
    callback.deinitialized = [] { notices += "down "; };
    camera_driver_ctl(KESTA_CAMERA_CTL_SET_CB, &callback);
    driver_ctl(KESTA_DRIVER_CTL_INIT, &flags);
    // The callbacks are in place but the camera was not marked active, so init leaves it down.
    EXPECT_EQ(notices, "");

    camera_driver_ctl(KESTA_CAMERA_CTL_SET_ACTIVE);
    driver_ctl(KESTA_DRIVER_CTL_INIT, &flags);
    // Initialized but not allowed: the start is refused with a message, and succeeds once the
    // setting is changed, with no new init.
    EXPECT_FALSE(driver_camera_start());
    EXPECT_EQ(shown_message(), "Camera is explicitly disabled.\n");
    settings().camera.allow = true;
    EXPECT_TRUE(driver_camera_start());

    // The mark carries the camera through one uninit. The next init adds no second notice, and the
    // uninit after it brings the camera down, so the notices end as up, down.
    camera_driver_ctl(KESTA_CAMERA_CTL_SET_OWN_DRIVER);
    driver_ctl(KESTA_DRIVER_CTL_UNINIT, &flags);
    EXPECT_EQ(notices, "up ");
    driver_ctl(KESTA_DRIVER_CTL_INIT, &flags);
    driver_ctl(KESTA_DRIVER_CTL_UNINIT, &flags);
    EXPECT_EQ(notices, "up down ");
    EXPECT_FALSE(driver_camera_start());
}

TEST_F(Drivers, TheLocationFrontGivesUpAndAnswersZeros)
{
    int flags = DRIVER_LOCATION;
    settings().location.allow = true;
    location_driver_ctl(KESTA_LOCATION_CTL_SET_ACTIVE);
    driver_ctl(KESTA_DRIVER_CTL_INIT, &flags);

    // Allowed and marked active, yet init itself takes the mark back because no driver comes up.
    EXPECT_FALSE(location_driver_ctl(KESTA_LOCATION_CTL_IS_ACTIVE));
    EXPECT_FALSE(driver_location_start());
    // Each starts at 1, so a value that the call left alone would show in the sum.
    double lat = 1, lon = 1, horizontal = 1, vertical = 1;
    EXPECT_FALSE(driver_location_get_position(&lat, &lon, &horizontal, &vertical));
    EXPECT_EQ(lat + lon + horizontal + vertical, 0);
}

} // namespace
