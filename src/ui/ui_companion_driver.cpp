/*
 * Passes calls on to the companion that ui_companion_driver_init_first selects, through one
 * template that skips the call when there is no companion or it lacks the operation. Before that
 * selection and after ui_companion_driver_free, notifications therefore do nothing. The foreground
 * flag is merely stored and does not reach the companion.
 */
#include "ui/ui_companion_driver.h"

#include "runtime/config/settings.h"
#include "runtime/driver_table.h"

namespace {

const ui_companion_driver_t *const companion_drivers[] = {&ui_companion_null};

const ui_companion_driver_t *companion = nullptr;
bool on_foreground = false;

template <typename Operation, typename... Arguments>
void call_companion(Operation ui_companion_driver_t::*operation, Arguments... arguments)
{
    // The operation is a field that holds a function pointer, so one that is left null is skipped.
    // Its first argument is null in every call made here.
    if (companion && companion->*operation)
        (companion->*operation)(nullptr, arguments...);
}

} // namespace

void ui_companion_driver_init_first()
{
    // Must precede the toggle, which does nothing while no companion is set.
    companion = companion_drivers[0];
    if (config_get_ptr()->ui.companion_start_on_boot)
        ui_companion_driver_toggle();
}

void ui_companion_driver_deinit()
{
    // Leaves the companion selected. After ui_companion_driver_free this call would reach nobody,
    // so it has to come first.
    call_companion(&ui_companion_driver_t::deinit);
}

void ui_companion_driver_free()
{
    companion = nullptr;
}

const ui_companion_driver_t *ui_companion_get_ptr()
{
    return companion;
}

const ui_companion_driver_t *ui_companion_find_driver(const std::string &ident)
{
    return driver_table_find(companion_drivers, ident);
}

void ui_companion_driver_toggle()
{
    call_companion(&ui_companion_driver_t::toggle);
}

void ui_companion_driver_notify_refresh()
{
    call_companion(&ui_companion_driver_t::notify_refresh);
}

void ui_companion_driver_notify_list_loaded(file_list_t *list, file_list_t *menu_list)
{
    call_companion(&ui_companion_driver_t::notify_list_loaded, list, menu_list);
}

void ui_companion_driver_notify_content_loaded()
{
    call_companion(&ui_companion_driver_t::notify_content_loaded);
}

void ui_companion_event_command(event_command command)
{
    call_companion(&ui_companion_driver_t::event_command, command);
}

void ui_companion_set_foreground(bool enable)
{
    on_foreground = enable;
}

bool ui_companion_is_on_foreground()
{
    return on_foreground;
}
