// Calling an operation that a driver table may leave out.
#pragma once

#include <type_traits>

// Calls `table->*operation` with the driver's data and the arguments, when there is a table, data
// and such an operation. Otherwise the result is the empty value of its type: false, 0 or null. An
// operation without a result gives whether it was called.
template <typename Table, typename Result, typename... Parameters, typename... Arguments>
auto optional_call(const Table *table, Result (*Table::*operation)(void *, Parameters...),
                   void *data, Arguments... arguments)
{
    const bool present = table && data && table->*operation;
    if constexpr (std::is_void_v<Result>) {
        if (present)
            (table->*operation)(data, arguments...);
        return present;
    } else {
        return present ? (table->*operation)(data, arguments...) : Result{};
    }
}
