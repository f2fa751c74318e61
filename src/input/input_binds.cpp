// The one table of all binds: their names, their descriptions and their default keys.
#include "input/input_binds.h"

#include "input/input_config.h"

#include <algorithm>
#include <iterator>

namespace {

// A row has no id of its own; its position in the table is the bind id.
struct bind_row {
    // The bind's name in profiles, and the key for looking up its id.
    const char *base;
    const char *desc;
    const char *short_desc; // of the bind record
    unsigned meta;          // 0 for a bind of every user, 1 or 2 for a hotkey
    zelto_key key;          // the first user's default
};

// The rows must stand in the order of the bind ids: row 16 is KESTA_ANALOG_LEFT_X_PLUS, and row
// 25, the first hotkey, is KESTA_FAST_FORWARD_KEY. A new bind needs its id and its row at the same
// place. Changing a base makes existing profiles lose that bind, since load_binds asks for it by
// this text.
constexpr bind_row input_config_bind_map[] = {
    {"b", "B button (down)", "ZeltoPad B Button", 0, ZELTOK_z},
    {"y", "Y button (left)", "ZeltoPad Y Button", 0, ZELTOK_a},
    {"select", "Select button", "ZeltoPad Select Button", 0, ZELTOK_RSHIFT},
    {"start", "Start button", "ZeltoPad Start Button", 0, ZELTOK_RETURN},
    {"up", "Up D-pad", "ZeltoPad D-Pad Up", 0, ZELTOK_UP},
    {"down", "Down D-pad", "ZeltoPad D-Pad Down", 0, ZELTOK_DOWN},
    {"left", "Left D-pad", "ZeltoPad D-Pad Left", 0, ZELTOK_LEFT},
    {"right", "Right D-pad", "ZeltoPad D-Pad Right", 0, ZELTOK_RIGHT},
    {"a", "A button (right)", "ZeltoPad A Button", 0, ZELTOK_x},
    {"x", "X button (top)", "ZeltoPad X Button", 0, ZELTOK_s},
    {"l", "L button (shoulder)", "ZeltoPad L Button", 0, ZELTOK_q},
    {"r", "R button (shoulder)", "ZeltoPad R Button", 0, ZELTOK_w},
    {"l2", "L2 button (trigger)", "ZeltoPad L2 Button", 0, ZELTOK_UNKNOWN},
    {"r2", "R2 button (trigger)", "ZeltoPad R2 Button", 0, ZELTOK_UNKNOWN},
    {"l3", "L3 button (thumb)", "ZeltoPad L3 Button", 0, ZELTOK_UNKNOWN},
    {"r3", "R3 button (thumb)", "ZeltoPad R3 Button", 0, ZELTOK_UNKNOWN},
    {"l_x_plus", "Left analog X+ (right)", "Left Analog X +", 0, ZELTOK_UNKNOWN},
    {"l_x_minus", "Left analog X- (left)", "Left Analog X -", 0, ZELTOK_UNKNOWN},
    {"l_y_plus", "Left analog Y+ (down)", "Left Analog Y +", 0, ZELTOK_UNKNOWN},
    {"l_y_minus", "Left analog Y- (up)", "Left Analog Y -", 0, ZELTOK_UNKNOWN},
    {"r_x_plus", "Right analog X+ (right)", "Right Analog X +", 0, ZELTOK_UNKNOWN},
    {"r_x_minus", "Right analog X- (left)", "Right Analog X -", 0, ZELTOK_UNKNOWN},
    {"r_y_plus", "Right analog Y+ (down)", "Right Analog Y +", 0, ZELTOK_UNKNOWN},
    {"r_y_minus", "Right analog Y- (up)", "Right Analog Y -", 0, ZELTOK_UNKNOWN},
    {"turbo", "Turbo enable", "Turbo Enable", 0, ZELTOK_UNKNOWN},
    {"toggle_fast_forward", "Fast forward toggle", "Fast Forward", 1, ZELTOK_SPACE},
    {"hold_fast_forward", "Fast forward hold", "Fast Forward Hold", 2, ZELTOK_l},
    {"load_state", "Load state", "Load State", 1, ZELTOK_F4},
    {"save_state", "Save state", "Save State", 1, ZELTOK_F2},
    {"toggle_fullscreen", "Fullscreen toggle", "Fullscreen Toggle", 2, ZELTOK_f},
    {"exit_emulator", "Quit Kestavane", "Quit Key", 2, ZELTOK_ESCAPE},
    {"state_slot_increase", "Savestate slot +", "State Slot Plus", 2, ZELTOK_F7},
    {"state_slot_decrease", "Savestate slot -", "State Slot Minus", 2, ZELTOK_F6},
    {"rewind", "Rewind", "Rewind", 1, ZELTOK_r},
    {"movie_record_toggle", "Movie record toggle", "Movie Record Toggle", 2, ZELTOK_o},
    {"pause_toggle", "Pause toggle", "Pause Toggle", 2, ZELTOK_p},
    {"frame_advance", "Frameadvance", "Frame Advance", 2, ZELTOK_k},
    {"reset", "Reset game", "Reset", 2, ZELTOK_h},
    {"shader_next", "Next shader", "Next Shader", 2, ZELTOK_m},
    {"shader_prev", "Previous shader", "Previous Shader", 2, ZELTOK_n},
    {"cheat_index_plus", "Cheat index +", "Cheat Index Plus", 2, ZELTOK_y},
    {"cheat_index_minus", "Cheat index -", "Cheat Index Minus", 2, ZELTOK_t},
    {"cheat_toggle", "Cheat toggle", "Cheat Toggle", 2, ZELTOK_u},
    {"screenshot", "Take screenshot", "Screenshot", 2, ZELTOK_F8},
    {"audio_mute", "Audio mute toggle", "Mute Audio", 2, ZELTOK_F9},
    {"osk_toggle", "On-screen keyboard toggle", "Enable On-Screen Keyboard", 2, ZELTOK_F12},
    {"netplay_flip_players", "Netplay flip users", "Netplay Flip Users", 2, ZELTOK_i},
    {"slowmotion", "Slow motion", "Slowmotion", 2, ZELTOK_e},
    {"enable_hotkey", "Enable hotkeys", "Enable Hotkey", 2, ZELTOK_UNKNOWN},
    {"volume_up", "Volume +", "Volume Up", 2, ZELTOK_KP_PLUS},
    {"volume_down", "Volume -", "Volume Down", 2, ZELTOK_KP_MINUS},
    {"overlay_next", "Overlay next", "Next Overlay", 2, ZELTOK_UNKNOWN},
    {"disk_eject_toggle", "Disk eject toggle", "Disk Eject Toggle", 2, ZELTOK_UNKNOWN},
    {"disk_next", "Disk next", "Disk Swap Next", 2, ZELTOK_UNKNOWN},
    {"disk_prev", "Disk prev", "Disk Swap Previous", 2, ZELTOK_UNKNOWN},
    {"grab_mouse_toggle", "Grab mouse toggle", "Grab mouse toggle", 2, ZELTOK_F11},
    {"menu_toggle", "Menu toggle", "Menu toggle", 1, ZELTOK_F1},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(input_config_bind_map) == KESTA_BIND_LIST_END);

// Gives an empty row for an id past the end, so the getters below need no check of their own. Its
// texts are null and its meta is 0.
const bind_row &row_of(unsigned id)
{
    // Static, because the function returns a reference to it.
    static constexpr bind_row NO_ROW = {};
    return id < KESTA_BIND_LIST_END ? input_config_bind_map[id] : NO_ROW;
}

// The first user gets every bind with its default key. The others get only ids 0 to 24, without
// keys.
input_bind_table default_binds(bool first_user)
{
    // Entries the loop does not reach keep the defaults of zelto_keybind, so for the other users
    // the hotkeys stay invalid, with a null description.
    input_bind_table binds;
    for (unsigned id = 0; id < (first_user ? KESTA_BIND_LIST_END : KESTA_CUSTOM_BIND_LIST_END);
         id++) {
        // Joypad button and axis are not named here and stay at JOYKEY_NONE and JOYAXIS_NONE,
        // which leaves them to a profile or to the user.
        binds[id] = {
            .valid = true,
            .id = id,
            .desc = row_of(id).short_desc,
            .key = first_user ? row_of(id).key : ZELTOK_UNKNOWN,
        };
    }
    return binds;
}

} // namespace

