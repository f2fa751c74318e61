// The boards of the chips that map memory or keep time, and a console that reaches them by its bus.
#pragma once

#include <random>

#include "cores/snes/system/host.h"
#include "cores/snes/system/memory.h"
#include "support/snes_console.h"
#include "support/test_files.h"

namespace test {

inline SnesImage sa1_board(uint32_t size = 0x400000)
{
    return {.size = size, .map_mode = 0x23, .chip_type = 0x35, .ram_size = 5};
}

inline SnesImage sdd1_board(uint32_t size = 0x600000)
{
    return {.size = size, .map_mode = 0x32, .chip_type = 0x45};
}

// With the clock.
inline SnesImage spc7110_board(uint32_t size = 0x300000)
{
    return {.size = size, .header = 0xFFB0, .map_mode = 0x3A, .chip_type = 0xF9};
}

inline SnesImage srtc_board(uint8_t ram_size = 3)
{
    return {.header = 0xFFB0, .map_mode = 0x21, .chip_type = 0x55, .ram_size = ram_size};
}

class ChipConsole : public SnesConsole {
protected:
    static constexpr uint32_t START = 1'000'000'000;
    static inline uint32_t now = START; // the host's time

    void SetUp() override
    {
        now = START; // wherever an earlier test left it
        snes::host_time = [] { return now; };
        SnesConsole::SetUp();
    }

    // A number in successive registers, the lowest byte first.
    static void put(uint32_t address, uint32_t number, int size)
    {
        for (int i = 0; i < size; ++i)
            write(address + i, number >> 8 * i);
    }

    static uint64_t get(uint32_t address, int size)
    {
        uint64_t number = 0;
        for (int i = 0; i < size; ++i)
            number |= uint64_t{read(address + i)} << 8 * i;
        return number;
    }

    // Reads successive addresses, or with a step of 0 one port.
    static Bytes bytes_at(uint32_t address, size_t count, int step = 1)
    {
        Bytes bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = read(address + i * step);
        return bytes;
    }

    // What a DMA transfer to video RAM delivers.
    static Bytes dma(uint32_t source, uint32_t count, bool fixed = false)
    {
        fill(0x2115, {0x80, 0, 0});
        fill(0x4300, {uint8_t(fixed ? 0x09 : 0x01), 0x18});
        put(0x4302, source, 3);
        put(0x4305, count, 2);
        write(0x420B, 1);
        finish_transfers();
        return {snes::Memory.VideoRam, snes::Memory.VideoRam + count};
    }

    // Takes the machine into a fresh run of the core.
    void travel_by_state(const SnesImage &board)
    {
        const Bytes state = save_state();
        restart();
        load(board);
        load_state(state);
    }

    Bytes noise(size_t size)
    {
        Bytes bytes(size);
        for (uint8_t &byte : bytes)
            byte = random();
        return bytes;
    }

    std::mt19937 random{1995};
};

inline Bytes slice(const Bytes &bytes, size_t start, size_t size)
{
    return {bytes.begin() + start, bytes.begin() + start + size};
}

} // namespace test
