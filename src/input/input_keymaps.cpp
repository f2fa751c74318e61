/*
 * Translates keys between three forms: the zelto_key that the program works with, the code of the
 * running input driver, and the name written in the configuration. Driver codes go through one
 * shared lookup table, which input_keymaps_init_keyboard_lut fills from a driver's map; until that
 * has run, no key has a code. Names need no set-up, as they come from a constant table plus a rule
 * for the letters. A configured name such as "up" thus becomes ZELTOK_UP first, and then the code
 * that the current driver uses for it.
 */
#include "input/input_keymaps.h"

#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"

#include <SDL_keycode.h>
#include <algorithm>
#include <array>
#include <linux/input.h>

namespace {

// One row of the name table, which is searched both ways: by `str` when reading a configuration
// and by `key` when writing one. Both searches stop at the first match, so names must be unique
// and in lower case to be found, while a key may have several rows. Adding an alias above an
// existing row changes the name that is written for that key.
struct input_key_map {
    std::string_view str;
    zelto_key key;
};

// Stands in for 26 rows of the name table. Its order matters, since a letter is found by its
// distance from ZELTOK_a.
constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz";

// clang-format off

// A key with two names is written with the first.
constexpr input_key_map input_config_key_map[] = {
    {"left", ZELTOK_LEFT},                 {"right", ZELTOK_RIGHT},
    {"up", ZELTOK_UP},                     {"down", ZELTOK_DOWN},
    {"enter", ZELTOK_RETURN},              {"kp_enter", ZELTOK_KP_ENTER},
    {"tab", ZELTOK_TAB},                   {"insert", ZELTOK_INSERT},
    {"del", ZELTOK_DELETE},                {"end", ZELTOK_END},
    {"home", ZELTOK_HOME},                 {"rshift", ZELTOK_RSHIFT},
    {"shift", ZELTOK_LSHIFT},              {"ctrl", ZELTOK_LCTRL},
    {"alt", ZELTOK_LALT},                  {"space", ZELTOK_SPACE},
    {"escape", ZELTOK_ESCAPE},             {"add", ZELTOK_KP_PLUS},
    {"subtract", ZELTOK_KP_MINUS},         {"kp_plus", ZELTOK_KP_PLUS},
    {"kp_minus", ZELTOK_KP_MINUS},         {"f1", ZELTOK_F1},
    {"f2", ZELTOK_F2},                     {"f3", ZELTOK_F3},
    {"f4", ZELTOK_F4},                     {"f5", ZELTOK_F5},
    {"f6", ZELTOK_F6},                     {"f7", ZELTOK_F7},
    {"f8", ZELTOK_F8},                     {"f9", ZELTOK_F9},
    {"f10", ZELTOK_F10},                   {"f11", ZELTOK_F11},
    {"f12", ZELTOK_F12},                   {"num0", ZELTOK_0},
    {"num1", ZELTOK_1},                    {"num2", ZELTOK_2},
    {"num3", ZELTOK_3},                    {"num4", ZELTOK_4},
    {"num5", ZELTOK_5},                    {"num6", ZELTOK_6},
    {"num7", ZELTOK_7},                    {"num8", ZELTOK_8},
    {"num9", ZELTOK_9},                    {"pageup", ZELTOK_PAGEUP},
    {"pagedown", ZELTOK_PAGEDOWN},         {"keypad0", ZELTOK_KP0},
    {"keypad1", ZELTOK_KP1},               {"keypad2", ZELTOK_KP2},
    {"keypad3", ZELTOK_KP3},               {"keypad4", ZELTOK_KP4},
    {"keypad5", ZELTOK_KP5},               {"keypad6", ZELTOK_KP6},
    {"keypad7", ZELTOK_KP7},               {"keypad8", ZELTOK_KP8},
    {"keypad9", ZELTOK_KP9},               {"period", ZELTOK_PERIOD},
    {"capslock", ZELTOK_CAPSLOCK},         {"numlock", ZELTOK_NUMLOCK},
    {"backspace", ZELTOK_BACKSPACE},       {"multiply", ZELTOK_KP_MULTIPLY},
    {"divide", ZELTOK_KP_DIVIDE},          {"print_screen", ZELTOK_PRINT},
    {"scroll_lock", ZELTOK_SCROLLOCK},     {"tilde", ZELTOK_BACKQUOTE},
    {"backquote", ZELTOK_BACKQUOTE},       {"pause", ZELTOK_PAUSE},
    {"quote", ZELTOK_QUOTE},               {"comma", ZELTOK_COMMA},
    {"minus", ZELTOK_MINUS},               {"slash", ZELTOK_SLASH},
    {"semicolon", ZELTOK_SEMICOLON},       {"equals", ZELTOK_EQUALS},
    {"leftbracket", ZELTOK_LEFTBRACKET},   {"backslash", ZELTOK_BACKSLASH},
    {"rightbracket", ZELTOK_RIGHTBRACKET}, {"kp_period", ZELTOK_KP_PERIOD},
    {"kp_equals", ZELTOK_KP_EQUALS},       {"rctrl", ZELTOK_RCTRL},
    {"ralt", ZELTOK_RALT},                 {"caret", ZELTOK_CARET},
    {"underscore", ZELTOK_UNDERSCORE},     {"exclaim", ZELTOK_EXCLAIM},
    {"quotedbl", ZELTOK_QUOTEDBL},         {"hash", ZELTOK_HASH},
    {"dollar", ZELTOK_DOLLAR},             {"ampersand", ZELTOK_AMPERSAND},
    {"leftparen", ZELTOK_LEFTPAREN},       {"rightparen", ZELTOK_RIGHTPAREN},
    {"asterisk", ZELTOK_ASTERISK},         {"plus", ZELTOK_PLUS},
    {"colon", ZELTOK_COLON},               {"less", ZELTOK_LESS},
    {"greater", ZELTOK_GREATER},           {"question", ZELTOK_QUESTION},
    {"at", ZELTOK_AT},                     {"f13", ZELTOK_F13},
    {"f14", ZELTOK_F14},                   {"f15", ZELTOK_F15},
    {"rmeta", ZELTOK_RMETA},               {"lmeta", ZELTOK_LMETA},
    {"lsuper", ZELTOK_LSUPER},             {"rsuper", ZELTOK_RSUPER},
    {"mode", ZELTOK_MODE},                 {"compose", ZELTOK_COMPOSE},
    {"help", ZELTOK_HELP},                 {"sysreq", ZELTOK_SYSREQ},
    {"break", ZELTOK_BREAK},               {"menu", ZELTOK_MENU},
    {"power", ZELTOK_POWER},               {"euro", ZELTOK_EURO},
    {"undo", ZELTOK_UNDO},                 {"clear", ZELTOK_CLEAR},
    {"nul", ZELTOK_UNKNOWN},
};

// Codes from the kernel's linux/input.h, each with the key it stands for. KEY_KPASTERISK and
// KEY_KPPLUS have two rows each, so the plain and the keypad version of the symbol both lead to
// the same physical key. These codes name keys and not characters, so symbols such as
// ZELTOK_EXCLAIM or ZELTOK_COLON have no row and keep the code 0. The two Meta keys count as
// ZELTOK_LSUPER and ZELTOK_RSUPER, which leaves ZELTOK_LMETA and ZELTOK_RMETA without a code here
// and in the SDL map.
constexpr kesta_key_map LINUX_KEYS[] = {
    {KEY_BACKSPACE, ZELTOK_BACKSPACE},     {KEY_TAB, ZELTOK_TAB},
    {KEY_CLEAR, ZELTOK_CLEAR},             {KEY_ENTER, ZELTOK_RETURN},
    {KEY_PAUSE, ZELTOK_PAUSE},             {KEY_ESC, ZELTOK_ESCAPE},
    {KEY_SPACE, ZELTOK_SPACE},             {KEY_DOLLAR, ZELTOK_DOLLAR},
    {KEY_APOSTROPHE, ZELTOK_QUOTE},        {KEY_KPLEFTPAREN, ZELTOK_LEFTPAREN},
    {KEY_KPRIGHTPAREN, ZELTOK_RIGHTPAREN}, {KEY_KPASTERISK, ZELTOK_ASTERISK},
    {KEY_KPPLUS, ZELTOK_PLUS},             {KEY_COMMA, ZELTOK_COMMA},
    {KEY_MINUS, ZELTOK_MINUS},             {KEY_DOT, ZELTOK_PERIOD},
    {KEY_SLASH, ZELTOK_SLASH},             {KEY_0, ZELTOK_0},
    {KEY_1, ZELTOK_1},                     {KEY_2, ZELTOK_2},
    {KEY_3, ZELTOK_3},                     {KEY_4, ZELTOK_4},
    {KEY_5, ZELTOK_5},                     {KEY_6, ZELTOK_6},
    {KEY_7, ZELTOK_7},                     {KEY_8, ZELTOK_8},
    {KEY_9, ZELTOK_9},                     {KEY_SEMICOLON, ZELTOK_SEMICOLON},
    {KEY_EQUAL, ZELTOK_EQUALS},            {KEY_QUESTION, ZELTOK_QUESTION},
    {KEY_LEFTBRACE, ZELTOK_LEFTBRACKET},   {KEY_BACKSLASH, ZELTOK_BACKSLASH},
    {KEY_RIGHTBRACE, ZELTOK_RIGHTBRACKET}, {KEY_GRAVE, ZELTOK_BACKQUOTE},
    {KEY_A, ZELTOK_a},                     {KEY_B, ZELTOK_b},
    {KEY_C, ZELTOK_c},                     {KEY_D, ZELTOK_d},
    {KEY_E, ZELTOK_e},                     {KEY_F, ZELTOK_f},
    {KEY_G, ZELTOK_g},                     {KEY_H, ZELTOK_h},
    {KEY_I, ZELTOK_i},                     {KEY_J, ZELTOK_j},
    {KEY_K, ZELTOK_k},                     {KEY_L, ZELTOK_l},
    {KEY_M, ZELTOK_m},                     {KEY_N, ZELTOK_n},
    {KEY_O, ZELTOK_o},                     {KEY_P, ZELTOK_p},
    {KEY_Q, ZELTOK_q},                     {KEY_R, ZELTOK_r},
    {KEY_S, ZELTOK_s},                     {KEY_T, ZELTOK_t},
    {KEY_U, ZELTOK_u},                     {KEY_V, ZELTOK_v},
    {KEY_W, ZELTOK_w},                     {KEY_X, ZELTOK_x},
    {KEY_Y, ZELTOK_y},                     {KEY_Z, ZELTOK_z},
    {KEY_DELETE, ZELTOK_DELETE},           {KEY_KP0, ZELTOK_KP0},
    {KEY_KP1, ZELTOK_KP1},                 {KEY_KP2, ZELTOK_KP2},
    {KEY_KP3, ZELTOK_KP3},                 {KEY_KP4, ZELTOK_KP4},
    {KEY_KP5, ZELTOK_KP5},                 {KEY_KP6, ZELTOK_KP6},
    {KEY_KP7, ZELTOK_KP7},                 {KEY_KP8, ZELTOK_KP8},
    {KEY_KP9, ZELTOK_KP9},                 {KEY_KPDOT, ZELTOK_KP_PERIOD},
    {KEY_KPSLASH, ZELTOK_KP_DIVIDE},       {KEY_KPASTERISK, ZELTOK_KP_MULTIPLY},
    {KEY_KPMINUS, ZELTOK_KP_MINUS},        {KEY_KPPLUS, ZELTOK_KP_PLUS},
    {KEY_KPENTER, ZELTOK_KP_ENTER},        {KEY_KPEQUAL, ZELTOK_KP_EQUALS},
    {KEY_UP, ZELTOK_UP},                   {KEY_DOWN, ZELTOK_DOWN},
    {KEY_RIGHT, ZELTOK_RIGHT},             {KEY_LEFT, ZELTOK_LEFT},
    {KEY_INSERT, ZELTOK_INSERT},           {KEY_HOME, ZELTOK_HOME},
    {KEY_END, ZELTOK_END},                 {KEY_PAGEUP, ZELTOK_PAGEUP},
    {KEY_PAGEDOWN, ZELTOK_PAGEDOWN},       {KEY_F1, ZELTOK_F1},
    {KEY_F2, ZELTOK_F2},                   {KEY_F3, ZELTOK_F3},
    {KEY_F4, ZELTOK_F4},                   {KEY_F5, ZELTOK_F5},
    {KEY_F6, ZELTOK_F6},                   {KEY_F7, ZELTOK_F7},
    {KEY_F8, ZELTOK_F8},                   {KEY_F9, ZELTOK_F9},
    {KEY_F10, ZELTOK_F10},                 {KEY_F11, ZELTOK_F11},
    {KEY_F12, ZELTOK_F12},                 {KEY_F13, ZELTOK_F13},
    {KEY_F14, ZELTOK_F14},                 {KEY_F15, ZELTOK_F15},
    {KEY_NUMLOCK, ZELTOK_NUMLOCK},         {KEY_CAPSLOCK, ZELTOK_CAPSLOCK},
    {KEY_SCROLLLOCK, ZELTOK_SCROLLOCK},    {KEY_RIGHTSHIFT, ZELTOK_RSHIFT},
    {KEY_LEFTSHIFT, ZELTOK_LSHIFT},        {KEY_RIGHTCTRL, ZELTOK_RCTRL},
    {KEY_LEFTCTRL, ZELTOK_LCTRL},          {KEY_RIGHTALT, ZELTOK_RALT},
    {KEY_LEFTALT, ZELTOK_LALT},            {KEY_LEFTMETA, ZELTOK_LSUPER},
    {KEY_RIGHTMETA, ZELTOK_RSUPER},        {KEY_MODE, ZELTOK_MODE},
    {KEY_COMPOSE, ZELTOK_COMPOSE},         {KEY_HELP, ZELTOK_HELP},
    {KEY_PRINT, ZELTOK_PRINT},             {KEY_SYSRQ, ZELTOK_SYSREQ},
    {KEY_BREAK, ZELTOK_BREAK},             {KEY_MENU, ZELTOK_MENU},
    {KEY_POWER, ZELTOK_POWER},             {KEY_EURO, ZELTOK_EURO},
    {KEY_UNDO, ZELTOK_UNDO},
};

// The same for SDL keycodes. Keys that type a character have that character as their code, so
// SDLK_a is 97; most others are a scancode with bit 30 set, so SDLK_UP is 1073741906. Codes that
// large are why the lookup table is indexed by zelto_key and not by driver code. SDLK_PAUSE has
// two rows, for ZELTOK_PAUSE and ZELTOK_BREAK. ZELTOK_COMPOSE and ZELTOK_EURO have a row in the
// Linux map but none here.
constexpr kesta_key_map SDL_KEYS[] = {
    {SDLK_BACKSPACE, ZELTOK_BACKSPACE},       {SDLK_TAB, ZELTOK_TAB},
    {SDLK_RETURN, ZELTOK_RETURN},             {SDLK_ESCAPE, ZELTOK_ESCAPE},
    {SDLK_SPACE, ZELTOK_SPACE},               {SDLK_EXCLAIM, ZELTOK_EXCLAIM},
    {SDLK_QUOTEDBL, ZELTOK_QUOTEDBL},         {SDLK_HASH, ZELTOK_HASH},
    {SDLK_DOLLAR, ZELTOK_DOLLAR},             {SDLK_AMPERSAND, ZELTOK_AMPERSAND},
    {SDLK_QUOTE, ZELTOK_QUOTE},               {SDLK_LEFTPAREN, ZELTOK_LEFTPAREN},
    {SDLK_RIGHTPAREN, ZELTOK_RIGHTPAREN},     {SDLK_ASTERISK, ZELTOK_ASTERISK},
    {SDLK_PLUS, ZELTOK_PLUS},                 {SDLK_COMMA, ZELTOK_COMMA},
    {SDLK_MINUS, ZELTOK_MINUS},               {SDLK_PERIOD, ZELTOK_PERIOD},
    {SDLK_SLASH, ZELTOK_SLASH},               {SDLK_0, ZELTOK_0},
    {SDLK_1, ZELTOK_1},                       {SDLK_2, ZELTOK_2},
    {SDLK_3, ZELTOK_3},                       {SDLK_4, ZELTOK_4},
    {SDLK_5, ZELTOK_5},                       {SDLK_6, ZELTOK_6},
    {SDLK_7, ZELTOK_7},                       {SDLK_8, ZELTOK_8},
    {SDLK_9, ZELTOK_9},                       {SDLK_COLON, ZELTOK_COLON},
    {SDLK_SEMICOLON, ZELTOK_SEMICOLON},       {SDLK_LESS, ZELTOK_LESS},
    {SDLK_EQUALS, ZELTOK_EQUALS},             {SDLK_GREATER, ZELTOK_GREATER},
    {SDLK_QUESTION, ZELTOK_QUESTION},         {SDLK_AT, ZELTOK_AT},
    {SDLK_LEFTBRACKET, ZELTOK_LEFTBRACKET},   {SDLK_BACKSLASH, ZELTOK_BACKSLASH},
    {SDLK_RIGHTBRACKET, ZELTOK_RIGHTBRACKET}, {SDLK_CARET, ZELTOK_CARET},
    {SDLK_UNDERSCORE, ZELTOK_UNDERSCORE},     {SDLK_BACKQUOTE, ZELTOK_BACKQUOTE},
    {SDLK_a, ZELTOK_a},                       {SDLK_b, ZELTOK_b},
    {SDLK_c, ZELTOK_c},                       {SDLK_d, ZELTOK_d},
    {SDLK_e, ZELTOK_e},                       {SDLK_f, ZELTOK_f},
    {SDLK_g, ZELTOK_g},                       {SDLK_h, ZELTOK_h},
    {SDLK_i, ZELTOK_i},                       {SDLK_j, ZELTOK_j},
    {SDLK_k, ZELTOK_k},                       {SDLK_l, ZELTOK_l},
    {SDLK_m, ZELTOK_m},                       {SDLK_n, ZELTOK_n},
    {SDLK_o, ZELTOK_o},                       {SDLK_p, ZELTOK_p},
    {SDLK_q, ZELTOK_q},                       {SDLK_r, ZELTOK_r},
    {SDLK_s, ZELTOK_s},                       {SDLK_t, ZELTOK_t},
    {SDLK_u, ZELTOK_u},                       {SDLK_v, ZELTOK_v},
    {SDLK_w, ZELTOK_w},                       {SDLK_x, ZELTOK_x},
    {SDLK_y, ZELTOK_y},                       {SDLK_z, ZELTOK_z},
    {SDLK_DELETE, ZELTOK_DELETE},             {SDLK_CLEAR, ZELTOK_CLEAR},
    {SDLK_PAUSE, ZELTOK_PAUSE},               {SDLK_KP_0, ZELTOK_KP0},
    {SDLK_KP_1, ZELTOK_KP1},                  {SDLK_KP_2, ZELTOK_KP2},
    {SDLK_KP_3, ZELTOK_KP3},                  {SDLK_KP_4, ZELTOK_KP4},
    {SDLK_KP_5, ZELTOK_KP5},                  {SDLK_KP_6, ZELTOK_KP6},
    {SDLK_KP_7, ZELTOK_KP7},                  {SDLK_KP_8, ZELTOK_KP8},
    {SDLK_KP_9, ZELTOK_KP9},                  {SDLK_KP_PERIOD, ZELTOK_KP_PERIOD},
    {SDLK_KP_DIVIDE, ZELTOK_KP_DIVIDE},       {SDLK_KP_MULTIPLY, ZELTOK_KP_MULTIPLY},
    {SDLK_KP_MINUS, ZELTOK_KP_MINUS},         {SDLK_KP_PLUS, ZELTOK_KP_PLUS},
    {SDLK_KP_ENTER, ZELTOK_KP_ENTER},         {SDLK_KP_EQUALS, ZELTOK_KP_EQUALS},
    {SDLK_UP, ZELTOK_UP},                     {SDLK_DOWN, ZELTOK_DOWN},
    {SDLK_RIGHT, ZELTOK_RIGHT},               {SDLK_LEFT, ZELTOK_LEFT},
    {SDLK_INSERT, ZELTOK_INSERT},             {SDLK_HOME, ZELTOK_HOME},
    {SDLK_END, ZELTOK_END},                   {SDLK_PAGEUP, ZELTOK_PAGEUP},
    {SDLK_PAGEDOWN, ZELTOK_PAGEDOWN},         {SDLK_F1, ZELTOK_F1},
    {SDLK_F2, ZELTOK_F2},                     {SDLK_F3, ZELTOK_F3},
    {SDLK_F4, ZELTOK_F4},                     {SDLK_F5, ZELTOK_F5},
    {SDLK_F6, ZELTOK_F6},                     {SDLK_F7, ZELTOK_F7},
    {SDLK_F8, ZELTOK_F8},                     {SDLK_F9, ZELTOK_F9},
    {SDLK_F10, ZELTOK_F10},                   {SDLK_F11, ZELTOK_F11},
    {SDLK_F12, ZELTOK_F12},                   {SDLK_F13, ZELTOK_F13},
    {SDLK_F14, ZELTOK_F14},                   {SDLK_F15, ZELTOK_F15},
    {SDLK_NUMLOCKCLEAR, ZELTOK_NUMLOCK},      {SDLK_CAPSLOCK, ZELTOK_CAPSLOCK},
    {SDLK_SCROLLLOCK, ZELTOK_SCROLLOCK},      {SDLK_RSHIFT, ZELTOK_RSHIFT},
    {SDLK_LSHIFT, ZELTOK_LSHIFT},             {SDLK_RCTRL, ZELTOK_RCTRL},
    {SDLK_LCTRL, ZELTOK_LCTRL},               {SDLK_RALT, ZELTOK_RALT},
    {SDLK_LALT, ZELTOK_LALT},                 {SDLK_LGUI, ZELTOK_LSUPER},
    {SDLK_RGUI, ZELTOK_RSUPER},               {SDLK_MODE, ZELTOK_MODE},
    {SDLK_HELP, ZELTOK_HELP},                 {SDLK_PRINTSCREEN, ZELTOK_PRINT},
    {SDLK_SYSREQ, ZELTOK_SYSREQ},             {SDLK_PAUSE, ZELTOK_BREAK},
    {SDLK_MENU, ZELTOK_MENU},                 {SDLK_POWER, ZELTOK_POWER},
    {SDLK_UNDO, ZELTOK_UNDO},
};

// clang-format on

std::array<unsigned, ZELTOK_LAST> kesta_keysym_lut = {};

} // namespace

