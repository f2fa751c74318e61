// The picture unit on its own, with the test in the place of the main loop. Whatever is written to
// its registers is also noted, undecoded, for the reference picture.
#pragma once

#include "cores/snes/ppu/renderer.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"
#include "reference_picture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace snes {

// Keeps two sides in step: the emulated unit, and a plain copy in memories and registers from
// which the reference draws. The helpers below change both. Only the registers are kept by line,
// so matches_reference() suits frames during which video memory, palette and objects stay as they
// are.
class PictureUnit : public testing::Test {
protected:
    using Pixels = std::vector<uint16_t>;

    PictureMemories memories;
    LineRegisters registers;
    std::vector<LineRegisters> lines; ///< as they stood on each line of the last frame
    std::mt19937 random{1};

    void SetUp() override
    {
        ASSERT_TRUE(MvxInitMemory());
        power_on(true);
    }

    void TearDown() override { MvxDeinitMemory(); }

    // Leaves memories as it was, so a test that powers on again has to fill it anew before it
    // compares pictures.
    void power_on(bool hires_output)
    {
        Settings = {};
        Settings.HiResOutput = hires_output;
        MvxInitGFX();
        MvxResetPPU();
        registers = {};
        write(WH0, 0);
        write(WH2, 0);
        write(INIDISP, INIDISP_FORCED_BLANK);
        write(INIDISP, FULL_BRIGHTNESS);
        // The address now steps after the high byte. set_vram_word() relies on this: otherwise its
        // high byte would go to the next word.
        write(VMAIN, 0x80);
    }

    void write(int address, uint8_t value)
    {
        registers[address] = value;
        MvxSetPPU(value, address);
    }

    // Low byte first. registers[address] ends up with the high byte alone, which is why the
    // callers note the whole value themselves.
    void write_twice(int address, uint16_t value)
    {
        write(address, value);
        write(address, value >> 8);
    }

    void scroll(int layer, uint16_t x, uint16_t y)
    {
        write_twice(BG1HOFS + 2 * layer, registers.hofs[layer] = x);
        write_twice(BG1VOFS + 2 * layer, registers.vofs[layer] = y);
    }

    void set_matrix(std::array<int, 6> matrix)
    {
        for (size_t i = 0; i < matrix.size(); i++)
            write_twice(M7MATRIXA + i, registers.matrix[i] = matrix[i]);
    }

    void set_fixed_colour(uint16_t colour)
    {
        registers.fixed_colour = colour;
        // Bits 5 to 7 of each byte pick red, green or blue: 0x3DEF goes out as 0x2F, 0x4F and
        // 0x8F.
        for (int component = 0; component < 3; component++)
            write(COLDATA, 0x20 << component | (colour >> 5 * component & 31));
    }

    void set_colour(uint8_t index, uint16_t colour)
    {
        write(CGADD, index);
        write_twice(CGDATA, memories.cgram[index] = colour);
        // Noted by line, so the backdrop may change during a frame, unlike the other colours.
        if (index == 0)
            registers.backdrop = colour;
    }

    void set_vram_word(uint16_t address, uint16_t word)
    {
        write(VMADDL, address);
        write(VMADDH, address >> 8);
        write(VMDATAL, memories.vram[2 * address] = word);
        write(VMDATAH, memories.vram[2 * address + 1] = word >> 8);
    }

    void upload_oam()
    {
        write(OAMADDL, 0);
        // Also turns priority rotation off, so a test that wants it has to set it after the
        // upload.
        write(OAMADDH, 0);
        for (const uint8_t byte : memories.oam)
            write(OAMDATA, byte);
    }

    /// Has blank, sparse and dense stretches, so that layers show through each other.
    void randomise_memories()
    {
        for (int address = 0, density = 0; address < 0x8000; address++) {
            if (address % 32 == 0)
                density = random() % 4;
            const uint32_t bits = random();
            // Sparse words have each bit set about one time in eight; two of the four choices are
            // dense.
            const uint32_t words[] = {0, bits & bits >> 8 & bits >> 16, bits, bits};
            set_vram_word(address, words[density]);
        }
        // From 1 to 0x7FFF, so that no entry is black.
        for (int index = 0; index < COLOUR_COUNT; index++)
            set_colour(index, 1 + random() % 0x7FFF);
        std::ranges::generate(memories.oam, std::ref(random));
        upload_oam();
    }

    void run_frame(const std::function<void(int line)> &before_line = [](int) {})
    {
        lines.clear();
        MvxStartScreenRefresh();
        for (int line = 0; line < PPU.ScreenHeight; line++) {
            // Comes before the registers are noted, so that what it writes already counts for this
            // line.
            before_line(line);
            lines.push_back(registers);
            RenderLine(line);
        }
        MvxEndScreenRefresh();
    }

    static Pixels screen_line(int y)
    {
        const ScreenBuffer screen = MvxScreenBuffer();
        // The pitch is in bytes, the pointer steps in pixels.
        const uint16_t *first = screen.pixels + y * screen.pitch / sizeof(uint16_t);
        return {first, first + IPPU.RenderedWidth};
    }

    /// Compares the last frame with the reference, enlarged to the frame's size.
    testing::AssertionResult matches_reference() const
    {
        const int fields = IPPU.RenderedHeight / lines.size();
        for (int y = 0; y < IPPU.RenderedHeight; y++) {
            const Pixels drawn = screen_line(y);
            const Pixels expected =
                reference_line(memories, lines[y / fields], y / fields, y % fields);
            for (size_t x = 0; x < drawn.size(); x++) {
                // Stretches a reference of 256 pixels over 512 drawn ones: pixel 301 is compared
                // with 150.
                if (drawn[x] != expected[x * expected.size() / drawn.size()])
                    return testing::AssertionFailure() << "at " << x << ", " << y << " in mode "
                                                       << lines[y / fields][BGMODE] % 8;
            }
        }
        return testing::AssertionSuccess();
    }
};

} // namespace snes
