// The C4's sprite list: figures, each a list of parts in the cartridge, become OAM entries.
#include "cores/snes/chips/c4_window.h"
#include "cores/snes/system/bus.h"

namespace snes::c4 {
namespace {

// Builds the OAM table in the window from the figures listed there, highest priority first. Each
// figure is moved by the scroll position and split into its parts, and each part that is near the
// screen takes the next entry. One running entry index is passed by reference through all the
// calls, so the order of the calls is the order in OAM.
constexpr uint32_t OAM = 0x6000;
constexpr uint32_t OAM_HIGH_TABLE = 0x6200;
constexpr uint32_t OAM_ENTRIES = 128;
constexpr uint8_t BELOW_THE_SCREEN = 0xE0;

constexpr uint32_t FIGURES = 0x6220;
constexpr uint32_t FIGURE_BYTES = 16;
constexpr uint32_t FIGURE_COUNT = 0x6620;
constexpr uint32_t SCROLL_X = 0x6621;
constexpr uint32_t SCROLL_Y = 0x6623;
constexpr uint32_t FIRST_ENTRY = 0x6626;

// Offsets within a figure.
enum : uint32_t {
    FIGURE_X = 0,
    FIGURE_Y = 2,
    FIGURE_ATTRIBUTES = 4,
    FIGURE_TILE = 5,
    FIGURE_MORE_ATTRIBUTES = 6,
    FIGURE_PARTS = 7,
};

constexpr uint8_t PRIORITY = 0x30;
constexpr uint8_t PRIORITY_STEP = 0x10;
constexpr uint8_t FLIP_X = 0x40;
constexpr uint8_t FLIP_Y = 0x80;
constexpr uint8_t PART_IS_LARGE = 0x20;

struct Sprite {
    int16_t x, y;
    uint8_t tile;
    uint8_t attributes;
    bool large;
};

void add_sprite(uint32_t &entry, Sprite sprite)
{
    // Once the table is full, further sprites are dropped and the index stays put.
    if (entry >= OAM_ENTRIES)
        return;
    set_word(OAM + 4 * entry, (sprite.x & 0xFF) | sprite.y << 8);
    set_word(OAM + 4 * entry + 2, sprite.tile | sprite.attributes << 8);

    // Four entries share a byte here, two bits each: bit 8 of x, then the size. Entry 5 has bits 2
    // and 3 of the second byte, and the other entries' bits are kept.
    const uint32_t address = OAM_HIGH_TABLE + entry / 4;
    const unsigned shift = 2 * (entry % 4);
    set_byte(address, (get_byte(address) & ~(3 << shift)) |
                          (sprite.large << 1 | (sprite.x >> 8 & 1)) << shift);
    ++entry;
}

// A part is four bytes: flags, x and y offset, tile offset.
Sprite part_of(Sprite figure, const uint8_t *part)
{
    const bool large = part[0] & PART_IS_LARGE;
    const auto offset = [&](int8_t distance, uint8_t flip) {
        // A flipped figure mirrors its parts about its origin, and the part's own size counts: a
        // small part at 4 covers 4 to 11 and moves to -12, covering -12 to -5.
        return figure.attributes & flip ? -(distance + (large ? 16 : 8)) : distance;
    };
    return {word(figure.x + offset(part[1], FLIP_X)), word(figure.y + offset(part[2], FLIP_Y)),
            uint8_t(figure.tile + part[3]),
            uint8_t(figure.attributes ^ (part[0] & (FLIP_X | FLIP_Y))), large};
}

void add_figure(uint32_t &entry, uint32_t record)
{
    const uint8_t *list = MvxGetMemPointer(get_24(record + FIGURE_PARTS));
    if (!list)
        return;
    const Sprite figure = {
        word(get_word(record + FIGURE_X) - get_word(SCROLL_X)),
        word(get_word(record + FIGURE_Y) - get_word(SCROLL_Y)), get_byte(record + FIGURE_TILE),
        uint8_t(get_byte(record + FIGURE_ATTRIBUTES) | get_byte(record + FIGURE_MORE_ATTRIBUTES)),
        true};
    const unsigned parts = list[0];
    // A figure without parts is itself one large sprite, added without the range check that parts
    // go through.
    if (parts == 0)
        add_sprite(entry, figure);
    for (unsigned i = 0; i < parts; ++i) {
        const Sprite sprite = part_of(figure, list + 1 + 4 * i);
        if (sprite.x >= -16 && sprite.x <= 272 && sprite.y >= -16 && sprite.y <= 224)
            add_sprite(entry, sprite);
    }
}

} // namespace

void build_sprite_list()
{
    // Entries below FIRST_ENTRY are left alone. The rest get a y below the screen first, so those
    // that no sprite overwrites stay hidden.
    uint32_t entry = get_byte(FIRST_ENTRY);
    for (uint32_t unused = entry; unused < OAM_ENTRIES; ++unused)
        set_byte(OAM + 4 * unused + 1, BELOW_THE_SCREEN);

    const uint32_t end = FIGURES + get_byte(FIGURE_COUNT) * FIGURE_BYTES;
    // `priority` must be signed, since the loop ends by stepping from 0 to -0x10. Figures of equal
    // priority keep their order in the list.
    for (int priority = PRIORITY; priority >= 0; priority -= PRIORITY_STEP)
        for (uint32_t record = FIGURES; record < end; record += FIGURE_BYTES)
            if ((get_byte(record + FIGURE_ATTRIBUTES) & PRIORITY) == priority)
                add_figure(entry, record);
}

} // namespace snes::c4