// Views of the static tables above, valid for the whole run. As constinit guarantees set-up at
// compile time, static initialisers elsewhere can use them whatever the order in which they run.
constinit const std::span<const kesta_key_map> kesta_key_map_linux = LINUX_KEYS;
constinit const std::span<const kesta_key_map> kesta_key_map_sdl = SDL_KEYS;

// Makes `map` the one that both keysym translations use, replacing the previous map for the whole
// program. The table has a slot for each zelto_key, holding the driver's code. With the Linux map,
// slot 97 (ZELTOK_a) holds KEY_A, which is 30; with the SDL map it holds 97.
void input_keymaps_init_keyboard_lut(std::span<const kesta_key_map> map)
{
    // Clearing comes first because the maps do not cover the same keys. Going from Linux to SDL
    // without it would leave the old KEY_COMPOSE in its slot, where it could match an unrelated
    // SDL code.
    kesta_keysym_lut = {};
    // `rk` is used as an index without a check, so each row of a map must name a key below
    // ZELTOK_LAST. If two rows shared an `rk`, the later one would win.
    for (const kesta_key_map &row : map)
        kesta_keysym_lut[row.rk] = row.sym;
}

// Searches the table backwards, from code to key, so its cost grows with the number of keys. With
// the Linux map, 30 is found in slot 97 and gives ZELTOK_a.
zelto_key input_keymaps_translate_keysym_to_zk(unsigned sym)
{
    // Where one code fills several slots, the key with the smallest value wins, whatever the order
    // of the rows in the map. SDLK_PAUSE therefore always gives the same one of ZELTOK_PAUSE and
    // ZELTOK_BREAK. A `sym` of 0 matches the first slot that has no code, so it does not reach the
    // return below.
    const auto found = std::ranges::find(kesta_keysym_lut, sym);
    if (found == kesta_keysym_lut.end())
        return ZELTOK_UNKNOWN;
    // The position in the table is the key itself.
    return static_cast<zelto_key>(found - kesta_keysym_lut.begin());
}

