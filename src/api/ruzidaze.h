// The zelto core API: the whole contract between the frontend and an emulation core.
//
// A core is the 25 entry points at the end of this file. It reaches the frontend only through the
// six callbacks that it is handed. Texts belong to the side that hands them over, and a core's
// texts stay valid for as long as the core is initialised.
//
// A core may rely on this order of calls:
//   1. zelto_get_system_info, at any time
//   2. zelto_set_environment, from inside which the core may already issue commands
//   3. zelto_init
//   4. zelto_load_game or zelto_load_game_special
//   5. the five other zelto_set_* callbacks
//   6. zelto_get_system_av_info
//   7. zelto_set_controller_port_device for each port
//   8. zelto_run for each frame; states, cheats, reset and memory queries between frames
//   9. zelto_unload_game (not after a failed load), then zelto_deinit
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned ZELTO_API_VERSION = 1;

// ---- Content and machine ----

struct zelto_system_info {
    const char *library_name;
    const char *library_version;
    const char *valid_extensions; // without dots, separated by '|'
    bool need_fullpath;           // the core reads the content itself and is passed no data
    bool block_extract;           // the frontend leaves archives as they are
};

struct zelto_game_geometry {
    unsigned base_width;
    unsigned base_height;
    unsigned max_width;
    unsigned max_height;
    float aspect_ratio;
};

struct zelto_system_timing {
    double fps;
    double sample_rate; // Hz
};

struct zelto_system_av_info {
    zelto_game_geometry geometry;
    zelto_system_timing timing;
};

struct zelto_game_info {
    const char *path;
    const void *data;
    size_t size;
    const char *meta;
};

enum : unsigned {
    ZELTO_REGION_NTSC = 0,
    ZELTO_REGION_PAL = 1,
};

// The memory blocks that a core may expose.
enum : unsigned {
    ZELTO_MEMORY_SAVE_RAM = 0,   // battery-backed; kept in the ".srm" file
    ZELTO_MEMORY_RTC = 1,        // clock data; kept in the ".rtc" file
    ZELTO_MEMORY_SYSTEM_RAM = 2, // work memory; read by the achievements client
    ZELTO_MEMORY_VIDEO_RAM = 3,
};

struct zelto_subsystem_memory_info {
    const char *extension;
    unsigned type; // memory id
};

struct zelto_subsystem_rom_info {
    const char *desc;
    const char *valid_extensions;
    bool need_fullpath;
    bool block_extract;
    bool required;
    const zelto_subsystem_memory_info *memory;
    unsigned num_memory;
};

// A kind of game made of several content files.
struct zelto_subsystem_info {
    const char *desc;
    const char *ident;
    const zelto_subsystem_rom_info *roms;
    unsigned num_roms;
    unsigned id; // the game_type of zelto_load_game_special
};

struct zelto_disk_control_callback {
    bool (*set_eject_state)(bool ejected);
    bool (*get_eject_state)();
    unsigned (*get_image_index)();
    bool (*set_image_index)(unsigned index);
    unsigned (*get_num_images)();
    bool (*replace_image_index)(unsigned index, const zelto_game_info *info);
    bool (*add_image_index)();
};

// ---- Options, messages and logging ----

// Declaring an option, `value` is "Description; first|second|third". In the answer to a query it
// is the current choice.
struct zelto_variable {
    const char *key;
    const char *value;
};

struct zelto_message {
    const char *msg;
    unsigned frames; // how long it stays on screen
};

enum zelto_language : int32_t {
    ZELTO_LANGUAGE_ENGLISH = 0,
    ZELTO_LANGUAGE_JAPANESE = 1,
    ZELTO_LANGUAGE_FRENCH = 2,
    ZELTO_LANGUAGE_SPANISH = 3,
    ZELTO_LANGUAGE_GERMAN = 4,
    ZELTO_LANGUAGE_ITALIAN = 5,
    ZELTO_LANGUAGE_DUTCH = 6,
    ZELTO_LANGUAGE_PORTUGUESE = 7,
    ZELTO_LANGUAGE_RUSSIAN = 8,
    ZELTO_LANGUAGE_KOREAN = 9,
    ZELTO_LANGUAGE_CHINESE_TRADITIONAL = 10,
    ZELTO_LANGUAGE_CHINESE_SIMPLIFIED = 11,
    ZELTO_LANGUAGE_ESPERANTO = 12,
    ZELTO_LANGUAGE_POLISH = 13,
    ZELTO_LANGUAGE_LAST = 14,
};

