// Compiled C programs on the recompiler.
#include "cartridges/gba/report.h"
#include "cartridges/gba/workload.h"
#include "cores/gba/cpu/code_cache.h"
#include "cores/gba/cpu/idle_loops.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "support/gba_console.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

using namespace gba;

// The caches as the instruction cache of a real processor could see them.
std::vector<uint32_t> visible_code(code_cache_memory().size());

class GbaCartridges : public test::GbaConsole {
protected:
    void SetUp() override { use_real_processor(); }

    static void start_cartridge(const std::string &name)
    {
        start(test::read_bytes(test::build_path("cartridges/" + name + ".gba")));
    }

    static report run_to_report()
    {
        report result{};
        for (int frame = 0; frame < 200 && !result.finished; ++frame) {
            run(1);
            std::memcpy(&result, ewram_data + REPORT_ADDRESS % EWRAM_SIZE, sizeof result);
        }
        EXPECT_TRUE(result.finished);
        return result;
    }
};

TEST_F(GbaCartridges, AgreeWithTheHostFromEveryMemoryAndUnderInterrupts)
{
    for (const std::string set : {"arm_", "thumb_"}) {
        for (const char *memory : {"rom", "iwram", "ewram"}) {
            SCOPED_TRACE(set + memory);
            start_cartridge("workload_" + set + memory);
            const report result = run_to_report();
            EXPECT_EQ(result.values[0], run_workload(1));
            EXPECT_EQ(result.values[1], run_workload(2));
            EXPECT_GT(result.values[2], 100u);
            EXPECT_GT(result.values[3], 100u);
        }
    }
}

TEST_F(GbaCartridges, ResumeFromAStateAsIfNeverStopped)
{
    for (const char *name : {"workload_thumb_ewram", "workload_arm_rom"}) {
        for (int frames = 1; frames <= 6; ++frames) {
            start_cartridge(name);
            run(frames);
            const test::bytes state = save_state();
            run(3);
            const test::bytes expected = save_state();
            for (const bool fresh : {false, true}) {
                if (fresh)
                    zelto_reset();
                ASSERT_TRUE(load_state(state));
                run(3);
                EXPECT_TRUE(save_state() == expected) << name << " " << frames << " " << fresh;
            }
        }
    }
}

// All that decides what the machine does next is in its state: loaded into a machine that played
// another game before, or that was reset and ran on, it plays on as the one that saved it, frame
// after frame, in its pictures, its sound and, every tenth frame, its state.
TEST_F(GbaCartridges, PlayOnFromAStateAsTheMachineThatSavedItWhateverCameBefore)
{
    const auto hash = [](const auto &values) {
        return std::hash<std::string_view>{}(
            {reinterpret_cast<const char *>(values.data()), values.size() * sizeof values[0]});
    };
    const auto future = [&] {
        std::vector<size_t> frames;
        sound.clear();
        for (int frame = 0; frame < 600; ++frame) {
            run(1);
            frames.push_back(frame % 10 ? hash(picture) : hash(picture) * 31 + hash(save_state()));
        }
        frames.push_back(hash(sound));
        return frames;
    };
    for (const std::string name : {"waits", "gba-io-dma"}) {
        start_cartridge(name);
        run(7);
        const test::bytes state = save_state();
        const std::vector<size_t> expected = future();
        const std::function<void()> pasts[] = {
            [&] {
                start_cartridge("workload_arm_rom");
                run(5);
                start_cartridge(name);
            },
            [] { zelto_reset(), run(3); },
        };
        for (size_t past = 0; past < std::size(pasts); ++past) {
            pasts[past]();
            ASSERT_TRUE(load_state(state));
            const std::vector<size_t> played = future();
            EXPECT_EQ(std::ranges::mismatch(played, expected).in1 - played.begin(), 601)
                << name << ", past " << past;
        }
    }
}

