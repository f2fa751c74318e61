// The DSP-4's sprite list. The game sends groups, each a position in the world followed by its
// tiles, and is answered with an OAM entry for every tile that can be seen.
#include "cores/snes/chips/dsp4.h"

namespace snes::dsp4 {
namespace {

constexpr int32_t CAMERA_HEIGHT = 51;
constexpr uint8_t VEHICLE_HEADER = 0x90;
constexpr uint16_t ENTRY_FOLLOWS = 1;
constexpr uint16_t NO_MORE_ENTRIES = 0;

// Two bits for each sprite: bit 8 of x, and the size.
constexpr unsigned SPRITES_PER_BYTE = 4;
std::array<uint8_t, 32> high_table;
unsigned sprite_count;

bool several_players;

struct {
    int16_t center_x;
    int16_t left, right, top, bottom;
    int16_t horizon_line;
} view;

struct {
    int16_t x, y, plane;
    int16_t first_tile; // and attributes
    int16_t cover_from; // the line from which a tile may get a cover in front of it
    bool large;
} group;

void send_entry(int16_t x, int16_t y, int32_t tile, bool large, bool x_high)
{
    DSP4.put_words(ENTRY_FOLLOWS, (x & 0xFF) | (y & 0xFF) << 8, tile);
    if (sprite_count < high_table.size() * SPRITES_PER_BYTE) {
        high_table[sprite_count / SPRITES_PER_BYTE] |= (large << 1 | x_high)
                                                       << 2 * (sprite_count % SPRITES_PER_BYTE);
        ++sprite_count;
    }
}

bool is_visible(int16_t x, int16_t y)
{
    const bool behind_hill = group.plane <= horizons[track_slot].plane && y >= view.horizon_line;
    return x >= view.left && x <= view.right && y >= view.top && y <= view.bottom && !behind_hill;
}

void take_tile_word();

// (tile and attributes, y offset, x offset)
void take_tile()
{
    constexpr int16_t GETS_COVER = 0x0008;
    constexpr int32_t COVER_TILE = 0x00EE;
    constexpr int32_t COVER_DROP = 6;

    const int16_t x = word(group.x + parameter(2));
    const int16_t y = word(group.y + parameter(1));
    if (is_visible(x, y)) {
        const bool x_high = static_cast<uint16_t>(x) > 0xFF;
        if ((group.first_tile & GETS_COVER) && y >= group.cover_from)
            send_entry(x, word(y + COVER_DROP), COVER_TILE, group.large, x_high);
        send_entry(x, y, group.first_tile + parameter(0), group.large, x_high);
    }
    DSP4.put_words(NO_MORE_ENTRIES);
    continue_with(take_tile_word, 2);
}

void begin_tiles(int16_t first_tile, int16_t cover_from)
{
    group.first_tile = first_tile;
    group.cover_from = cover_from;
    group.large = true;
    continue_with(take_tile_word, 2);
}

// (y offset, first tile)
void take_vehicle_look()
{
    group.y += parameter(0);
    begin_tiles(parameter(1), 204);
}

// (-, header, -, height, -, -, camera x, distance, x)
void take_vehicle()
{
    const int16_t x = word(parameter(8) - parameter(6));
    DSP4.put_words(x);
    group.plane = parameter(7);
    group.x = word(view.center_x + project(x, group.plane));
    group.y = word(view.bottom - (CAMERA_HEIGHT - project(parameter(3), group.plane)));
    continue_with(take_vehicle_look, 4);
}

// (screen line, distance, road x, -, x, height, first tile)
void take_scenery()
{
    group.plane = parameter(1);
    group.x = word(view.center_x - parameter(2) + project(parameter(4), group.plane));
    group.y =
        word(view.bottom - (CAMERA_HEIGHT - parameter(0)) + project(parameter(5), group.plane));
    begin_tiles(parameter(6), 187);
}

// Two words, the second of which tells the kind of group.
void take_group_header()
{
    const uint8_t kind = parameter(1) >> 8;
    if (parameter(1) == END_OF_COMMAND)
        return;
    if (kind == VEHICLE_HEADER)
        continue_with(take_vehicle, 18, 4);
    else if (kind != 0)
        continue_with(take_scenery, 14, 4);
    else
        continue_with(take_group_header, 4);
}

// After a tile comes another, a change of size, or one or the other word of a group's header.
void take_tile_word()
{
    const int16_t first = parameter(0);
    const uint8_t kind = first >> 8;
    if (first == END_OF_COMMAND)
        return;
    if (first == 0) {
        group.large = !group.large;
        continue_with(take_tile_word, 2);
    } else if ((kind & 0x3F) == 0x20 || (kind & 0x7F) == 0x40) {
        continue_with(take_tile, 6, 2);
    } else if (kind == 0 || kind == 0xFF) {
        continue_with(take_group_header, 4, 2);
    } else {
        store_le16(&DSP4.parameters[0], 0);
        store_le16(&DSP4.parameters[2], first);
        take_group_header();
    }
}

} // namespace

// (centre x, centre y, -, left, right, top, bottom)
void DSP4_Op09()
{
    track_slot = (track_slot + 1) % TRACK_SLOTS;
    const int32_t horizon =
        horizons[track_slot].line * (parameter(6) - parameter(1)) / CAMERA_HEIGHT;
    view = {.center_x = parameter(0),
            .left = word(parameter(3) - 8),
            .right = parameter(4),
            .top = parameter(5),
            .bottom = parameter(6),
            .horizon_line = word(horizon + parameter(1) - (several_players ? 0 : 2))};
    continue_with(take_group_header, 4);
}

// (x, y, tile and attributes)
void add_fixed_sprite()
{
    if (!several_players)
        send_entry(parameter(0), parameter(1), parameter(2), false, false);
}

void clear_high_table()
{
    high_table = {};
    sprite_count = 0;
}

void send_high_table()
{
    for (const uint8_t byte : high_table)
        DSP4.put_byte(byte);
}

void select_one_player()
{
    several_players = false;
}

void select_several_players()
{
    several_players = true;
}

} // namespace snes::dsp4