enum zelto_log_level : int32_t {
    ZELTO_LOG_DEBUG = 0,
    ZELTO_LOG_INFO = 1,
    ZELTO_LOG_WARN = 2,
    ZELTO_LOG_ERROR = 3,
};

using zelto_log_printf_t = void (*)(zelto_log_level level, const char *fmt, ...);

struct zelto_log_callback {
    zelto_log_printf_t log;
};

// ---- Time ----

using zelto_time_t = int64_t; // a point in time, in microseconds
using zelto_usec_t = int64_t; // a duration, in microseconds
using zelto_perf_tick_t = uint64_t;

struct zelto_perf_counter {
    const char *ident;
    zelto_perf_tick_t start;
    zelto_perf_tick_t total;
    zelto_perf_tick_t call_cnt;
    bool registered;
};

struct zelto_perf_callback {
    zelto_time_t (*get_time_usec)();
    uint64_t (*get_cpu_features)();
    zelto_perf_tick_t (*get_perf_counter)();
    void (*perf_register)(zelto_perf_counter *counter);
    void (*perf_start)(zelto_perf_counter *counter);
    void (*perf_stop)(zelto_perf_counter *counter);
    void (*perf_log)();
};

// Tells the core before each frame how much time has passed.
struct zelto_frame_time_callback {
    void (*callback)(zelto_usec_t usec);
    zelto_usec_t reference; // the frame time at normal speed
};

// ---- Picture and sound ----

enum zelto_pixel_format : int32_t {
    ZELTO_PIXEL_FORMAT_0RGB1555 = 0, // until the core sets another
    ZELTO_PIXEL_FORMAT_XRGB8888 = 1,
    ZELTO_PIXEL_FORMAT_RGB565 = 2,
    ZELTO_PIXEL_FORMAT_UNKNOWN = INT32_MAX,
};

struct zelto_framebuffer {
    void *data;
    unsigned width;
    unsigned height;
    size_t pitch;
    zelto_pixel_format format;
    unsigned access_flags;
    unsigned memory_flags;
};

enum zelto_hw_context_type : int32_t {
    ZELTO_HW_CONTEXT_NONE = 0,
    ZELTO_HW_CONTEXT_OPENGL = 1,
    ZELTO_HW_CONTEXT_OPENGLES2 = 2,
    ZELTO_HW_CONTEXT_OPENGL_CORE = 3,
    ZELTO_HW_CONTEXT_OPENGLES3 = 4,
    ZELTO_HW_CONTEXT_OPENGLES_VERSION = 5,
    ZELTO_HW_CONTEXT_VULKAN = 6,
};

using zelto_proc_address_t = void (*)();

// For a core that draws with the graphics library itself.
struct zelto_hw_render_callback {
    zelto_hw_context_type context_type;
    void (*context_reset)();
    uintptr_t (*get_current_framebuffer)();                    // filled by the frontend
    zelto_proc_address_t (*get_proc_address)(const char *sym); // filled by the frontend
    bool depth;
    bool stencil;
    bool bottom_left_origin;
    unsigned version_major;
    unsigned version_minor;
    bool cache_context;
    void (*context_destroy)();
    bool debug_context;
};

enum zelto_hw_render_interface_type : int32_t {
    ZELTO_HW_RENDER_INTERFACE_VULKAN = 0,
};

struct zelto_hw_render_interface {
    zelto_hw_render_interface_type interface_type;
    unsigned interface_version;
};

// For a core that makes sound on demand, on the frontend's audio thread.
struct zelto_audio_callback {
    void (*callback)();
    void (*set_state)(bool enabled);
};

// ---- Input ----

enum : unsigned {
    ZELTO_DEVICE_NONE = 0,
    ZELTO_DEVICE_JOYPAD = 1,
    ZELTO_DEVICE_MOUSE = 2,
    ZELTO_DEVICE_KEYBOARD = 3, // the id is a zelto_key
    ZELTO_DEVICE_LIGHTGUN = 4,
    ZELTO_DEVICE_ANALOG = 5,
    ZELTO_DEVICE_POINTER = 6,
};

