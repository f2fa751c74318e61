#include "cores/gba/video/windows.h"

#include "cores/gba/system/timing.h"
#include "cores/gba/video/compositor.h"
#include "cores/gba/video/sprite_lists.h"
#include "cores/gba/video/sprites.h"

namespace gba {
namespace {

// A rectangular window on the current line. With `right` below `left` it wraps round the screen.
struct window {
    int32_t left;
    int32_t right;

    bool covers(int32_t column) const
    {
        return left <= right ? column >= left && column < right : column >= left || column < right;
    }

    int32_t next_edge_after(int32_t column) const
    {
        return std::min(left > column ? left : WHOLE_LINE.end,
                        right > column ? right : WHOLE_LINE.end);
    }
};

// The window opens and closes when the line counter meets an edge, so one that it never meets
// leaves the window shut (the top) or open (the bottom) for good.
bool is_open_on_line(uint32_t edges)
{
    const uint32_t top = edges >> 8;
    const uint32_t bottom = edges & 0xFF;
    if (top >= LINE_COUNT)
        return false;
    if (bottom >= LINE_COUNT)
        return true;
    return window{int32_t(top), int32_t(bottom)}.covers(current_line());
}

window window_on_line(uint32_t enable, uint32_t horizontal, uint32_t vertical)
{
    if (!(io16(REG_DISPCNT) & enable) || !is_open_on_line(io16(vertical)))
        return {};
    return {std::min(io16(horizontal) >> 8, WHOLE_LINE.end),
            std::min(io16(horizontal) & 0xFF, WHOLE_LINE.end)};
}

// Composes what lies under each window sprite aside, and stencils it into the line.
void compose_obj_window(line_span span, uint16_t *line)
{
    alignas(4) uint16_t inside[SCREEN_WIDTH];
    for (const uint8_t number : sprites_on_line(OBJ_WINDOW_LIST)) {
        const oam_entry sprite = oam_entry_at(number);
        const line_span under = overlap(span, sprite.columns());
        if (under.empty())
            continue;
        render_scanline_conditional(under, inside, io16(REG_WINOUT) >> 8);
        render_scanline_obj_copy(sprite, under, inside, line);
    }
}

void compose_outside(line_span span, uint16_t *line)
{
    render_scanline_conditional(span, line, io16(REG_WINOUT));
    if (io16(REG_DISPCNT) & DISPCNT_OBJ_WINDOW)
        compose_obj_window(span, line);
}

} // namespace

void render_scanline_window(uint16_t *line)
{
    const window win0 = window_on_line(DISPCNT_WIN0, REG_WIN0H, REG_WIN0V);
    const window win1 = window_on_line(DISPCNT_WIN1, REG_WIN1H, REG_WIN1V);

    // The columns from `column` on that one window decides, and what it enables there.
    struct region {
        int32_t end;
        uint32_t mask;
        bool outside;
    };
    const auto region_from = [&](int32_t column) -> region {
        const int32_t end = win0.next_edge_after(column);
        if (win0.covers(column))
            return {end, io16(REG_WININ) & ENABLE_ALL, false};
        const int32_t nearer_end = std::min(end, win1.next_edge_after(column));
        if (win1.covers(column))
            return {nearer_end, io16(REG_WININ) >> 8 & ENABLE_ALL, false};
        return {nearer_end, io16(REG_WINOUT) & ENABLE_ALL, true};
    };

    // Neighbouring regions that enable the same are drawn as one span, since each span costs a
    // pass of its own over every layer. Only the outside holds the OBJ window.
    const bool has_obj_window = io16(REG_DISPCNT) & DISPCNT_OBJ_WINDOW;
    const auto shows_the_same = [&](region a, region b) {
        return a.mask == b.mask && (a.outside == b.outside || !has_obj_window);
    };
    region next = region_from(0);
    for (line_span span = {}; span.start < WHOLE_LINE.end; span.start = span.end) {
        const region first = next;
        span.end = first.end;
        while (span.end < WHOLE_LINE.end && shows_the_same(first, next = region_from(span.end)))
            span.end = next.end;
        if (first.outside)
            compose_outside(span, line);
        else
            render_scanline_conditional(span, line, first.mask);
    }
}

} // namespace gba
