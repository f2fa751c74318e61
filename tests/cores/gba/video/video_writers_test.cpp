// The renderer keeps copies of the palette, in the frame's format and ready for blending, and
// learns of every write to palette RAM from palette_update; it keeps the affine backgrounds as
// pictures, and learns of every write to VRAM from the pages marked in vram_written. A writer that
// forgot either would leave old colours or old texels on the screen.
#include "support/gba_console.h"

#include "cores/gba/system/video_memory.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <numeric>

namespace {

using namespace gba;

class GbaVideoWriters : public test::GbaConsole {};

// The pages marked, by number.
std::vector<uint32_t> marked_pages()
{
    std::vector<uint32_t> pages;
    for (uint32_t page = 0; page < VRAM_PAGES; ++page)
        if (vram_written.pages[page] != 0)
            pages.push_back(page);
    return vram_written.any != 0 || pages.empty() ? pages : std::vector<uint32_t>{~0u};
}

void clear_vram_marks()
{
    vram_written = {};
}

std::vector<uint32_t> pages_from(uint32_t first, uint32_t count)
{
    std::vector<uint32_t> pages(count);
    std::iota(pages.begin(), pages.end(), first);
    return pages;
}

std::vector<uint32_t> all_pages()
{
    return pages_from(0, VRAM_PAGES);
}

// DMA's controls, without the enable bit.
constexpr uint16_t DESTINATION_DOWN = 1 << 5, DESTINATION_FIXED = 2 << 5, WORDS = 1 << 10;

TEST_F(GbaVideoWriters, TheBusDmaAStateAndAResetTellTheRenderer)
{
    start();
    reg[REG_PC] = 0x08000000;
    const test::bytes state = save_state();
    const struct {
        const char *writer;
        std::function<void()> write;
        bool tells_palette;
        std::vector<uint32_t> pages;
    } cases[] = {
        {"byte", [] { write_memory8(0x05000001, 1); }, true, {}},
        {"halfword", [] { write_memory16(0x050003FE, 1); }, true, {}},
        {"word", [] { write_memory32(0x05FFFFFC, 1); }, true, {}},
        {"byte to video RAM", [] { write_memory8(0x06000401, 1); }, false, {1}},
        {"halfword to video RAM", [] { write_memory16(0x0600FFFE, 1); }, false, {63}},
        {"word to video RAM", [] { write_memory32(0x06017FFC, 1); }, false, {95}},
        {"word in the mirror above", [] { write_memory32(0x0601FC00, 1); }, false, {95}},
        {"word in the next mirror", [] { write_memory32(0x06020800, 1); }, false, {2}},
        {"OAM", [] { write_memory16(0x07000000, 1); }, false, {}},
        {"DMA", [] { start_dma(3, 0x08000000, 0x05000200, 4); }, true, {}},
        {"DMA of words to video RAM",
         [] { start_dma(3, 0x08000000, 0x060003F8, 4, WORDS); },
         false,
         {0, 1}},
        {"DMA of halfwords to video RAM",
         [] { start_dma(3, 0x08000000, 0x06008000, 0x401); },
         false,
         {32, 33, 34}},
        {"DMA of 16 KiB", [] { start_dma(3, 0x02000000, 0x06000000, 0x1000, WORDS); }, false,
         pages_from(0, 16)},
        {"DMA down video RAM",
         [] { start_dma(3, 0x08000000, 0x06000404, 3, DESTINATION_DOWN | WORDS); },
         false,
         {0, 1}},
        {"DMA down from a kilobyte's first unit",
         [] { start_dma(3, 0x08000000, 0x06000800, 2, DESTINATION_DOWN); },
         false,
         {1, 2}},
        {"DMA onto one unit",
         [] { start_dma(3, 0x08000000, 0x06004C02, 5, DESTINATION_FIXED); },
         false,
         {19}},
        {"DMA into the mirror above",
         [] { start_dma(3, 0x08000000, 0x06017FFC, 4); },
         false,
         {64, 95}},
        {"DMA into the next mirror",
         [] { start_dma(3, 0x08000000, 0x0601FFFC, 2, WORDS); },
         false,
         {0, 95}},
        {"state", [&] { EXPECT_TRUE(load_state(state)); }, true, all_pages()},
        {"reset", [] { zelto_reset(); }, true, all_pages()},
    };
    for (const auto &entry : cases) {
        palette_update = 0;
        clear_vram_marks();
        entry.write();
        EXPECT_EQ(palette_update != 0, entry.tells_palette) << entry.writer;
        EXPECT_EQ(marked_pages(), entry.pages) << entry.writer;
    }
}

#if defined(__mips__)
// Each width of store that translated code makes, from code in ROM that stops at `b .`.
TEST_F(GbaVideoWriters, EveryStoreOfTranslatedCodeTellsTheRenderer)
{
    constexpr uint32_t PALETTE = 0xE3A00405;  // mov r0, #0x05000000
    constexpr uint32_t VIDEO = 0xE3A00406;    // mov r0, #0x06000000
    constexpr uint32_t BELOW = 0xE2400004;    // sub r0, r0, #4
    constexpr uint32_t HALF_WAY = 0xE2800902; // add r0, r0, #0x8000
    constexpr uint32_t NOP = 0xE1A00000;
    const struct {
        const char *store;
        uint32_t address, back, store_word;
        bool tells;
        std::vector<uint32_t> pages;
    } cases[] = {
        {"strb", PALETTE, NOP, 0xE5C01000, true, {}},
        {"strh", PALETTE, NOP, 0xE1C010B0, true, {}},
        {"str", PALETTE, NOP, 0xE5801000, true, {}},
        {"strb to video RAM", VIDEO, HALF_WAY, 0xE5C01000, false, {32}},
        {"strh to video RAM", VIDEO, NOP, 0xE1C010B0, false, {0}},
        {"str to video RAM", VIDEO, NOP, 0xE5801000, false, {0}},
        // stmia r0, {r1, r2}: the first word, at the palette's last, comes before the last word
        {"stm", VIDEO, BELOW, 0xE8800006, true, {0}},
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
        clear_vram_marks();
        run(1); // in forced blank, whose lines leave the marks for the first line that is drawn
        EXPECT_EQ(palette_update != 0, entry.tells);
        EXPECT_EQ(marked_pages(), entry.pages);
    }
}
#endif

} // namespace