// A button reads 1 while it is pressed.
enum : unsigned {
    ZELTO_DEVICE_ID_JOYPAD_B = 0,
    ZELTO_DEVICE_ID_JOYPAD_Y = 1,
    ZELTO_DEVICE_ID_JOYPAD_SELECT = 2,
    ZELTO_DEVICE_ID_JOYPAD_START = 3,
    ZELTO_DEVICE_ID_JOYPAD_UP = 4,
    ZELTO_DEVICE_ID_JOYPAD_DOWN = 5,
    ZELTO_DEVICE_ID_JOYPAD_LEFT = 6,
    ZELTO_DEVICE_ID_JOYPAD_RIGHT = 7,
    ZELTO_DEVICE_ID_JOYPAD_A = 8,
    ZELTO_DEVICE_ID_JOYPAD_X = 9,
    ZELTO_DEVICE_ID_JOYPAD_L = 10,
    ZELTO_DEVICE_ID_JOYPAD_R = 11,
    ZELTO_DEVICE_ID_JOYPAD_L2 = 12,
    ZELTO_DEVICE_ID_JOYPAD_R2 = 13,
    ZELTO_DEVICE_ID_JOYPAD_L3 = 14,
    ZELTO_DEVICE_ID_JOYPAD_R3 = 15,
};

// X and Y are the movement since the last poll.
enum : unsigned {
    ZELTO_DEVICE_ID_MOUSE_X = 0,
    ZELTO_DEVICE_ID_MOUSE_Y = 1,
    ZELTO_DEVICE_ID_MOUSE_LEFT = 2,
    ZELTO_DEVICE_ID_MOUSE_RIGHT = 3,
    ZELTO_DEVICE_ID_MOUSE_WHEELUP = 4,
    ZELTO_DEVICE_ID_MOUSE_WHEELDOWN = 5,
    ZELTO_DEVICE_ID_MOUSE_MIDDLE = 6,
    ZELTO_DEVICE_ID_MOUSE_HORIZ_WHEELUP = 7,
    ZELTO_DEVICE_ID_MOUSE_HORIZ_WHEELDOWN = 8,
};

enum : unsigned {
    ZELTO_DEVICE_ID_LIGHTGUN_X = 0,
    ZELTO_DEVICE_ID_LIGHTGUN_Y = 1,
    ZELTO_DEVICE_ID_LIGHTGUN_TRIGGER = 2,
    ZELTO_DEVICE_ID_LIGHTGUN_CURSOR = 3,
    ZELTO_DEVICE_ID_LIGHTGUN_TURBO = 4,
    ZELTO_DEVICE_ID_LIGHTGUN_PAUSE = 5,
    ZELTO_DEVICE_ID_LIGHTGUN_START = 6,
};

// The index chooses the stick and the id its axis, which reads as a signed 16-bit value.
enum : unsigned {
    ZELTO_DEVICE_INDEX_ANALOG_LEFT = 0,
    ZELTO_DEVICE_INDEX_ANALOG_RIGHT = 1,
    ZELTO_DEVICE_ID_ANALOG_X = 0,
    ZELTO_DEVICE_ID_ANALOG_Y = 1,
};

// X and Y are a position on the screen.
enum : unsigned {
    ZELTO_DEVICE_ID_POINTER_X = 0,
    ZELTO_DEVICE_ID_POINTER_Y = 1,
    ZELTO_DEVICE_ID_POINTER_PRESSED = 2,
};

enum zelto_key : int32_t {
    ZELTOK_UNKNOWN = 0,
    ZELTOK_FIRST = 0,

