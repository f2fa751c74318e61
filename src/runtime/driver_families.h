// The register of the driver families, for code that treats them all alike.
#pragma once

#include "runtime/special_lists.h"

#include <span>
#include <string_view>

struct driver_family {
    std::string_view label; ///< Empty for a family that no setting chooses from.
    string_list_type list;
    const char *(*find_ident)(int index); ///< Null past the end of the table.
};

std::span<const driver_family> driver_families();
