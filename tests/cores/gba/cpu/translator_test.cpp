// The translator as a producer of data, which any host can check.
#include "cores/gba/cpu/block_scan.h"
#include "cores/gba/cpu/code_cache.h"
#include "cores/gba/cpu/mips_emitter.h"
#include "cores/gba/cpu/runtime.h"
#include "support/gba_console.h"

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using namespace gba;
using enum instruction_set;

TEST(GbaEmitter, AgreesWithTheAssembler)
{
    using namespace mips32;
    uint32_t words[64];
    emitter e(words);
    e.addu(v0, a3, t9), e.subu(at, s1, fp), e.and_(t0, t1, t2), e.or_(t3, t4, t5);
    e.xor_(s4, s5, s6), e.nor(gp, a0, zero), e.slt(s7, a1, a2), e.sltu(s6, v1, t8);
    e.movz(a0, zero, at), e.movn(s6, at, a1), e.addiu(s1, s1, -5), e.slti(s7, t0, -1);
    e.sltiu(s5, t0, 1), e.andi(a1, t1, 255), e.xori(s6, s6, 1), e.li(a0, 0x12345678);
    e.sll(a0, t0, 1), e.srl(a0, t0, 2), e.sra(a0, t0, 3), e.rotr(a0, t0, 31);
    e.sllv(a0, t0, a1), e.srlv(a0, t0, a1), e.srav(a0, t0, a1), e.rotrv(a0, t0, a1);
    e.ext(s6, t0, 31, 1), e.ins(a2, t0, 3, 2), e.mul(t0, t1, t2), e.madd(t0, t1), e.maddu(t0, t1);
    e.clz(at, t3);
    e.mult(t0, t1), e.multu(t0, t1), e.div(t0, t1), e.mfhi(t0), e.mthi(t1), e.mflo(t2), e.mtlo(t3);
    e.lw(t0, -4, a2), e.sw(t1, 60, a2), e.j(0x0ABCDEF0), e.jal(0x00400010);
    uint32_t *label = e.here();
    for (uint32_t *branch : {e.beq(s4, s7), e.bne(at, zero), e.bgez(s1), e.bltzal(s1)})
        emitter::aim(branch, label);

    test::write_file("words.s", R"(.set noreorder; .set noat
        addu $2,$7,$25; subu $1,$17,$30; and $8,$9,$10; or $11,$12,$13
        xor $20,$21,$22; nor $28,$4,$0; slt $23,$5,$6; sltu $22,$3,$24
        movz $4,$0,$1; movn $22,$1,$5; addiu $17,$17,-5; slti $23,$8,-1
        sltiu $21,$8,1; andi $5,$9,255; xori $22,$22,1; li $4,0x12345678
        sll $4,$8,1; srl $4,$8,2; sra $4,$8,3; rotr $4,$8,31
        sllv $4,$8,$5; srlv $4,$8,$5; srav $4,$8,$5; rotrv $4,$8,$5
        ext $22,$8,31,1; ins $6,$8,3,2; mul $8,$9,$10; madd $8,$9; maddu $8,$9
        clz $1,$11
        mult $8,$9; multu $8,$9; div $0,$8,$9; mfhi $8; mthi $9; mflo $10; mtlo $11
        lw $8,-4($6); sw $9,60($6); j 0x0ABCDEF0; jal 0x00400010
        1: beq $20,$23,1b; bne $1,$0,1b; bgez $17,1b; bltzal $17,1b
)");
    ASSERT_EQ(std::system("mipsel-linux-gnu-as -mips32r2 -o words.o words.s && "
                          "mipsel-linux-gnu-objcopy -O binary -j .text words.o words"),
              0);
    const test::bytes assembled = test::read_bytes("words");
    std::vector<uint32_t> expected(e.here() - words);
    ASSERT_GE(assembled.size(), 4 * expected.size());
    std::memcpy(expected.data(), assembled.data(), 4 * expected.size());
    EXPECT_EQ(std::vector(words, e.here()), expected);
}

class GbaTranslator : public test::GbaConsole {
protected:
    static constexpr uint32_t NOP = 0xE1A00000, RETURN = 0xE12FFF1E;

    static void place(uint32_t address, const std::vector<uint32_t> &code)
    {
        for (size_t index = 0; index < code.size(); ++index)
            write_memory32(address + 4 * index, code[index]);
    }
};

TEST_F(GbaTranslator, TakesAnyBytesForCodeAndOutlivesFullCaches)
{
    std::mt19937 random;
    test::bytes image(0x400000);
    std::ranges::generate(image, std::ref(random));
    image[3] = 0xEA;
    start(image);
    std::ranges::generate(ewram_data, std::ref(random));
    std::ranges::generate(vram, std::ref(random));

    const uint32_t flushes = translation_flush_count;
    for (uint32_t count = 0; translation_flush_count < flushes + 2; ++count) {
        constexpr uint32_t starts[] = {0x08000000, 0x02C00000, 0x06C00000};
        const uint32_t address = (starts[count % 3] + random() % image.size()) & ~3u;
        const uint32_t entry =
            count % 2 ? block_lookup_address_thumb(address) : block_lookup_address_arm(address);
        ASSERT_EQ(find_block(address, count % 2 ? thumb : arm), entry);
    }
}