    // Control and printable keys stand at their ASCII codes; letters are lower case only.
    ZELTOK_BACKSPACE = 8,
    ZELTOK_TAB = 9,
    ZELTOK_CLEAR = 12,
    ZELTOK_RETURN = 13,
    ZELTOK_PAUSE = 19,
    ZELTOK_ESCAPE = 27,
    ZELTOK_SPACE = 32,
    ZELTOK_EXCLAIM = 33,
    ZELTOK_QUOTEDBL = 34,
    ZELTOK_HASH = 35,
    ZELTOK_DOLLAR = 36,
    ZELTOK_AMPERSAND = 38,
    ZELTOK_QUOTE = 39,
    ZELTOK_LEFTPAREN = 40,
    ZELTOK_RIGHTPAREN = 41,
    ZELTOK_ASTERISK = 42,
    ZELTOK_PLUS = 43,
    ZELTOK_COMMA = 44,
    ZELTOK_MINUS = 45,
    ZELTOK_PERIOD = 46,
    ZELTOK_SLASH = 47,
    ZELTOK_0 = 48,
    ZELTOK_1 = 49,
    ZELTOK_2 = 50,
    ZELTOK_3 = 51,
    ZELTOK_4 = 52,
    ZELTOK_5 = 53,
    ZELTOK_6 = 54,
    ZELTOK_7 = 55,
    ZELTOK_8 = 56,
    ZELTOK_9 = 57,
    ZELTOK_COLON = 58,
    ZELTOK_SEMICOLON = 59,
    ZELTOK_LESS = 60,
    ZELTOK_EQUALS = 61,
    ZELTOK_GREATER = 62,
    ZELTOK_QUESTION = 63,
    ZELTOK_AT = 64,
    ZELTOK_LEFTBRACKET = 91,
    ZELTOK_BACKSLASH = 92,
    ZELTOK_RIGHTBRACKET = 93,
    ZELTOK_CARET = 94,
    ZELTOK_UNDERSCORE = 95,
    ZELTOK_BACKQUOTE = 96,
    ZELTOK_a = 97,
    ZELTOK_b = 98,
    ZELTOK_c = 99,
    ZELTOK_d = 100,
    ZELTOK_e = 101,
    ZELTOK_f = 102,
    ZELTOK_g = 103,
    ZELTOK_h = 104,
    ZELTOK_i = 105,
    ZELTOK_j = 106,
    ZELTOK_k = 107,
    ZELTOK_l = 108,
    ZELTOK_m = 109,
    ZELTOK_n = 110,
    ZELTOK_o = 111,
    ZELTOK_p = 112,
    ZELTOK_q = 113,
    ZELTOK_r = 114,
    ZELTOK_s = 115,
    ZELTOK_t = 116,
    ZELTOK_u = 117,
    ZELTOK_v = 118,
    ZELTOK_w = 119,
    ZELTOK_x = 120,
    ZELTOK_y = 121,
    ZELTOK_z = 122,
    ZELTOK_DELETE = 127,

    ZELTOK_KP0 = 256,
    ZELTOK_KP1 = 257,
    ZELTOK_KP2 = 258,
    ZELTOK_KP3 = 259,
    ZELTOK_KP4 = 260,
    ZELTOK_KP5 = 261,
    ZELTOK_KP6 = 262,
    ZELTOK_KP7 = 263,
    ZELTOK_KP8 = 264,
    ZELTOK_KP9 = 265,
    ZELTOK_KP_PERIOD = 266,
    ZELTOK_KP_DIVIDE = 267,
    ZELTOK_KP_MULTIPLY = 268,
    ZELTOK_KP_MINUS = 269,
    ZELTOK_KP_PLUS = 270,
    ZELTOK_KP_ENTER = 271,
    ZELTOK_KP_EQUALS = 272,

    ZELTOK_UP = 273,
    ZELTOK_DOWN = 274,
    ZELTOK_RIGHT = 275,
    ZELTOK_LEFT = 276,
    ZELTOK_INSERT = 277,
    ZELTOK_HOME = 278,
    ZELTOK_END = 279,
    ZELTOK_PAGEUP = 280,
    ZELTOK_PAGEDOWN = 281,

    ZELTOK_F1 = 282,
    ZELTOK_F2 = 283,
    ZELTOK_F3 = 284,
    ZELTOK_F4 = 285,
    ZELTOK_F5 = 286,
    ZELTOK_F6 = 287,
    ZELTOK_F7 = 288,
    ZELTOK_F8 = 289,
    ZELTOK_F9 = 290,
    ZELTOK_F10 = 291,
    ZELTOK_F11 = 292,
    ZELTOK_F12 = 293,
    ZELTOK_F13 = 294,
    ZELTOK_F14 = 295,
    ZELTOK_F15 = 296,

