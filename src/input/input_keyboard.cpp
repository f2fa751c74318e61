/*
 * Routes key events by three pieces of shared state: the deferred flag, the capture and the line,
 * tested in that order. Starting a line or a capture sets the state and blocks the hotkeys;
 * finishing or cancelling clears the state and unblocks them. Callbacks run inside
 * input_keyboard_event.
 */
#include "input/input_keyboard.h"

#include "input/input_driver.h"
#include "runtime/config/settings.h"
#include "runtime/runloop.h"

#include <utility>

namespace {

// There is no cursor: typing appends, and erasing takes from the end.
struct input_keyboard_line_t {
    input_keyboard_line_complete_t callback = nullptr; // null between lines
    void *userdata = nullptr;
    std::string text;
    bool touched = false;
};

struct key_capture {
    input_keyboard_press_t callback = nullptr;
    void *userdata = nullptr;
};

input_keyboard_line_t line;
key_capture capture;
// The capture has had its last key, whose release must not reach anyone else.
bool deferred_wait_keys = false;

void set_typing(bool typing)
{
    const settings_t *settings = config_get_ptr(); // gone when a shut-down drops the line
    if (settings && settings->osk.enable)
        input_driver_ctl(typing ? KESTA_INPUT_CTL_SET_KEYBOARD_LINEFEED_ENABLED
                                : KESTA_INPUT_CTL_UNSET_KEYBOARD_LINEFEED_ENABLED);
    input_driver_keyboard_mapping_set_block(typing);
}

// The line is over before its callback runs, which may therefore start another.
void complete_line()
{
    const input_keyboard_line_t done = std::exchange(line, {});
    set_typing(false);
    // The pointer dies with `done` on return, so a callback that keeps the text must copy it.
    // Typing "a", erasing it and pressing Enter gives "", while Enter alone gives null.
    done.callback(done.userdata, done.touched ? done.text.c_str() : nullptr);
}

void type_into_line(uint32_t character)
{
    if (character == '\r' || character == '\n') {
        complete_line();
    } else if (character == ZELTOK_BACKSPACE || character == ZELTOK_DELETE) {
        if (!line.text.empty())
            line.text.pop_back();
    } else if (character >= ' ') {
        // One byte for each character, so that pop_back erases a whole one; 233 is stored as '?'.
        line.text += character <= '~' ? static_cast<char>(character) : '?';
        line.touched = true;
    }
}

void send_to_core(bool down, unsigned code, uint32_t character, uint16_t modifiers)
{
    zelto_keyboard_event_t *callback = nullptr;
    runloop_ctl(RUNLOOP_CTL_KEY_EVENT_GET, &callback);
    // The run loop hands out a pointer to the core's function pointer, and either may be null.
    if (callback && *callback)
        (*callback)(down, code, character, modifiers);
}

} // namespace

void input_keyboard_event(bool down, unsigned code, uint32_t character, uint16_t modifiers,
                          unsigned device)
{
    if (deferred_wait_keys) {
        // Repeats of the held key keep the flag set; the first release clears it and ends the
        // capture.
        deferred_wait_keys = down;
        if (!down)
            input_keyboard_wait_keys_cancel();
    } else if (capture.callback) {
        // Releases and unknown keys are swallowed without telling the callback.
        if (down && code != ZELTOK_UNKNOWN)
            deferred_wait_keys = !capture.callback(capture.userdata, code);
    } else if (line.callback) {
        if (down)
            type_into_line(device == ZELTO_DEVICE_POINTER ? input_keyboard_character(code)
                                                          : character);
    } else {
        send_to_core(down, code, character, modifiers);
    }
}

const std::string *input_keyboard_start_line(void *userdata,
                                             input_keyboard_line_complete_t callback)
{
    line = {.callback = callback, .userdata = userdata};
    set_typing(true);
    return &line.text;
}

void input_keyboard_cancel_line()
{
    // Unblocks just when a line was open, since a capture may be what holds the block.
    if (std::exchange(line, {}).callback)
        set_typing(false);
}

void input_keyboard_wait_keys(void *userdata, input_keyboard_press_t callback)
{
    capture = {callback, userdata};
    input_driver_keyboard_mapping_set_block(true);
}

void input_keyboard_wait_keys_cancel()
{
    capture = {};
    input_driver_keyboard_mapping_set_block(false);
}
