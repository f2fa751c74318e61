// A bounded little-endian writer and reader with the same operations, so that a stored record is
// described once for both directions:
//
//     template <typename Io> void transfer(Io &io, timer_record &timer)
//     {
//         io.s32(timer.count);
//         io.u16_array(timer.history);
//     }
//
// An operation names the stored width; the field may be any integer, bool or enumeration. A field
// that does not fit in the buffer is left alone and makes ok() false, but still counts towards
// position(), so a writer over an empty buffer measures a record.
#pragma once

#include "ruzidaze-common/utils/byte_order.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

template <bool is_reader> class record_io {
    using byte = std::conditional_t<is_reader, const uint8_t, uint8_t>;
    using memory = std::conditional_t<is_reader, void, const void>;

public:
    // For the rare step that differs by direction: `if constexpr (Io::reading)`.
    static constexpr bool reading = is_reader;

    record_io() = default;
    explicit record_io(std::span<byte> buffer) : buffer_(buffer) {}

    void u8(auto &field) { scalar<uint8_t>(field); }
    void u16(auto &field) { scalar<uint16_t>(field); }
    void u32(auto &field) { scalar<uint32_t>(field); }
    void u64(auto &field) { scalar<uint64_t>(field); }
    void s8(auto &field) { scalar<int8_t>(field); }
    void s16(auto &field) { scalar<int16_t>(field); }
    void s32(auto &field) { scalar<int32_t>(field); }
    void s64(auto &field) { scalar<int64_t>(field); }

    // One byte; any value but 0 reads as true.
    void boolean(auto &field) { scalar<uint8_t>(field); }

    // Every element of an array, std::array, vector or span, however many dimensions it has.
    void u8_array(auto &&fields) { elements<uint8_t>(fields); }
    void u16_array(auto &&fields) { elements<uint16_t>(fields); }
    void u32_array(auto &&fields) { elements<uint32_t>(fields); }
    void u64_array(auto &&fields) { elements<uint64_t>(fields); }
    void s8_array(auto &&fields) { elements<int8_t>(fields); }
    void s16_array(auto &&fields) { elements<int16_t>(fields); }
    void s32_array(auto &&fields) { elements<int32_t>(fields); }
    void s64_array(auto &&fields) { elements<int64_t>(fields); }

    // A block of memory as it stands.
    void bytes(memory *block, size_t size)
    {
        byte *stored = claim(size);
        if (!stored)
            return;
        if constexpr (reading)
            std::memcpy(block, stored, size);
        else
            std::memcpy(stored, block, size);
    }

    void bytes(auto &&block)
    {
        const std::span view(block);
        static_assert(sizeof(view[0]) == 1, "wider elements need an array operation");
        bytes(view.data(), view.size());
    }

    // Bytes that hold nothing: written as zeros, skipped when read.
    void padding(size_t size)
    {
        [[maybe_unused]] byte *stored = claim(size);
        if constexpr (!reading) {
            if (stored)
                std::memset(stored, 0, size);
        }
    }

    // Pads up to an offset from the start of the buffer; being past it already is a failure.
    void pad_to(size_t offset)
    {
        if (offset < position_)
            fail();
        else
            padding(offset - position_);
    }

    // Lets a transfer function refuse a value that it has read.
    void fail() { ok_ = false; }

    bool ok() const { return ok_; }
    size_t position() const { return position_; }

private:
    // Advances by `size`; null when there is nothing to transfer or it lies outside the buffer.
    byte *claim(size_t size)
    {
        const size_t start = position_;
        position_ += size;
        if (start > buffer_.size() || size > buffer_.size() - start) {
            fail();
            return nullptr;
        }
        return size > 0 ? buffer_.data() + start : nullptr;
    }

    template <typename Stored, typename Field> void scalar(Field &field)
    {
        static_assert(std::is_integral_v<Field> || std::is_enum_v<Field>);
        using bits = std::make_unsigned_t<Stored>;
        byte *stored = claim(sizeof(Stored));
        if (!stored)
            return;
        if constexpr (reading) {
            const auto value = static_cast<Stored>(load_integer<bits, std::endian::little>(stored));
            field = static_cast<Field>(value);
        } else {
            store_integer<bits, std::endian::little>(stored, static_cast<bits>(field));
        }
    }

    template <typename Stored, typename Fields> void elements(Fields &fields)
    {
        if constexpr (std::is_scalar_v<Fields>) {
            scalar<Stored>(fields);
        } else {
            for (auto &field : fields)
                elements<Stored>(field);
        }
    }

    std::span<byte> buffer_;
    size_t position_ = 0;
    bool ok_ = true;
};

using record_writer = record_io<false>;
using record_reader = record_io<true>;