// Both tables may be filled at run time before main, so static objects in other source files must
// not read them while they are being constructed. The row table is constexpr and therefore ready
// by then.
const input_bind_table zelto_keybinds_1 = default_binds(true);
const input_bind_table zelto_keybinds_rest = default_binds(false);

// Hotkeys count as valid here for any user; whether a user has the bind is told by the valid field
// of the record.
bool input_config_bind_map_get_valid(unsigned id)
{
    return id < KESTA_BIND_LIST_END;
}

// An unknown id gives 0, the same as a bind of every user, so check
// input_config_bind_map_get_valid first where that matters.
unsigned input_config_bind_map_get_meta(unsigned id)
{
    return row_of(id).meta;
}

// Null for an unknown id, so test the result before using it as text.
const char *input_config_bind_map_get_base(unsigned id)
{
    return row_of(id).base;
}

// The long description, not the short one that the bind records carry. It too is null for an
// unknown id.
const char *input_config_bind_map_get_desc(unsigned id)
{
    return row_of(id).desc;
}

// The reverse of input_config_bind_map_get_base: "l2" gives 12. An unknown name gives
// KESTA_BIND_LIST_END, as the search then stops at the end of the table, and callers must check
// for that before indexing.
unsigned input_config_translate_str_to_bind_id(std::string_view base)
{
    // Compares the text and not the pointers, because base is a string_view; case matters and the
    // whole name must match.
    return std::ranges::find(input_config_bind_map, base, &bind_row::base) - input_config_bind_map;
}