// The cartridge waits in all the ways that are skipped, and in one that is not, between bits of
// work. Every frame of it has to be the same either way, the save state too: that holds the
// cartridge's memory, and so where each interrupt came and what each wait saw at its end.
TEST_F(GbaCartridges, SkippedWaitsChangeNothingThatTheGameCanSee)
{
    struct playing {
        std::vector<std::vector<uint16_t>> pictures;
        std::vector<test::bytes> states;
        std::vector<int16_t> sound;
        uint32_t skips;
        uint32_t timer_skips; // cut short by a timer's counter
    };
    const auto play = [](bool skips_waits) {
        skip_idle_loops = skips_waits;
        start_cartridge("waits");
        sound.clear();
        playing result{};
        const uint32_t skips = idle_loop_skips, timer_skips = timer_wait_skips;
        for (int frame = 0; frame < 60; ++frame) {
            run(1);
            result.pictures.push_back(picture);
            result.states.push_back(save_state());
        }
        result.sound = sound;
        result.skips = idle_loop_skips - skips;
        result.timer_skips = timer_wait_skips - timer_skips;
        skip_idle_loops = true;
        return result;
    };
    // A load leaves some records of the last game in the state, which the new one has not used yet.
    // So both runs follow the same one.
    play(false);
    const playing waiting = play(false);
    const playing skipping = play(true);

    EXPECT_EQ(waiting.skips, 0u);
    EXPECT_GT(skipping.skips, 60u * 300);
    EXPECT_GT(skipping.timer_skips, 40u * 25)
        << "about one for each tick that a wait for a count sees";
    for (size_t frame = 0; frame < waiting.states.size(); ++frame) {
        ASSERT_TRUE(skipping.pictures[frame] == waiting.pictures[frame]) << frame;
        ASSERT_TRUE(skipping.states[frame] == waiting.states[frame]) << frame;
    }
    EXPECT_GT(waiting.sound.size(), 60u * 1400);
    EXPECT_TRUE(skipping.sound == waiting.sound);
}

// Past the regions every fetch is a zero at once, which runs as ANDEQ r0, r0, r0 or LSLS r0, r0, #0
// in one cycle: the processor slides on a word or a halfword a cycle, one block after another,
// though every block of the slide runs the same translation.
TEST_F(GbaCartridges, SlideThroughSilentMemoryACycleAnInstruction)
{
    constexpr uint32_t SILENT = 0x20000000;
    for (const bool thumb : {false, true}) {
        SCOPED_TRACE(thumb ? "Thumb" : "ARM");
        test::bytes image = make_image();
        // A branch past the header to ldr r0, [pc]; bx r0; and the address.
        for (const auto &[offset, word] : {std::pair{0u, 0xEA00002Eu},
                                           {0xC0, 0xE59F0000},
                                           {0xC4, 0xE12FFF10},
                                           {0xC8, SILENT + thumb}})
            store_le32(&image[offset], word);
        start(image);
        run(2);
        ASSERT_GE(reg[REG_PC], SILENT);
        const uint32_t before = reg[REG_PC];
        run(1);
        const uint32_t slid = (reg[REG_PC] - before) / (thumb ? 2 : 4);
        EXPECT_NEAR(slid, FRAME_CYCLES, 32); // as far as the slices run past their ends
        EXPECT_EQ((reg[REG_CPSR] & PSR_THUMB) != 0, thumb);
    }
}

// qemu notices writes to code by itself, so a missing flush would show only on the handheld.
TEST_F(GbaCartridges, MakeAllWrittenAndPatchedCodeVisible)
{
    start_cartridge("workload_thumb_rom");
    run_to_report();

    // Only the two-word headers of cartridge blocks are not code.
    const auto cache = code_cache_memory().first(visible_code.size() / 2);
    int blocks = 0;
    for (size_t place = 0; place < cache.size(); ++place) {
        if (cache[place] == visible_code[place])
            continue;
        ASSERT_TRUE(is_rom_address(cache[place])) << place;
        const auto set = static_cast<instruction_set>(cache[place] & 1);
        ASSERT_EQ(find_block(cache[place] & ~1u, set),
                  reinterpret_cast<uintptr_t>(&cache[place + 4]));
        ++place, ++blocks;
    }
    EXPECT_GT(blocks, 20);
}

} // namespace

// Takes the place of the C library's.
extern "C" int cacheflush(void *code, int size, int)
{
    const auto offset = static_cast<uint32_t *>(code) - code_cache_memory().data();
    std::memcpy(&visible_code[offset], code, size);
    return 0;
}
