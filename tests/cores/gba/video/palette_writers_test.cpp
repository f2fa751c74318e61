// The renderer keeps copies of the palette, in the frame's format and ready for blending, and
// learns of every write to palette RAM from palette_update. A writer that forgot it would leave old
// colours on the screen.
#include "support/gba_console.h"

#include "cores/gba/system/video_memory.h"
#include "ruzidaze-common/utils/byte_order.h"

namespace {

using namespace gba;

class GbaPaletteWriters : public test::GbaConsole {};

TEST_F(GbaPaletteWriters, TheBusDmaAStateAndAResetTellTheRenderer)
{
    start();
    reg[REG_PC] = 0x08000000;
    const test::bytes state = save_state();
    const struct {
        const char *writer;
        std::function<void()> write;
        bool tells;
    } cases[] = {
        {"byte", [] { write_memory8(0x05000001, 1); }, true},
        {"halfword", [] { write_memory16(0x050003FE, 1); }, true},
        {"word", [] { write_memory32(0x05FFFFFC, 1); }, true},
        {"video RAM", [] { write_memory32(0x06000000, 1); }, false},
        {"OAM", [] { write_memory16(0x07000000, 1); }, false},
        {"DMA", [] { start_dma(3, 0x08000000, 0x05000200, 4); }, true},
        {"DMA to video RAM", [] { start_dma(3, 0x08000000, 0x06000000, 4); }, false},
        {"state", [&] { EXPECT_TRUE(load_state(state)); }, true},
        {"reset", [] { zelto_reset(); }, true},
    };
    for (const auto &entry : cases) {
        palette_update = 0;
        entry.write();
        EXPECT_EQ(palette_update != 0, entry.tells) << entry.writer;
    }
}

#if defined(__mips__)
// Each width of store that translated code makes, from code in ROM that stops at `b .`.
TEST_F(GbaPaletteWriters, EveryStoreOfTranslatedCodeTellsTheRenderer)
{
    constexpr uint32_t PALETTE = 0xE3A00405; // mov r0, #0x05000000
    constexpr uint32_t VIDEO = 0xE3A00406;   // mov r0, #0x06000000
    constexpr uint32_t BELOW = 0xE2400004;   // sub r0, r0, #4
    constexpr uint32_t NOP = 0xE1A00000;
    const struct {
        const char *store;
        uint32_t address, back, store_word;
        bool tells;
    } cases[] = {
        {"strb", PALETTE, NOP, 0xE5C01000, true},
        {"strh", PALETTE, NOP, 0xE1C010B0, true},
        {"str", PALETTE, NOP, 0xE5801000, true},
        {"str to video RAM", VIDEO, NOP, 0xE5801000, false},
        // stmia r0, {r1, r2}: the first word, at the palette's last, comes before the last word
        {"stm", VIDEO, BELOW, 0xE8800006, true},
    };
    use_real_processor();
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.store);
        test::bytes image = make_image();
        const uint32_t code[] = {0xEA00002E, // b 0xC0, past the header
                                 entry.address, entry.back,       0xE3A0101F,
                                 0xE3A0201F,    entry.store_word, 0xEAFFFFFE};
        store_le32(&image[0], code[0]);
        for (uint32_t i = 1; i < std::size(code); ++i)
            store_le32(&image[0xC0 + 4 * (i - 1)], code[i]);
        start(image);
        palette_update = 0;
        run(1); // in forced blank, whose lines leave the flag for the first line that is drawn
        EXPECT_EQ(palette_update != 0, entry.tells);
    }
}
#endif

} // namespace
