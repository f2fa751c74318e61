// The steps that the frontend's `_ctl` dispatchers have in common. Each gives the request's answer.
#pragma once

#include <type_traits>

// Calls `action`; the answer is its result, or true when it has none.
template <typename Action, typename... Arguments>
bool ctl_call(Action action, Arguments &&...arguments)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Action, Arguments...>>) {
        action(arguments...);
        return true;
    } else {
        return action(arguments...);
    }
}

// Calls `action` with the record that `data` points to; false without one.
template <typename Record, typename Action> bool ctl_with(void *data, Action action)
{
    return data && ctl_call(action, *static_cast<Record *>(data));
}

// Calls `action` with the C text that `data` is; false without one.
template <typename Action> bool ctl_with_text(void *data, Action action)
{
    return data && ctl_call(action, static_cast<const char *>(data));
}

// Hands `value` to the caller; false when there is nowhere to put it.
template <typename Value> bool ctl_answer(void *data, Value value)
{
    return ctl_with<Value>(data, [&](Value &answer) { answer = value; });
}

// Takes the caller's value; false without one.
template <typename Value, typename Target> bool ctl_take(void *data, Target &target)
{
    return ctl_with<Value>(data, [&](const Value &value) { target = value; });
}

template <typename Flag> bool ctl_set(Flag &flag, bool value)
{
    flag = value;
    return true;
}