    ZELTOK_NUMLOCK = 300,
    ZELTOK_CAPSLOCK = 301,
    ZELTOK_SCROLLOCK = 302,
    ZELTOK_RSHIFT = 303,
    ZELTOK_LSHIFT = 304,
    ZELTOK_RCTRL = 305,
    ZELTOK_LCTRL = 306,
    ZELTOK_RALT = 307,
    ZELTOK_LALT = 308,
    ZELTOK_RMETA = 309,
    ZELTOK_LMETA = 310,
    ZELTOK_LSUPER = 311,
    ZELTOK_RSUPER = 312,
    ZELTOK_MODE = 313,
    ZELTOK_COMPOSE = 314,
    ZELTOK_HELP = 315,
    ZELTOK_PRINT = 316,
    ZELTOK_SYSREQ = 317,
    ZELTOK_BREAK = 318,
    ZELTOK_MENU = 319,
    ZELTOK_POWER = 320,
    ZELTOK_EURO = 321,
    ZELTOK_UNDO = 322,

    ZELTOK_LAST = 323,
};

enum zelto_mod : int32_t {
    ZELTOKMOD_NONE = 0,
    ZELTOKMOD_SHIFT = 1 << 0,
    ZELTOKMOD_CTRL = 1 << 1,
    ZELTOKMOD_ALT = 1 << 2,
    ZELTOKMOD_META = 1 << 3,
    ZELTOKMOD_NUMLOCK = 1 << 4,
    ZELTOKMOD_CAPSLOCK = 1 << 5,
    ZELTOKMOD_SCROLLOCK = 1 << 6,
};

// `keycode` is a zelto_key and `key_modifiers` a set of zelto_mod bits.
using zelto_keyboard_event_t = void (*)(bool down, unsigned keycode, uint32_t character,
                                        uint16_t key_modifiers);

struct zelto_keyboard_callback {
    zelto_keyboard_event_t callback;
};

// What a button or axis does in the emulated machine, for the menu.
struct zelto_input_descriptor {
    unsigned port;
    unsigned device;
    unsigned index;
    unsigned id;
    const char *description;
};

struct zelto_controller_description {
    const char *desc;
    unsigned id; // device type
};

// The devices that one port accepts.
struct zelto_controller_info {
    const zelto_controller_description *types;
    unsigned num_types;
};

enum zelto_rumble_effect : int32_t {
    ZELTO_RUMBLE_STRONG = 0,
    ZELTO_RUMBLE_WEAK = 1,
};

struct zelto_rumble_interface {
    bool (*set_rumble_state)(unsigned port, zelto_rumble_effect effect, uint16_t strength);
};

enum zelto_sensor_action : int32_t {
    ZELTO_SENSOR_ACCELEROMETER_ENABLE = 0,
    ZELTO_SENSOR_ACCELEROMETER_DISABLE = 1,
};

struct zelto_sensor_interface {
    bool (*set_sensor_state)(unsigned port, zelto_sensor_action action, unsigned rate);
    float (*get_sensor_input)(unsigned port, unsigned id);
};

// The frontend fills `start` and `stop`; the rest is the core's.
struct zelto_camera_callback {
    uint64_t caps;
    unsigned width;
    unsigned height;
    bool (*start)();
    void (*stop)();
    void (*frame_raw_framebuffer)(const uint32_t *buffer, unsigned width, unsigned height,
                                  size_t pitch);
    void (*frame_opengl_texture)(unsigned texture_id, unsigned texture_target, const float *affine);
    void (*initialized)();
    void (*deinitialized)();
};

// `initialized` and `deinitialized` are the core's; the frontend fills the rest.
struct zelto_location_callback {
    bool (*start)();
    void (*stop)();
    bool (*get_position)(double *lat, double *lon, double *horiz_accuracy, double *vert_accuracy);
    void (*set_interval)(unsigned interval_ms, unsigned interval_distance);
    void (*initialized)();
    void (*deinitialized)();
};

// ---- Environment commands ----

// Marks a command whose record may still change.
constexpr unsigned ZELTO_ENVIRONMENT_EXPERIMENTAL = 0x10000;