TEST_F(GbaTranslator, AWriteForgetsItsOwnBlockAndTheSameCodeIsNotTranslatedTwice)
{
    start();
    constexpr uint32_t FIRST = 0x02000100, SECOND = FIRST + 8, THIRD = SECOND + 12;
    place(FIRST, {NOP, RETURN, NOP, NOP, RETURN, NOP, RETURN});
    for (const uint32_t address : {FIRST, SECOND + 4, THIRD})
        block_lookup_address_arm(address);
    const uint32_t entry = block_lookup_address_arm(SECOND);

    EXPECT_EQ(start_dma(3, SECOND + 8, SECOND + 8, 1), CPU_ALERT_SMC);
    EXPECT_EQ(start_dma(3, SECOND + 8, SECOND + 8, 1), CPU_ALERT_NONE);
    EXPECT_FALSE(find_block(SECOND, arm) || find_block(SECOND + 4, arm));
    EXPECT_TRUE(find_block(FIRST, arm) && find_block(THIRD, arm));
    EXPECT_EQ(block_lookup_address_arm(SECOND), entry);

    ASSERT_TRUE(load_state(save_state()));
    EXPECT_FALSE(find_block(FIRST, arm));
}

// Code that stops to step at an instruction goes on in the block that steps of the block that it
// ran, which is translated once and holds while its code does.
TEST_F(GbaTranslator, ABlockThatStepsIsEnteredWhereThePlainCodeStoppedAndFollowsChangedCode)
{
    start();
    constexpr uint32_t CODE = 0x02000100, MOVE_R1 = 0xE1A01001;
    place(CODE, {NOP, NOP, NOP, RETURN, MOVE_R1});
    const uint32_t inside = stepped_block_at(CODE + 8, CODE);
    EXPECT_EQ(stepped_block_start, CODE);
    EXPECT_EQ(stepped_block_at(CODE + 8, CODE), inside);
    EXPECT_LT(stepped_block_at(CODE, CODE), inside) << "the same block, from its start";

    // Where the block that ran does not hold the address, or is no block, one starts there.
    for (const uint32_t running : {CODE + 12, CODE + 2, 0xFFFFFFF0u}) {
        EXPECT_NE(stepped_block_at(CODE + 8, running), inside) << std::hex << running;
        EXPECT_EQ(stepped_block_start, CODE + 8);
    }

    EXPECT_EQ(start_dma(3, CODE, CODE + 4, 1), CPU_ALERT_SMC); // the same code again
    EXPECT_EQ(stepped_block_at(CODE + 8, CODE), inside);
    EXPECT_EQ(start_dma(3, CODE + 16, CODE + 4, 1), CPU_ALERT_SMC);
    EXPECT_NE(stepped_block_at(CODE + 8, CODE), inside);
    EXPECT_EQ(stepped_block_start, CODE);
}

// The cartridge's blocks that step lie in the read-only cache, which RAM code's many flushes of
// the writable one leave alone; and blocks whose keys meet in the table share it.
TEST_F(GbaTranslator, BlocksThatStepAreTranslatedOnceWhileTheirCodeHolds)
{
    start(make_image(0x40000));
    constexpr uint32_t FIRST = 0x08001000, BLOCKS = 100, STRIDE = 0x40;
    std::vector<uint32_t> entries;
    for (uint32_t address = FIRST; address < FIRST + BLOCKS * STRIDE; address += STRIDE)
        entries.push_back(stepped_block_at(address, address));
    const auto expect_kept = [&](const char *after) {
        for (uint32_t block = 0; block < BLOCKS; ++block) {
            const uint32_t address = FIRST + block * STRIDE;
            EXPECT_EQ(stepped_block_at(address, address), entries[block])
                << std::hex << address << " after " << after;
        }
    };
    expect_kept("the others");
    // Addresses 64 MiB apart, in the cartridge and its mirror, meet in the table's hash.
    const uint32_t first = stepped_block_at(FIRST, FIRST);
    const uint32_t mirrored = stepped_block_at(FIRST + 0x04000000, FIRST + 0x04000000);
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_EQ(stepped_block_at(FIRST, FIRST), first) << turn;
        EXPECT_EQ(stepped_block_at(FIRST + 0x04000000, FIRST + 0x04000000), mirrored) << turn;
    }

    std::mt19937 random;
    std::ranges::generate(ewram_data, std::ref(random));
    const uint32_t flushes = translation_flush_count;
    for (uint32_t count = 0; translation_flush_count == flushes; ++count)
        block_lookup_address_arm((0x02000000 + random() % EWRAM_SIZE) & ~3u);
    expect_kept("a flush of RAM code");
}

