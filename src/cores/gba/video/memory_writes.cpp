#include "cores/gba/video/memory_writes.h"

#include "cores/gba/system/timing.h"
#include "cores/gba/system/video_memory.h"
#include "cores/gba/video/display_registers.h"
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/video.h"

#include <algorithm>

namespace gba {

uint32_t video_memory_writes_waiting;

namespace {

// A line takes a few changes of what it shows; a transfer that changes more than this while lines
// are drawn fills VRAM with a picture to come, which the lines left may show as it is.
constexpr uint32_t ROOM = 512;

struct noted_write {
    video_memory_write write;
    uint16_t last; // what the place held before the write was undone, while a line is drawn
};
noted_write noted[ROOM];

void set(const video_memory_write &write, uint16_t value)
{
    *write.place = value;
    if (write.is_palette)
        palette_update = 1;
    else
        mark_vram_written(static_cast<uint32_t>(reinterpret_cast<uint8_t *>(write.place) - vram));
}

// The first pixel of the line that shows a write `cycle` cycles into it.
uint32_t pixel_shown(const video_memory_write &write, uint32_t cycle)
{
    if (write.is_palette) // taken as the pixel is drawn
        return pixel_reached(cycle);
    return cycle < FETCH_START_CYCLE ? 0 : (cycle - FETCH_START_CYCLE) / CYCLES_A_FETCH + 1;
}

// Drops the writes that landed before `moment`.
void drop_before(uint32_t moment)
{
    uint32_t kept = 0;
    while (kept < video_memory_writes_waiting && before(noted[kept].write.at, moment))
        ++kept;
    if (kept == 0)
        return;
    std::copy(noted + kept, noted + video_memory_writes_waiting, noted);
    video_memory_writes_waiting -= kept;
    if (video_memory_writes_waiting == 0)
        note_line_extras();
}

alignas(4) uint16_t earlier_pixels[SCREEN_WIDTH];

} // namespace

vram_fetches vram_fetches_now()
{
    constexpr uint32_t BITMAP_FETCH = 0x1, BG2_FETCHES = 0x3, BG3_FETCHES = 0xC;
    const uint16_t dispcnt = io16(REG_DISPCNT);
    if (dispcnt & DISPCNT_FORCED_BLANK)
        return {0, 0};
    const bool bg2 = bit(dispcnt, DISPCNT_LAYERS_SHIFT + 2);
    const bool bg3 = bit(dispcnt, DISPCNT_LAYERS_SHIFT + 3);
    switch (display_mode()) {
    case 1:
        return {bg2 ? BG2_FETCHES : 0, AFFINE_FETCH_END_CYCLE};
    case 2:
        return {(bg2 ? BG2_FETCHES : 0) | (bg3 ? BG3_FETCHES : 0), AFFINE_FETCH_END_CYCLE};
    case 3:
    case 4:
    case 5:
        return {bg2 ? BITMAP_FETCH : 0, FETCH_START_CYCLE + SCREEN_WIDTH * CYCLES_A_FETCH};
    default:
        return {0, 0};
    }
}

bool note_video_memory_write(const video_memory_write &write)
{
    if (write.before == write.after)
        return true;
    if (video_memory_writes_waiting == ROOM) {
        forget_video_memory_writes();
        return false;
    }
    noted[video_memory_writes_waiting++] = {write, 0};
    if (video_memory_writes_waiting == 1)
        note_line_extras();
    return true;
}

void draw_line_in_parts(uint16_t *line, void (*draw)(uint16_t *, uint32_t, line_span),
                        uint32_t shown)
{
    const uint32_t drawn = cycles_now();
    const uint32_t start = drawn - HDRAW_CYCLES;
    drop_before(start);
    noted_write *const first = noted, *const last = noted + video_memory_writes_waiting;
    // The memories as the line began, and what they hold now.
    for (noted_write *entry = last; entry != first;) {
        --entry;
        entry->last = *entry->write.place;
        set(entry->write, entry->write.before);
    }
    noted_write *entry = first;
    uint32_t from = 0, parts = 1;
    for (; entry != last && before(entry->write.at, drawn); ++entry) {
        const uint32_t pixel =
            std::min(pixel_shown(entry->write, entry->write.at - start), SCREEN_WIDTH);
        if (pixel > from && parts < MOST_PARTS) {
            draw(line, shown, {static_cast<int32_t>(from), static_cast<int32_t>(pixel)});
            std::copy(line + from, line + pixel, earlier_pixels + from);
            from = pixel;
            ++parts;
        }
        set(entry->write, entry->write.after);
    }
    // The rest of the line shows the memories as they are, but for the writes of lines to come.
    noted_write *const later = entry;
    for (entry = first; entry != last; ++entry)
        set(entry->write, entry->last);
    for (entry = last; entry != later;) {
        --entry;
        set(entry->write, entry->write.before);
    }
    draw(line, shown, {static_cast<int32_t>(from), static_cast<int32_t>(SCREEN_WIDTH)});
    std::copy(earlier_pixels, earlier_pixels + from, line);
    for (entry = later; entry != last; ++entry)
        set(entry->write, entry->last);
    drop_before(drawn);
}

void pass_line_of_video_memory_writes()
{
    drop_before(cycles_now());
}

void forget_video_memory_writes()
{
    video_memory_writes_waiting = 0;
    note_line_extras();
}

} // namespace gba
