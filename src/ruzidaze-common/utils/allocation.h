// Growing a vector or string to a size that comes from outside. Without exceptions a container ends
// the process when memory runs out, which a large file must not be able to cause. These functions
// are false, with nothing changed, when that much memory is not to be had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <typename Container> [[nodiscard]] bool try_reserve(Container &container, uint64_t count)
{
    if (count <= container.capacity())
        return true;
    if (count > container.max_size())
        return false;

    const auto wanted = static_cast<size_t>(count);
    void *probe = ::operator new(wanted * sizeof(typename Container::value_type), std::nothrow);
    if (!probe)
        return false;
    ::operator delete(probe);
    container.reserve(wanted);
    return true;
}

template <typename Container> [[nodiscard]] bool try_resize(Container &container, uint64_t count)
{
    if (!try_reserve(container, count))
        return false;
    container.resize(static_cast<size_t>(count));
    return true;
}

// The same for a buffer that is reused: one that is large enough already stays as it is.
template <typename Container> [[nodiscard]] bool try_grow(Container &container, uint64_t count)
{
    return count <= container.size() || try_resize(container, count);
}

// For a container that grows by single elements.
template <typename Container>
[[nodiscard]] bool try_push_back(Container &container, typename Container::value_type element)
{
    const uint64_t size = container.size();
    if (size == container.capacity() && !try_reserve(container, 2 * size + 1))
        return false;
    container.push_back(std::move(element));
    return true;
}