// Each command passes a pointer to the type named: "in" is filled by the core, "out" by the
// frontend. A command that the frontend does not know answers false.
enum : unsigned {
    // In: const unsigned, quarter turns (0-3).
    ZELTO_ENVIRONMENT_SET_ROTATION = 1,
    // Out: bool, true when the core should show its overscan.
    ZELTO_ENVIRONMENT_GET_OVERSCAN = 2,
    // Out: bool, true when a null frame may stand for the previous one.
    ZELTO_ENVIRONMENT_GET_CAN_DUPE = 3,
    // In: const zelto_message.
    ZELTO_ENVIRONMENT_SET_MESSAGE = 6,
    // No data. The core asks to be stopped.
    ZELTO_ENVIRONMENT_SHUTDOWN = 7,
    // In: const unsigned.
    ZELTO_ENVIRONMENT_SET_PERFORMANCE_LEVEL = 8,
    // Out: const char *, where BIOS images are kept.
    ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY = 9,
    // In: const zelto_pixel_format.
    ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT = 10,
    // In: zelto_input_descriptor[], ended by a null description.
    ZELTO_ENVIRONMENT_SET_INPUT_DESCRIPTORS = 11,
    // In: const zelto_keyboard_callback.
    ZELTO_ENVIRONMENT_SET_KEYBOARD_CALLBACK = 12,
    // In: const zelto_disk_control_callback.
    ZELTO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE = 13,
    // In and out: zelto_hw_render_callback. With the experimental bit it ends after `depth`.
    ZELTO_ENVIRONMENT_SET_HW_RENDER = 14,
    // In and out: zelto_variable; the core gives the key and receives the choice, or null.
    ZELTO_ENVIRONMENT_GET_VARIABLE = 15,
    // In: zelto_variable[], ended by a null key.
    ZELTO_ENVIRONMENT_SET_VARIABLES = 16,
    // Out: bool, true when an option changed since the last query.
    ZELTO_ENVIRONMENT_GET_VARIABLE_UPDATE = 17,
    // In: const bool, true when the core runs without content.
    ZELTO_ENVIRONMENT_SET_SUPPORT_NO_GAME = 18,
    // Out: const char *, the core's own file; null for a core linked into the program.
    ZELTO_ENVIRONMENT_GET_RUZIDAZE_PATH = 19,
    // In: const zelto_frame_time_callback.
    ZELTO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK = 21,
    // In: const zelto_audio_callback.
    ZELTO_ENVIRONMENT_SET_AUDIO_CALLBACK = 22,
    // Out: zelto_rumble_interface.
    ZELTO_ENVIRONMENT_GET_RUMBLE_INTERFACE = 23,
    // Out: uint64_t, bit n set for each supported device type n.
    ZELTO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES = 24,
    // Out: zelto_sensor_interface.
    ZELTO_ENVIRONMENT_GET_SENSOR_INTERFACE = 25 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // In and out: zelto_camera_callback.
    ZELTO_ENVIRONMENT_GET_CAMERA_INTERFACE = 26 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // Out: zelto_log_callback.
    ZELTO_ENVIRONMENT_GET_LOG_INTERFACE = 27,
    // Out: zelto_perf_callback.
    ZELTO_ENVIRONMENT_GET_PERF_INTERFACE = 28,
    // In and out: zelto_location_callback.
    ZELTO_ENVIRONMENT_GET_LOCATION_INTERFACE = 29,
    // Out: const char *, null when there is none.
    ZELTO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY = 30,
    // Out: const char *, where the core keeps its own save files.
    ZELTO_ENVIRONMENT_GET_SAVE_DIRECTORY = 31,
    // In: const zelto_system_av_info. Restarts the drivers.
    ZELTO_ENVIRONMENT_SET_SYSTEM_AV_INFO = 32,
    // In: zelto_subsystem_info[], ended by a null ident.
    ZELTO_ENVIRONMENT_SET_SUBSYSTEM_INFO = 34,
    // In: zelto_controller_info[], one for each port, ended by null types.
    ZELTO_ENVIRONMENT_SET_CONTROLLER_INFO = 35,
    // In: const zelto_game_geometry. The maximum size stays as it was.
    ZELTO_ENVIRONMENT_SET_GEOMETRY = 37,
    // Out: const char *, null when there is none.
    ZELTO_ENVIRONMENT_GET_USERNAME = 38,
    // Out: unsigned, a zelto_language.
    ZELTO_ENVIRONMENT_GET_LANGUAGE = 39,
    // In and out: zelto_framebuffer.
    ZELTO_ENVIRONMENT_GET_CURRENT_SOFTWARE_FRAMEBUFFER = 40 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // Out: const zelto_hw_render_interface *.
    ZELTO_ENVIRONMENT_GET_HW_RENDER_INTERFACE = 41 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // No record. True while the state that is being loaded is someone else's game, as a spectator's
    // is. A core that keeps its own save file then stops writing it.
    ZELTO_ENVIRONMENT_IS_STATE_FOREIGN = 0x100 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // No record. Said by a core whose unserialize is about to fail because the state is marked
    // with another game than the loaded one, on a probe too.
    ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME = 0x101 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // No record. True when the player wants the game as it is: a core that finds and applies a
    // patch itself then leaves it out.
    ZELTO_ENVIRONMENT_ARE_PATCHES_BLOCKED = 0x102 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
    // No record. True while the frontend only asks whether a state is the loaded game's, before it
    // writes another over its file: the core's unserialize then answers whether the state is
    // marked with the loaded game, and loads nothing.
    // A core that asks this is taken to have left its machine alone.
    ZELTO_ENVIRONMENT_IS_STATE_PROBE = 0x103 | ZELTO_ENVIRONMENT_EXPERIMENTAL,
};

