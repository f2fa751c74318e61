// The menu with a mouse that the test moves, over a video driver that keeps what it is handed.
#pragma once

#include "gfx/font_driver.h"
#include "gfx/video_front.h"
#include "input/input_driver.h"
#include "support/menu_fixture.h"

// The state is static because the drivers call plain functions that get no test object. SetUp
// therefore has to empty it, and a class that overrides SetUp must call this one first. open_with
// comes next, as nothing is recorded before it.
class RendererTest : public MenuTest {
protected:
    struct drawn_text {
        std::string text;
        font_params params;
    };

    static inline struct {
        int16_t x, y;
        bool left, wheel_down;
    } mouse;
    static inline std::vector<uint16_t> picture; // the last menu texture
    static inline unsigned uploads;
    static inline std::vector<drawn_text> drawn;

    // The mouse at rest, and nothing kept of an earlier test's pictures.
    void SetUp() override
    {
        MenuTest::SetUp();
        mouse = {};
        picture.clear();
        uploads = 0;
        drawn.clear();
    }

    void open_with(const std::string &lines)
    {
        ASSERT_NO_FATAL_FAILURE(open_menu(lines));
        video_front.poke = &recorder;
        // Both statics are set on the first call alone. pad_state keeps the original function from
        // before the next statement replaces it; read again in a later test, it could be the
        // replacement, which would then call itself.
        static input_driver_t with_mouse = *input_get_ptr();
        static const auto pad_state = with_mouse.input_state;
        with_mouse.input_state = [](void *data, const input_bind_tables *binds, unsigned port,
                                    unsigned device, unsigned index, unsigned id) {
            // Mouse queries are answered from mouse; everything else, such as the pad, goes on to
            // the original driver.
            return device == ZELTO_DEVICE_MOUSE || device == KESTA_DEVICE_MOUSE_SCREEN
                       ? mouse_state(id)
                       : pad_state(data, binds, port, device, index, id);
        };
        *input_get_double_ptr() = &with_mouse;
    }

private:
    static int16_t mouse_state(unsigned id)
    {
        if (id == ZELTO_DEVICE_ID_MOUSE_X || id == ZELTO_DEVICE_ID_MOUSE_Y)
            return id == ZELTO_DEVICE_ID_MOUSE_X ? mouse.x : mouse.y;
        // A button that is down gives 1, and any other id 0.
        return (id == ZELTO_DEVICE_ID_MOUSE_LEFT && mouse.left) ||
               (id == ZELTO_DEVICE_ID_MOUSE_WHEELDOWN && mouse.wheel_down);
    }

    static void keep_picture(void *, const void *frame, bool, unsigned width, unsigned height,
                             float)
    {
        const auto *pixels = static_cast<const uint16_t *>(frame);
        // Copies the frame as 16-bit pixels with no gap between rows, so pixel (x, y) is at y *
        // width + x.
        picture.assign(pixels, pixels + width * height);
        uploads++;
    }

    static void keep_text(void *, const char *text, const font_params *params, void *)
    {
        drawn.push_back({text, *params});
    }

    // The entries not named here are null.
    static constexpr video_poke_interface_t recorder = {.set_texture_frame = keep_picture,
                                                        .set_osd_msg = keep_text};
};
