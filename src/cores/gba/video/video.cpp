#include "cores/gba/video/video.h"

#include "cores/gba/system/port.h"
#include "cores/gba/system/state_section.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/affine_pictures.h"
#include "cores/gba/video/color_effects.h"
#include "cores/gba/video/compositor.h"
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/memory_writes.h"
#include "cores/gba/video/sprite_lists.h"
#include "cores/gba/video/windows.h"

#include <algorithm>
#include <bit>

namespace gba {

uint32_t line_layers = (SETTLING_LAYERS << 1) * 0x010101;
bool line_start_noted;

int32_t affine_reference_x[2];
int32_t affine_reference_y[2];
alignas(4) uint16_t line_oam[OAM_SIZE / 2];

namespace {

constexpr uint32_t BACKGROUND_LAYERS = 0x0F;

// Above the last three lines' layers (video.h), the backgrounds switched on, then those switched
// off, while the current line is drawn.
constexpr uint32_t SWITCHED_ON_SHIFT = 3 * LINE_BITS;
constexpr uint32_t SWITCHED_OFF_SHIFT = SWITCHED_ON_SHIFT + BACKGROUND_COUNT;

// How far into a line DISPCNT's layers are taken for it: a write by then counts as though the line
// had begun with it. The console's pictures place this moment after the store of an H-blank
// handler that runs a little into the next line, and before the store of code that waits there
// for the H-blank flag to fall.
constexpr uint32_t LAYERS_TAKEN_AT = 32;

// A background switched on later, while the line is drawn, shows from the pixel drawn then
// (pixel_reached), and one switched off shows up to it; one switched on before its first column
// is drawn shows that column two pixels late. The figures give the console's pictures of such
// writes made by an H-blank handler that waits for the flag to fall, with the handler's time as
// charged here.
constexpr uint32_t COLUMN_WIDTH = 8;
constexpr uint32_t LATE_COLUMN_SHIFT = 2;

// The pixels that the first writes which switched a background on, and off, in the current line
// reached.
uint32_t switched_on_pixel;
uint32_t switched_off_pixel;

alignas(4) uint16_t other_line[SCREEN_WIDTH];

// The backgrounds and the objects that the current line may show: those that were on early in the
// line two before it. The windows follow DISPCNT at once.
uint32_t settled_layers()
{
    return line_layers >> (2 * LINE_BITS + 1) | ~SETTLING_LAYERS;
}

// Forced blank ends as a layer begins: a line shows while it is off, and it was off early in the
// line and in the two before.
bool is_blank_line()
{
    constexpr uint32_t IN_LAST_LINES = LINE_FORCED_BLANK * 0x010101;
    return (io16(REG_DISPCNT) & DISPCNT_FORCED_BLANK) || (line_layers & IN_LAST_LINES);
}

constexpr uint16_t FORCED_BLANK_COLOR = frame_colors(0x7FFF); // white

// The palette in the frame's format, made once the palette has held still for a line: a game that
// changes it on every line has each line converted instead, as one that changes it once a frame
// has one line converted and the palette once.
alignas(4) uint16_t frame_palette[PALETTE_SIZE / 2];
bool frame_palette_is_current;

void make_frame_palette()
{
    for (uint32_t offset = 0; offset < PALETTE_SIZE; offset += 4)
        store(frame_palette, offset, frame_colors(load<uint32_t>(palette_ram, offset)));
    frame_palette_is_current = true;
}

void convert_to_frame_colors(uint16_t *line)
{
#pragma GCC unroll 4
    for (uint32_t offset = 0; offset < SCREEN_WIDTH * sizeof(uint16_t); offset += 4)
        store(line, offset, frame_colors(load<uint32_t>(line, offset)));
}

// The bitmaps of direct colours hold the palette's format.
bool paints_only_palette_colors()
{
    return display_mode() < FIRST_BITMAP_MODE || display_mode() == 4;
}

// Chooses the colours of the line, and tells whether they are the frame's.
[[gnu::always_inline]] inline bool choose_line_colors()
{
    const bool changed = palette_update != 0;
    if (changed) {
        palette_update = 0;
        frame_palette_is_current = false;
        forget_scaled_palette();
    }
    const bool direct = !changed && paints_only_palette_colors();
    if (direct && !frame_palette_is_current)
        make_frame_palette();
    line_colors = direct ? frame_palette : palette_ram;
    line_in_frame_format = direct;
    return direct;
}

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

// Draws the line's pixels in `span`, or more of them.
[[gnu::always_inline]] inline void draw_line(uint16_t *line, uint32_t shown,
                                             line_span span = WHOLE_LINE)
{
    const uint32_t dispcnt = io16(REG_DISPCNT);
    order_layers(shown);
    if (is_blank_line()) {
        fill_line(line, span, FORCED_BLANK_COLOR);
    } else {
        if (display_mode() != 0 && display_mode() < FIRST_BITMAP_MODE)
            prepare_affine_pictures(shown);
        const bool in_frame_colors = choose_line_colors();
        if (dispcnt & (DISPCNT_WIN0 | DISPCNT_WIN1 | DISPCNT_OBJ_WINDOW))
            render_scanline_window(line);
        else
            render_scanline_conditional(span, line, ENABLE_ALL);
        if (!in_frame_colors)
            convert_to_frame_colors(line);
    }
}

// Redraws the pixels of the line before `late`'s first, without them, and its first column, two
// pixels late, where that is where they begin.
void draw_late_start(uint16_t *line, uint32_t shown, uint32_t late)
{
    const uint32_t from = std::min<uint32_t>(switched_on_pixel, SCREEN_WIDTH);
    if (from < COLUMN_WIDTH) {
        // The text backgrounds' drawing reads the scroll from its register: the column is drawn
        // with it moved, and the register is put back.
        const auto shift = [&](int32_t by) {
            for (uint32_t background = 0; background < BACKGROUND_COUNT; ++background)
                if (bit(late, background) &&
                    (display_mode() == 0 || background < FIRST_AFFINE_BACKGROUND))
                    io16(REG_BG0HOFS + background * BG_SCROLL_STRIDE) += by;
        };
        shift(-int32_t{LATE_COLUMN_SHIFT});
        draw_line(other_line, shown);
        shift(LATE_COLUMN_SHIFT);
        std::copy(other_line + from, other_line + COLUMN_WIDTH, line + from);
    }
    if (from > 0) {
        draw_line(other_line, shown & ~late);
        std::copy(other_line, other_line + from, line);
    }
}

// Redraws the parts of the line that the backgrounds switched on or off in it change: those
// switched on and those switched off and still off, where the line may show them.
[[gnu::noinline]] void draw_switched_parts(uint16_t *line, uint32_t shown)
{
    const uint32_t on = line_layers >> SWITCHED_ON_SHIFT & shown & BACKGROUND_LAYERS;
    const uint32_t off = line_layers >> SWITCHED_OFF_SHIFT & ~shown & BACKGROUND_LAYERS &
                         active_layers[display_mode()] & settled_layers();
    if (on)
        draw_late_start(line, shown, on);
    if (off) {
        draw_line(other_line, shown | off);
        std::copy(other_line, other_line + std::min<uint32_t>(switched_off_pixel, SCREEN_WIDTH),
                  line);
    }
}

void draw_layers(uint16_t *line, uint32_t shown, line_span span)
{
    draw_line(line, shown, span);
    if (line_layers >> SWITCHED_ON_SHIFT)
        draw_switched_parts(line, shown);
}

// The same with the green swap, or with writes that wait for the line (line_writes.h), or writes
// of the video memories that it shows from a pixel on (memory_writes.h).
[[gnu::noinline]] void draw_line_with_extras(uint16_t *line, uint32_t shown)
{
    const bool writes_wait = line_writes_wait();
    if (writes_wait)
        take_line_writes_before_drawing();
    if (video_memory_writes_waiting)
        draw_line_in_parts(line, draw_layers, shown);
    else
        draw_layers(line, shown, WHOLE_LINE);
    if (writes_wait)
        take_line_writes_after_drawing(line);
    else if (io16(REG_GREEN_SWAP) & GREEN_SWAP)
        swap_greens(line, 0, SCREEN_WIDTH);
}

} // namespace

void update_scanline()
{
    if (!Ombrel_IsRenderingNextFrame() || current_line() >= SCREEN_HEIGHT) {
        if (video_memory_writes_waiting) [[unlikely]]
            pass_line_of_video_memory_writes();
        return;
    }

    if (current_line() == 0)
        read_oam_for_next_line(); // during the last line of V-blank

    const uint32_t shown = (io16(REG_DISPCNT) >> DISPCNT_LAYERS_SHIFT) &
                           active_layers[display_mode()] & settled_layers();
    uint16_t *line = GBAScreen + current_line() * GBAScreenPitch;
    if (line_extras) [[unlikely]] {
        draw_line_with_extras(line, shown);
    } else {
        draw_line(line, shown);
        if (line_layers >> SWITCHED_ON_SHIFT) [[unlikely]]
            draw_switched_parts(line, shown);
    }

    advance_reference_points();
    read_oam_for_next_line();
}

void read_oam_for_next_line()
{
    if (!oam_update)
        return;
    std::ranges::copy(oam_ram, line_oam);
    order_obj(display_mode());
    oam_update = 0;
}

void note_display_control_write(uint16_t before)
{
    const uint32_t layers = io16(REG_DISPCNT) >> DISPCNT_LAYERS_SHIFT;
    const auto [line, cycle] = line_now();
    // A slice may run past the next line's start, whose event comes at its end: the write is the
    // next line's, which began with DISPCNT as it was.
    if (line != display.line && !line_start_noted) {
        record_line_start(before);
        line_start_noted = true;
    }
    if (cycle < LAYERS_TAKEN_AT) {
        line_layers = (line_layers & ~((1u << LINE_BITS) - 1)) | line_record(io16(REG_DISPCNT));
        return;
    }
    if (cycle >= HDRAW_CYCLES)
        return;
    const uint32_t pixel = pixel_reached(cycle);
    const uint32_t changed = (layers ^ before >> DISPCNT_LAYERS_SHIFT) & BACKGROUND_LAYERS;
    if (const uint32_t on = changed & layers) {
        if (!(line_layers >> SWITCHED_ON_SHIFT & BACKGROUND_LAYERS))
            switched_on_pixel = pixel;
        line_layers |= on << SWITCHED_ON_SHIFT;
    }
    // Nothing of the line is drawn before its first pixel.
    if (const uint32_t off = changed & ~layers; off && pixel > 0) {
        if (!(line_layers >> SWITCHED_OFF_SHIFT))
            switched_off_pixel = pixel;
        line_layers |= off << SWITCHED_OFF_SHIFT;
    }
}

void video_read_mem_savestate()
{
    // A state holds no line's layers: the next line's start notes them afresh.
    line_start_noted = false;
    transfer_section(VIDEO_SECTION_SIZE, transfer_video<record_reader>);
}

void video_write_mem_savestate()
{
    transfer_section(VIDEO_SECTION_SIZE, transfer_video<record_writer>);
}

} // namespace gba