// ---- The callbacks handed to a core ----

using zelto_environment_t = bool (*)(unsigned cmd, void *data);

// In place of a frame's pixels: the core has drawn the frame with the graphics library.
inline const void *const ZELTO_HW_FRAME_BUFFER_VALID = reinterpret_cast<const void *>(UINTPTR_MAX);

// `data` stays the core's and is valid until the next call; null repeats the previous frame.
// `pitch` is in bytes.
using zelto_video_refresh_t = void (*)(const void *data, unsigned width, unsigned height,
                                       size_t pitch);

using zelto_audio_sample_t = void (*)(int16_t left, int16_t right);

// `data` holds left and right samples in turn. Returns the frames taken, which may be fewer.
using zelto_audio_sample_batch_t = size_t (*)(const int16_t *data, size_t frames);

using zelto_input_poll_t = void (*)();
using zelto_input_state_t = int16_t (*)(unsigned port, unsigned device, unsigned index,
                                        unsigned id);

// ---- The entry points of a core ----

extern "C" {

void zelto_init();
void zelto_deinit();

// Answers ZELTO_API_VERSION; a core that answers anything else is not run.
unsigned zelto_api_version();

void zelto_get_system_info(zelto_system_info *info);
void zelto_get_system_av_info(zelto_system_av_info *info);

void zelto_set_environment(zelto_environment_t callback);
void zelto_set_video_refresh(zelto_video_refresh_t callback);
void zelto_set_audio_sample(zelto_audio_sample_t callback);
void zelto_set_audio_sample_batch(zelto_audio_sample_batch_t callback);
void zelto_set_input_poll(zelto_input_poll_t callback);
void zelto_set_input_state(zelto_input_state_t callback);
void zelto_set_controller_port_device(unsigned port, unsigned device);

// Resets the emulated machine.
void zelto_reset();

// Emulates one video frame.
void zelto_run();

size_t zelto_serialize_size();
bool zelto_serialize(void *data, size_t size);
bool zelto_unserialize(const void *data, size_t size);

void zelto_cheat_reset();
void zelto_cheat_set(unsigned index, bool enabled, const char *code);

// `game` is null for a core that runs without content.
bool zelto_load_game(const zelto_game_info *game);
bool zelto_load_game_special(unsigned game_type, const zelto_game_info *info, size_t num_info);
void zelto_unload_game();

unsigned zelto_get_region();

// A block by its ZELTO_MEMORY_* id: null and 0 when the core does not expose it.
void *zelto_get_memory_data(unsigned id);
size_t zelto_get_memory_size(unsigned id);
}