// Past the regions nothing answers and every read is 0: code that has gone astray there slides on
// through zeros, whose translation serves every address of the slide.
TEST_F(GbaTranslator, CodeThatSlidesThroughSilentMemoryIsTranslatedOnce)
{
    start();
    const uint32_t flushes = translation_flush_count;
    const uint32_t arm_entry = block_lookup_address_arm(0x20000000);
    const uint32_t thumb_entry = block_lookup_address_thumb(0x20000002);
    for (uint32_t address = 0x20001000; address < 0x20001000 + 3000 * 0x1000; address += 0x1000) {
        ASSERT_EQ(block_lookup_address_arm(address), arm_entry) << std::hex << address;
        ASSERT_EQ(block_lookup_address_thumb(address + 2), thumb_entry) << std::hex << address;
        ASSERT_EQ(stepped_block_at(address, address), stepped_block_at(0x20000000, 0));
    }
    EXPECT_EQ(translation_flush_count, flushes);
    // Short of a region's end a block is shorter, and its own.
    EXPECT_NE(block_lookup_address_arm(0x20FFF000 + 4), arm_entry);
}

// Palette RAM and OAM repeat through their regions, and a block that leaves only by falling through
// or by an indirect branch does the same in every copy: one translation serves the copies while
// their words hold.
TEST_F(GbaTranslator, CodeThatSlidesThroughCopiesOfPaletteRamOrOamIsTranslatedOnce)
{
    start();
    for (const uint32_t region : {0x05000000u, 0x07000000u}) {
        SCOPED_TRACE(region);
        place(region + 0x100, {NOP, 0xE5910000}); // and ldr r0, [r1]
        const uint32_t flushes = translation_flush_count;
        const uint32_t entry = block_lookup_address_arm(region + 0x100);
        const uint32_t stepping = stepped_block_at(region + 0x100, 0);
        for (uint32_t copy = region + 0x1100; copy < region + 0x800000; copy += 0x1000) {
            ASSERT_EQ(block_lookup_address_arm(copy), entry) << std::hex << copy;
            ASSERT_EQ(stepped_block_at(copy, 0), stepping) << std::hex << copy;
        }
        EXPECT_EQ(translation_flush_count, flushes);

        place(region + 0x520, {RETURN}); // in every copy, as the memory repeats
        const uint32_t changed = block_lookup_address_arm(region + 0x2100);
        EXPECT_NE(changed, entry);
        EXPECT_EQ(block_lookup_address_arm(region + 0x3100), changed);
        place(region + 0x520, {0});
        EXPECT_NE(block_lookup_address_arm(region + 0x2100), changed);
        // A block with a branch goes where it lies, and is its own in every copy.
        place(region + 0x100, {0xEAFFFFFE}); // b .
        EXPECT_NE(block_lookup_address_arm(region + 0x1100),
                  block_lookup_address_arm(region + 0x100));
    }
}

TEST_F(GbaTranslator, ABlockThatPassesTheCutOfAnotherIsForgottenWhole)
{
    start();
    constexpr uint32_t CODE = 0x02000000, CUT = CODE + 4 * MAX_BLOCK_SIZE;
    place(CUT + 40, {RETURN});
    block_lookup_address_arm(CUT - 40);
    block_lookup_address_arm(CODE);
    partial_clear_metadata(CUT + 20);
    EXPECT_FALSE(find_block(CUT - 40, arm));
}

// However often a game makes the translator cut its blocks short, nothing is printed.
TEST_F(GbaTranslator, CutsLongBlocksInSilence)
{
    start();
    constexpr uint32_t LONG = 0x02000000, BRANCHES = 0x02020000;
    constexpr uint32_t BRANCH_IF_EQUAL_TO_NEXT = 0x0AFFFFFF;
    place(BRANCHES, std::vector<uint32_t>(MAX_EXITS + 8, BRANCH_IF_EQUAL_TO_NEXT));
    testing::internal::CaptureStdout();
    for (const uint32_t code : {LONG, BRANCHES}) {
        block_lookup_address_arm(code);
        EXPECT_TRUE(find_block(code, arm));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(GbaTranslator, RunningOutOfTagsForgetsTheRegion)
{
    start();
    place(0x03FF8000, {RETURN, RETURN});
    block_lookup_address_arm(0x03FF8004); // through a mirror
    for (int count = 0; count < 24576; ++count) {
        ASSERT_TRUE(find_block(0x03000004, arm));
        partial_clear_metadata(0x03000000);
        ASSERT_TRUE(block_lookup_address_arm(0x03000000));
    }
    EXPECT_FALSE(find_block(0x03000004, arm));
    EXPECT_TRUE(find_block(0x03000000, arm));
}

} // namespace
