// For tests that change the object table or the palette in two ways and compare all that each way
// leaves: a picture of random colours and objects, and the records and picture compared.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "cores/snes/ppu/renderer.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/registers.h"
#include "support/snes_console.h"

namespace test {

// Bytes of three kinds, in the same order on every run.
class SomeBytes {
public:
    uint8_t operator()() { return std::array<uint8_t, 3>{0x00, 0x40, 0x5A}[random() % 3]; }

private:
    std::mt19937 random{1};
};

// The sprites shown at full brightness over the tiles that video RAM holds, with every colour and
// every byte of the object table from `some_byte`.
inline void show_random_objects(SomeBytes &some_byte)
{
    using namespace snes;
    MvxSetByte(0x0F, INIDISP);
    MvxSetByte(0x00, OBSEL);
    MvxSetByte(0x10, TM);
    MvxSetByte(0x00, CGADD);
    for (int i = 0; i < 512; ++i)
        MvxSetByte(some_byte(), CGDATA);
    MvxSetByte(0x00, OAMADDL);
    MvxSetByte(0x00, OAMADDH);
    for (int i = 0; i < 544; ++i)
        MvxSetByte(some_byte(), OAMDATA);
}

// Every object as the renderer has decoded it.
inline auto decoded_objects()
{
    std::vector<std::tuple<int16_t, uint16_t, uint16_t, bool, bool, uint8_t, uint8_t, uint8_t>>
        objects;
    for (const snes::PpuObject &o : snes::PPU.Objects)
        objects.emplace_back(o.PosX, o.PosY, o.TileNumber, o.FlipV, o.FlipH, o.ObjPriority,
                             o.ObjPalette, o.IsLarge);
    return objects;
}

// The frame's picture as the renderer has drawn it.
inline Bytes shown_picture()
{
    const snes::ScreenBuffer screen = snes::MvxScreenBuffer();
    const auto *pixels = reinterpret_cast<const uint8_t *>(screen.pixels);
    return {pixels, pixels + screen.pitch * snes::IPPU.RenderedHeight};
}

} // namespace test
