// Growing a container to a size that comes from outside. Without exceptions a container ends the
// process when memory runs out, which a large file must not be able to cause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Resizes a vector or string; false, with nothing changed, when that much memory is not to be had.
template <typename Container> [[nodiscard]] bool try_resize(Container &container, uint64_t count)
{
    if (count > container.max_size())
        return false;
    const auto wanted = static_cast<size_t>(count);
    if (wanted > container.capacity()) {
        void *probe = ::operator new(wanted * sizeof(typename Container::value_type), std::nothrow);
        if (!probe)
            return false;
        ::operator delete(probe);
        container.reserve(wanted);
    }
    container.resize(wanted);
    return true;
}
