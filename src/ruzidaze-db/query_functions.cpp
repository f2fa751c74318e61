#include "ruzidaze-db/query_functions.h"

#include "ruzidaze-common/compat/fnmatch.h"

#include <algorithm>

namespace {

using argument_list = std::span<const query_argument>;

bool is_integer(const vmsgpack_dom_value &value)
{
    return value.type == RDT_INT || value.type == RDT_UINT;
}

bool is_literal(const query_argument &argument, vmsgpack_dom_type type)
{
    return !argument.func && argument.value.type == type;
}

bool accepts(const query_argument &argument, const vmsgpack_dom_value &input)
{
    if (argument.func)
        return argument.func(input, argument.arguments);
    // A number is a signed literal, and means the same as its unsigned twin in a record.
    if (is_literal(argument, RDT_INT) && is_integer(input))
        return argument.value.number == input.number;
    return vmsgpack_dom_value_cmp(argument.value, input) == 0;
}

bool func_is_true(const vmsgpack_dom_value &input, argument_list arguments)
{
    return arguments.empty() && input.type == RDT_BOOL && input.number != 0;
}

bool func_or(const vmsgpack_dom_value &input, argument_list arguments)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const query_argument &argument) { return accepts(argument, input); });
}

bool func_and(const vmsgpack_dom_value &input, argument_list arguments)
{
    return !arguments.empty() &&
           std::all_of(arguments.begin(), arguments.end(),
                       [&](const query_argument &argument) { return accepts(argument, input); });
}

// No bound is negative, so a negative input, taken as unsigned, is rightly above them all.
bool func_between(const vmsgpack_dom_value &input, argument_list arguments)
{
    return arguments.size() == 2 && is_literal(arguments[0], RDT_INT) &&
           is_literal(arguments[1], RDT_INT) && is_integer(input) &&
           input.number >= arguments[0].value.number && input.number <= arguments[1].value.number;
}

bool func_glob(const vmsgpack_dom_value &input, argument_list arguments)
{
    return arguments.size() == 1 && is_literal(arguments[0], RDT_STRING) &&
           input.type == RDT_STRING &&
           vl_fnmatch(arguments[0].value.bytes, input.bytes.c_str()) == VL_FNM_MATCH;
}

struct registered_func {
    std::string_view name;
    kesta_query_func func;
};

constexpr registered_func registered_functions[] = {
    {"is_true", func_is_true}, {"or", func_or},     {"and", func_and},
    {"between", func_between}, {"glob", func_glob},
};

} // namespace

kesta_query_func query_find_function(std::string_view identifier)
{
    for (const registered_func &function : registered_functions) {
        if (function.name.starts_with(identifier))
            return function.func;
    }
    return nullptr;
}

bool func_all_map(const vmsgpack_dom_value &input, std::span<const query_argument> arguments)
{
    static const vmsgpack_dom_value absent;
    if (input.type != RDT_MAP)
        return true;

    for (size_t key = 0; key < arguments.size(); key += 2) {
        const vmsgpack_dom_value *field = vmsgpack_dom_value_map_value(input, arguments[key].value);
        if (!accepts(arguments[key + 1], field ? *field : absent))
            return false;
    }
    return true;
}
