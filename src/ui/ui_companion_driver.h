// The front for a desktop companion window. Its only driver is the null one.
//
// The front never calls a driver's `init`, so the data that it passes is always null.
#pragma once

#include "runtime/command_event.h"

#include <string>

struct file_list_t;

/// Any operation may be null.
struct ui_companion_driver_t {
    void *(*init)() = nullptr;
    void (*deinit)(void *data) = nullptr;
    int (*iterate)(void *data, unsigned action) = nullptr;
    void (*toggle)(void *data) = nullptr;
    void (*event_command)(void *data, ::event_command command) = nullptr;
    void (*notify_content_loaded)(void *data) = nullptr;
    void (*notify_list_loaded)(void *data, file_list_t *list, file_list_t *menu_list) = nullptr;
    void (*notify_refresh)(void *data) = nullptr;
    void (*msg_queue_push)(const char *text, unsigned priority, unsigned duration,
                           bool flush) = nullptr;
    void (*render_messagebox)(const char *text) = nullptr;
    const char *ident = nullptr;
};

extern const ui_companion_driver_t ui_companion_null;

/// Makes the first driver current, and shows it when it is set to start on boot.
void ui_companion_driver_init_first();
void ui_companion_driver_deinit();
/// Forgets the current driver.
void ui_companion_driver_free();

/// The current driver, or null.
const ui_companion_driver_t *ui_companion_get_ptr();
/// The driver with that ident, or null.
const ui_companion_driver_t *ui_companion_find_driver(const std::string &ident);

// Each of these forwards to the current driver, if it has the operation.
void ui_companion_driver_toggle();
void ui_companion_driver_notify_refresh();
void ui_companion_driver_notify_list_loaded(file_list_t *list, file_list_t *menu_list);
void ui_companion_driver_notify_content_loaded();
void ui_companion_event_command(event_command command);

/// While the companion has the foreground, the game's window counts as unfocused.
void ui_companion_set_foreground(bool enable);
bool ui_companion_is_on_foreground();