unsigned input_keymaps_translate_zk_to_keysym(unsigned key)
{
    // 0 covers both a key beyond the table and a key that the current map lacks. It can mean "no
    // key" because neither system gives it to a real one: it is KEY_RESERVED in Linux and
    // SDLK_UNKNOWN in SDL.
    return key < kesta_keysym_lut.size() ? kesta_keysym_lut[key] : 0;
}

// The result points into static storage and may be kept, but it has to be used with its length.
// The view for a letter lies inside LETTERS, so reading on from its data() for ZELTOK_c would give
// "cdef" and so on up to "z".
std::string_view input_keymaps_translate_zk_to_str(zelto_key key)
{
    // Letters have no rows in the name table. ZELTOK_c is 2 past ZELTOK_a, and one character from
    // position 2 is "c".
    if (key >= ZELTOK_a && key <= ZELTOK_z)
        return LETTERS.substr(key - ZELTOK_a, 1);
    // ZELTOK_KP_PLUS is written as "add" and ZELTOK_BACKQUOTE as "tilde", though "kp_plus" and
    // "backquote" are read as well. Reading the written name gives the same key back.
    const auto row = std::ranges::find(input_config_key_map, key, &input_key_map::key);
    // A key that has no row gets an empty name.
    return row != std::end(input_config_key_map) ? row->str : "";
}

// Case does not matter: "F1" and "f1" are the same key, and so are "A" and "a".
zelto_key input_config_translate_str_to_zk(std::string_view name)
{
    const std::string lower = string_to_lower(name);
    // The length test keeps longer names out, as "left" also begins with a letter. A single digit
    // is not a letter and has no row of its own, so the key 1 must be written "num1".
    if (lower.size() == 1 && LETTERS.find(lower[0]) != LETTERS.npos)
        return static_cast<zelto_key>(lower[0]);
    const auto row = std::ranges::find(input_config_key_map, lower, &input_key_map::str);
    if (row != std::end(input_config_key_map))
        return row->key;

    // Shows the name as it was given, before lower-casing. The copy is there because %s needs a
    // terminated string, which a string_view does not promise.
    KESTA_WARN("Key name %s not found.\n", std::string(name).c_str());
    // The name "nul" gives this value too, but through its row and so without the warning.
    return ZELTOK_UNKNOWN;
}
