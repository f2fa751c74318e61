// Where key events go. Each reaches exactly one consumer: a key capture if one is waiting, else the
// line of text being typed, else the core's keyboard callback. Hotkeys are blocked during the first
// two.
#pragma once

#include <cstdint>
#include <string>

// `text` is null when nothing was ever typed into the line.
using input_keyboard_line_complete_t = void (*)(void *userdata, const char *text);
// Returns false to end the capture, which then lasts until the key is released.
using input_keyboard_press_t = bool (*)(void *userdata, unsigned code);

// Reports a key going down or up. `code` is a zelto_key and `modifiers` are zelto_mod bits.
// `device` is the pointer for keys of the on-screen keyboard, which type their own code.
void input_keyboard_event(bool down, unsigned code, uint32_t character, uint16_t modifiers,
                          unsigned device);

// The character that a key types by itself: its code if that is ASCII, else 0.
constexpr uint32_t input_keyboard_character(unsigned code)
{
    return code < 128 ? code : 0;
}

// Starts a line that Enter completes; an unfinished one is dropped without its callback. Returns
// the text typed so far, which may be read at any time and is empty between lines.
const std::string *input_keyboard_start_line(void *userdata,
                                             input_keyboard_line_complete_t callback);

// Drops the line that is being typed, if any, without its callback.
void input_keyboard_cancel_line();

// Hands every key that goes down to `callback`, until that has had enough or is cancelled.
void input_keyboard_wait_keys(void *userdata, input_keyboard_press_t callback);
void input_keyboard_wait_keys_cancel();
