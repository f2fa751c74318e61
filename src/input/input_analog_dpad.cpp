// A stick as the D-pad: for a while the D-pad's binds borrow the stick's half-axes.
#include "input/input_driver.h"

#include "input/input_joypad.h"
#include "runtime/config/settings.h"

#include <utility>

namespace {

constexpr unsigned DPAD[] = {ZELTO_DEVICE_ID_JOYPAD_UP, ZELTO_DEVICE_ID_JOYPAD_DOWN,
                             ZELTO_DEVICE_ID_JOYPAD_LEFT, ZELTO_DEVICE_ID_JOYPAD_RIGHT};

// Pushing a table twice would lose its own axes, so only the outermost pair acts, and it notes
// which users' and which pads' tables it has changed.
unsigned nesting = 0;
std::array<bool, INPUT_MAX_USERS> user_pushed = {};
// By pad and not by user, since two users may share one pad's table.
std::array<bool, INPUT_MAX_PADS> pad_pushed = {};

// The flag's old value decides: for a pad shared by two users, only the first user's mode takes
// effect.
void push_once(input_bind_table &binds, unsigned mode, bool &pushed)
{
    if (!std::exchange(pushed, true))
        input_push_analog_dpad(binds, mode);
}

void pop_if_pushed(input_bind_table &binds, bool &pushed)
{
    if (std::exchange(pushed, false))
        input_pop_analog_dpad(binds);
}

} // namespace

void input_push_analog_dpad(input_bind_table &binds, unsigned mode)
{
    // Saved before any early return, so a pop is right even when nothing was borrowed.
    for (const unsigned id : DPAD)
        binds[id].orig_joyaxis = binds[id].joyaxis;

    const auto stick = input_analog_dpad_stick(mode);
    if (!stick)
        return;
    const input_stick_binds x = *input_conv_analog_id_to_bind_id(*stick, ZELTO_DEVICE_ID_ANALOG_X);
    const input_stick_binds y = *input_conv_analog_id_to_bind_id(*stick, ZELTO_DEVICE_ID_ANALOG_Y);
    const auto is_bound = [&](input_stick_binds axis) {
        // Two equal halves mean an unbound axis, as when both are JOYAXIS_NONE.
        return binds[axis.minus].joyaxis != binds[axis.plus].joyaxis;
    };
    if (!is_bound(x) || !is_bound(y))
        return;

    // Up is the negative half of Y: with the stick on axis 1 it becomes 0x0001FFFF. Keys and
    // joypad buttons of the D-pad are untouched and keep working.
    binds[ZELTO_DEVICE_ID_JOYPAD_UP].joyaxis = binds[y.minus].joyaxis;
    binds[ZELTO_DEVICE_ID_JOYPAD_DOWN].joyaxis = binds[y.plus].joyaxis;
    binds[ZELTO_DEVICE_ID_JOYPAD_LEFT].joyaxis = binds[x.minus].joyaxis;
    binds[ZELTO_DEVICE_ID_JOYPAD_RIGHT].joyaxis = binds[x.plus].joyaxis;
}

// Needs an earlier push; without one the saved axes are stale or JOYAXIS_NONE.
void input_pop_analog_dpad(input_bind_table &binds)
{
    for (const unsigned id : DPAD)
        binds[id].joyaxis = binds[id].orig_joyaxis;
}

void input_push_analog_dpad_all()
{
    // Counted even when nothing is done, so that every push has its pop.
    if (nesting++ > 0)
        return;
    input_settings &input = config_get_ptr()->input;
    for (unsigned user = 0; user < input_user_count(); user++) {
        const unsigned mode = input.analog_dpad_mode[user];
        if (!input_analog_dpad_stick(mode))
            continue;
        push_once(input.binds[user], mode, user_pushed[user]);
        if (const auto pad = input_joypad_of_user(user))
            push_once(input.autoconf_binds[*pad], mode, pad_pushed[*pad]);
    }
}

void input_pop_analog_dpad_all()
{
    // Must follow a push, since the unsigned count would wrap below 0.
    if (--nesting > 0)
        return;
    input_settings &input = config_get_ptr()->input;
    // Goes through all tables by their flags, because the user count, the modes or the pads' users
    // may have changed since the push.
    for (unsigned user = 0; user < INPUT_MAX_USERS; user++)
        pop_if_pushed(input.binds[user], user_pushed[user]);
    for (unsigned pad = 0; pad < INPUT_MAX_PADS; pad++)
        pop_if_pushed(input.autoconf_binds[pad], pad_pushed[pad]);
}
