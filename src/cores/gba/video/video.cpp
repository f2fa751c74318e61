#include "cores/gba/video/video.h"

#include "cores/gba/system/port.h"
#include "cores/gba/system/state_section.h"
#include "cores/gba/video/compositor.h"
#include "cores/gba/video/sprite_lists.h"
#include "cores/gba/video/windows.h"

namespace gba {

int32_t affine_reference_x[2];
int32_t affine_reference_y[2];

namespace {

constexpr uint16_t FORCED_BLANK_COLOR = 0x7FFF;

// The layers that each display mode can show.
constexpr uint8_t active_layers[8] = {0x1F, 0x17, 0x1C, 0x14, 0x14, 0x14, 0x00, 0x00};

constexpr size_t VIDEO_SECTION_SIZE = 16;

template <typename Io> void transfer_video(Io &io)
{
    for (int32_t &reference : affine_reference_x)
        io.s32(reference);
    for (int32_t &reference : affine_reference_y)
        io.s32(reference);
}

void advance_reference_points()
{
    // A state may hold any value, so the sums must be free to wrap.
    for (uint32_t i = 0; i < 2; ++i) {
        affine_reference_x[i] = uint32_t(affine_reference_x[i]) + affine_step(REG_BG2PB, i);
        affine_reference_y[i] = uint32_t(affine_reference_y[i]) + affine_step(REG_BG2PD, i);
    }
}

} // namespace

void update_scanline()
{
    if (!Ombrel_IsRenderingNextFrame() || current_line() >= SCREEN_HEIGHT)
        return;

    if (oam_update) {
        order_obj(display_mode());
        oam_update = 0;
    }

    const uint32_t dispcnt = io16(REG_DISPCNT);
    order_layers((dispcnt >> DISPCNT_LAYERS_SHIFT) & active_layers[display_mode()]);

    uint16_t *line = GBAScreen + current_line() * GBAScreenPitch;
    if (dispcnt & DISPCNT_FORCED_BLANK)
        fill_line(line, WHOLE_LINE, FORCED_BLANK_COLOR);
    else if (dispcnt & (DISPCNT_WIN0 | DISPCNT_WIN1 | DISPCNT_OBJ_WINDOW))
        render_scanline_window(line);
    else
        render_scanline_conditional(WHOLE_LINE, line, ENABLE_ALL);

    advance_reference_points();
}

void video_read_mem_savestate()
{
    transfer_section(VIDEO_SECTION_SIZE, transfer_video<record_reader>);
}

void video_write_mem_savestate()
{
    transfer_section(VIDEO_SECTION_SIZE, transfer_video<record_writer>);
}

} // namespace gba
