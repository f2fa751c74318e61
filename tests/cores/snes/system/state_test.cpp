#include <random>

#include "api/ruzidaze.h"
#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/chips/spc7110_clock.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/memory.h"
#include "cores/snes/system/ppu_state.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "support/snes_console.h"

namespace snes {
namespace {

using test::Bytes;
class State : public test::SnesConsole {
protected:
    // The pictures and states of the frames that follow.
    std::vector<std::pair<std::vector<uint16_t>, Bytes>> following_frames(int count)
    {
        std::vector<std::pair<std::vector<uint16_t>, Bytes>> frames;
        for (int frame = 0; frame < count; ++frame) {
            run();
            frames.emplace_back(picture, save_state());
        }
        return frames;
    }
};

constexpr size_t PPU_AT = 132;
constexpr size_t DMA_AT = 2912;
constexpr size_t VRAM_AT = 3088;
constexpr size_t SHADOW_AT = 330768;
constexpr size_t APU_RAM_AT = 363820;
constexpr size_t SA1_AT = 429356;
constexpr size_t SPC7110_AT = 462228;

const test::SnesImage SA1_BOARD{.size = 0x400000, .map_mode = 0x23, .chip_type = 0x35};

TEST_F(State, TheMachineGoesOnExactlyAsAfterTheSave)
{
    load_cartridge("snes-timing"); // with HDMA on, and a timer IRQ due on the next line 0
    run(5);
    const Bytes state = save_state();
    // The handlers for the mode and for the next event, which is HDMA's set-up: those that watch.
    const OpcodeHandler *handlers = ICPU.OpcodeTable;
    ASSERT_TRUE(CPU.WatchingForHdma);
    const auto expected = following_frames(3);

    load_state(state);
    EXPECT_EQ(ICPU.OpcodeTable, handlers);
    EXPECT_TRUE(save_state() == state);
    EXPECT_TRUE(following_frames(3) == expected);

    zelto_deinit();
    const Bytes in_the_way(12 << 20); // the memories come back at other addresses
    restart();
    load_cartridge("snes-timing");
    load_state(state);
    EXPECT_EQ(ICPU.OpcodeTable, handlers);
    EXPECT_TRUE(following_frames(3) == expected);
}

// Before HDMA's line counters kept their top bit, a state taken as a frame began had each enabled
// channel at the top of its table with nothing read; it draws the same frames.
TEST_F(State, AnOlderStateOfHdmaDrawsTheSameFrames)
{
    load_cartridge("snes-timing");
    run(5);
    const Bytes state = save_state();
    ASSERT_NE(state[SHADOW_AT + 0x420C], 0);
    const auto expected = following_frames(2);

    Bytes older = state;
    for (size_t channel = 0; channel < 8; ++channel) {
        uint8_t *record = &older[DMA_AT + 22 * channel];
        std::copy_n(record + 6, 2, record + 8); // the table's address, from its start
        record[11] = record[15] = 0;            // the bytes that the older state left empty
        record[20] = 0;                         // no lines left: the next line reads an entry
        record[21] = 1;
    }
    load_state(older);
    const auto frames = following_frames(2);
    for (size_t frame = 0; frame < frames.size(); ++frame)
        EXPECT_TRUE(frames[frame].first == expected[frame].first) << frame;
}

// The cartridge's three transfers of 64 KiB outlast four frames: a state is taken between two.
TEST_F(State, ATransferGoesOnFromAStateTakenInIt)
{
    load_cartridge("snes-dma-frames");
    run(6);
    ASSERT_NE(DmaQueue.channels, 0);
    const Bytes state = save_state();
    const auto expected = following_frames(6);

    restart();
    load_cartridge("snes-dma-frames");
    load_state(state);
    EXPECT_NE(DmaQueue.channels, 0);
    EXPECT_TRUE(save_state() == state);
    EXPECT_TRUE(following_frames(6) == expected);
}

// A chip's data is made again for a transfer that goes on from a state.
TEST_F(State, AChipsTransferGoesOnFromAStateTakenInIt)
{
    struct Case {
        const char *chip;
        test::SnesImage board;
        uint8_t control;
        uint32_t source;
    };
    const auto start = [](uint8_t control, uint32_t source) {
        shadow(SA1_CONVERSION_CONTROL) = 2 << 2 | 1;
        SA1.char_conv_active = true;
        fill(VMAIN, {0x80, 0, 0});
        fill(0x4300, {control, VMDATAL & 0xFF, uint8_t(source), uint8_t(source >> 8),
                      uint8_t(source >> 16), 0x00, 0x40});
        write(MDMAEN, 1);
    };
    for (const auto &[chip, board, control, source] :
         {Case{"SPC7110", {.header = 0xFFB0, .map_mode = 0x3A, .chip_type = 0xF5}, 0x09, 0x004800},
          {"SA-1", {.map_mode = 0x23, .chip_type = 0x35, .ram_size = 7}, 0x01, 0x410400}}) {
        restart();
        load(board);
        for (uint32_t i = 0; i < 0x10000; ++i)
            s7r.output_buffer[i] = Memory.SaveRam[i] = i * 7 + i / 251;
        // From the frame's last line: its end leaves the rest of the transfer to the next frame.
        CPU.VCounter = frame_lines() - 1;
        start(control, source);
        ASSERT_TRUE(CPU.Flags & DMA_RUNNING_FLAG) << chip;
        CPU.Flags &= ~FRAME_DONE_FLAG; // as the main loop leaves it between frames
        const Bytes state = save_state();
        finish_transfers();
        const Bytes expected(Memory.VideoRam, Memory.VideoRam + 0x4000);
        const int32_t back = CPU.Cycles; // on the processor's clock, which the state keeps

        restart();
        load(board);
        std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
        s7r.output_buffer.fill(0);
        start(control, source); // so that the chip's data is another
        finish_transfers();
        load_state(state);
        finish_transfers();
        EXPECT_TRUE(Bytes(Memory.VideoRam, Memory.VideoRam + 0x4000) == expected) << chip;
        EXPECT_EQ(CPU.Cycles, back) << chip;
    }
}

TEST_F(State, HasItsFieldsAtTheStoredOffsets)
{
    load();
    run(2);
    ICPU.Y = 0x42;
    write(INIDISP, 9);
    write(CGDATA, {0x34, 0x12});
    write(OAMDATA, {0x11, 0x22});
    write(M7MATRIXD, {0x78, 0x56});
    write(WMADDM, 0xAB);
    write(WH3, 0xCD);
    write(BG4VOFS, {1, 2});
    fill(0x4375, {0xEF, 0xBE});
    write(0x7F0000, 0x99);
    write(0x700001, 0x98);
    spc7110_register(0x4842) = 0x80;
    rtc_f9.last_time = 0x01020304;

    const Bytes state = save_state();
    ASSERT_EQ(state.size(), 527848u);
    const std::pair<size_t, uint16_t> words[] = {{12, 0x8100},
                                                 {14, 1},
                                                 {18, 1},
                                                 {20, uint16_t(Memory.RomCrc32)},
                                                 {36, uint16_t(hdma_set_up_moment())},
                                                 {48, 16},
                                                 {64, 1}, // CPU
                                                 {84, 0},
                                                 {90, 0x134},
                                                 {96, 0x1FF},
                                                 {100, 0x42},
                                                 {102, 0x8100},
                                                 {120, 2}, // its registers
                                                 {PPU_AT + 2, 9},
                                                 {PPU_AT + 52, 0x0201},
                                                 {PPU_AT + 64, 0x1234},
                                                 {PPU_AT + 580, 0x22},
                                                 {PPU_AT + 2140, 0x5678},
                                                 {PPU_AT + 2154, 224},
                                                 {PPU_AT + 2156, 0xAB00},
                                                 {PPU_AT + 2170, 0x2211},
                                                 {PPU_AT + 2716, 1365}, // a line and one cycle
                                                 {PPU_AT + 2728, 0xCD01},
                                                 {PPU_AT + 2774, 0x2211},
                                                 {DMA_AT + 7 * 22 + 12, 0xBEEF},
                                                 {DMA_AT + 7 * 22 + 16, 0xBEEF},
                                                 {68624 + 0x10000, 0x5599},
                                                 {199696, 0x9860},
                                                 {SHADOW_AT + 0x4375, 0xBEEF},
                                                 {SPC7110_AT + 44, 0x80},
                                                 {527846, 0x0102}};
    for (const auto &[offset, word] : words)
        EXPECT_EQ(load_le16(&state[offset]), word) << offset;
}

TEST_F(State, AnyOtherSizeIsRefusedAndChangesNothing)
{
    load_cartridge("snes-timing");
    run(2);
    const Bytes before = save_state();
    Bytes buffer(before.size() + 1);
    EXPECT_FALSE(zelto_unserialize(buffer.data(), before.size() + 1));
    EXPECT_FALSE(zelto_unserialize(buffer.data(), before.size() - 1));
    EXPECT_FALSE(zelto_serialize(buffer.data(), before.size() - 1));
    EXPECT_TRUE(save_state() == before);
}

// Also from a game whose SuperFX keeps a share of the state in padding, and from a state written
// while the mark lay where that share is.
TEST_F(State, OneOfAnotherGameIsRefusedAndChangesNothingButOneWithoutAMarkLoads)
{
    constexpr size_t MARK_AT = 20, CHECK_AT = 80 + 48, EARLIER_MARK_AT = 80;
    for (const char *game : {"snes-play", "snes-superfx", "earlier snes-play"}) {
        const bool earlier = game[0] == 'e';
        load_cartridge(earlier ? "snes-play" : game);
        run(2);
        Bytes other = save_state();
        EXPECT_EQ(load_le32(&other[MARK_AT]), Memory.RomCrc32) << game;
        EXPECT_EQ(load_le32(&other[CHECK_AT]), ~Memory.RomCrc32) << game;
        if (earlier) {
            std::copy_n(&other[MARK_AT], 4, &other[EARLIER_MARK_AT]);
            std::fill_n(&other[MARK_AT], 4, 0);
        }

        load();
        write(0x700001, 0x98); // progress in the save memory
        run(2);
        const Bytes before = save_state();
        EXPECT_FALSE(zelto_unserialize(other.data(), other.size())) << game;
        EXPECT_TRUE(save_state() == before) << game;

        for (const size_t offset : {MARK_AT, CHECK_AT})
            std::fill_n(&other[offset], 4, 0); // as a state written before the mark
        load_state(other);
        EXPECT_FALSE(save_state() == before) << game;
    }
}

// Before a state file is written over, the frontend asks whether it holds this game's state, and
// is told when it holds another game's. A state with the mark where it lay before the SuperFX took
// that place is known by it as the loader knows it.
TEST_F(State, AProbeSaysWhoseAStateIsAndLoadsNothing)
{
    constexpr size_t MARK_AT = 20, EARLIER_MARK_AT = 80;
    load_cartridge("snes-superfx");
    run(2);
    const Bytes others = save_state();
    load_cartridge("snes-play");
    run(2);
    const Bytes own = save_state();
    run(2);
    const Bytes before = save_state();
    Bytes unmarked = own;
    std::fill_n(&unmarked[MARK_AT], 4, 0);
    Bytes earlier = unmarked;
    std::copy_n(&own[MARK_AT], 4, &earlier[EARLIER_MARK_AT]);
    Bytes others_earlier = others;
    std::copy_n(&others[MARK_AT], 4, &others_earlier[EARLIER_MARK_AT]);
    std::fill_n(&others_earlier[MARK_AT], 4, 0);

    probing_states = true;
    const struct {
        const char *name;
        const Bytes &state;
        bool this_games;
        unsigned refusals;
    } cases[] = {{"own", own, true, 0},
                 {"own, earlier mark", earlier, true, 0},
                 {"unmarked", unmarked, false, 0},
                 {"another's", others, false, 1},
                 {"another's, earlier mark", others_earlier, false, 1}};
    for (const auto &[name, state, this_games, refusals] : cases) {
        refused_as_another_games = 0;
        EXPECT_EQ(zelto_unserialize(state.data(), state.size()), this_games) << name;
        EXPECT_EQ(refused_as_another_games, refusals) << name;
    }
    probing_states = false;
    EXPECT_TRUE(save_state() == before);
    EXPECT_TRUE(notices.empty());
}

TEST_F(State, BringsBackTheSa1sBanksAndWindows)
{
    load(SA1_BOARD);
    open_sa1_memories();
    const Bytes untouched = save_state();
    const uint32_t block = block_of(0xC11000);
    SA1.read_map[block] = Memory.BlockRead[block] = block_entry(Memory.Rom + 0x310000);
    shadow(SA1_CONSOLE_WINDOW) = 2;
    shadow(SA1_WINDOW) = 3;
    fill(0x404000, {2});
    fill(0x406000, {3});
    const Bytes switched = save_state();
    EXPECT_EQ(load_le32(&switched[SA1_AT + 64 + 4 * block]), 0x80311000);

    restart();
    load(SA1_BOARD);
    load_state(switched);
    EXPECT_EQ(stamp_at(0xC11000), 0x311000u);
    EXPECT_EQ(MvxSA1GetByte(0xC11002), 0x31);
    EXPECT_EQ(read(0x6000), 2);
    EXPECT_EQ(MvxSA1GetByte(0x6000), 3);

    load_state(untouched);
    EXPECT_EQ(stamp_at(0xC11000), 0x011000u);
    EXPECT_EQ(stamp_at(0x819000), 0x009000u) << "not what the bank registers' defaults would show";
}

TEST_F(State, BringsBackTheSpc7110sRamSwitch)
{
    load({.header = 0xFFB0, .map_mode = 0x3A, .chip_type = 0xF5});
    for (const uint8_t control : {0x00, 0x80}) {
        spc7110_register(SPC7110_RAM_CONTROL) = control;
        load_state(save_state());
        write(0x306000, 1);
        EXPECT_EQ(read(0x306000), control ? 1 : 0x60);
    }
}

// The sanitizers and the time limit are the judges.
TEST_F(State, NoDamageCanHarmTheProgram)
{
    std::mt19937 random(2);
    const std::pair<size_t, size_t> records[] = {{0, VRAM_AT},
                                                 {SHADOW_AT + 0x2100, SHADOW_AT + 0x4400},
                                                 {SHADOW_AT + 0x8000, APU_RAM_AT},
                                                 {SA1_AT, SPC7110_AT + 60}};
    for (int round = 0; round < 24; ++round) {
        if (round == 0)
            load_cartridge("snes-timing");
        else if (round == 12)
            load(SA1_BOARD);
        zelto_reset();
        run();
        Bytes state = save_state();
        for (const auto &[start, end] : records) {
            for (size_t i = start; i < end; i += 1 + random() % (1 + round % 12))
                state[i] = round % 3 ? random() : 0xFF;
        }
        load_state(state);
        run(2);
        EXPECT_LE(height, 478u);
    }
}

constexpr size_t PB_AT = 88, P_AT = 90, S_AT = 96, X_AT = 98, PC_AT = 102, WRAM_AT = 68624;

// Where a state puts the stack, the processor reaches it through the bus, as the console would:
// in the registers, its pushes and pulls reach them and their handlers, and its interrupts' too.
TEST_F(State, AStackAnywhereIsWhereTheConsoleWouldHaveIt)
{
    load_cartridge("snes-timing"); // with the NMI, timer IRQs and HDMA
    run(2);
    const Bytes state = save_state();
    for (unsigned page = 0x20; page < 0x60; ++page) {
        Bytes placed = state;
        placed[S_AT + 1] = page;
        load_state(placed);
        run(2);
        EXPECT_LE(height, 478u) << page;
    }

    // A byte pushed and pulled again: a register that keeps what is written gives it back, and
    // the sound unit's port, whose byte reaches the sound processor, gives its own, $AA from its
    // boot program.
    struct Case {
        uint16_t stack;
        uint8_t pulled;
        const uint8_t &written;
    };
    constexpr uint8_t PROGRAM[] = {0xA9, 0x5A, 0x48, 0xA9, 0x00, 0x68, 0x85, 0x10, 0x80, 0xFE};
    for (const auto &[stack, pulled, written] :
         {Case{0x4371, 0x5A, shadow(0x4371)}, {0x2140, 0xAA, APU.ram[0xF4]}}) {
        load();
        run();
        Bytes placed = save_state();
        std::ranges::copy(PROGRAM, &placed[WRAM_AT + 0x200]);
        placed[PB_AT] = 0;
        store_le16(&placed[P_AT], 0x34); // native, 8-bit registers, IRQ disabled
        store_le16(&placed[S_AT], stack);
        store_le16(&placed[PC_AT], 0x200);
        load_state(placed);
        run();
        EXPECT_EQ(read(0x10), pulled) << std::hex << stack;
        EXPECT_EQ(written, 0x5A) << std::hex << stack;
        EXPECT_EQ(ICPU.S, stack) << std::hex << stack;
    }
}

// Nor does a state give the processor registers that its mode cannot hold.
TEST_F(State, TheRegistersHoldWhatTheModeLetsThem)
{
    struct Case {
        uint16_t p, s, x, expected_p, expected_s, expected_x;
    };
    load();
    run();
    const Bytes state = save_state();
    for (const auto &[p, s, x, expected_p, expected_s, expected_x] :
         {Case{0x100, 0x2140, 0x1234, 0x130, 0x0140, 0x34},
          {0x10, 0x2140, 0x1234, 0x10, 0x2140, 0x34},
          {0x20, 0x2140, 0x1234, 0x20, 0x2140, 0x1234}}) {
        Bytes placed = state;
        store_le16(&placed[P_AT], p);
        store_le16(&placed[S_AT], s);
        store_le16(&placed[X_AT], x);
        load_state(placed);
        EXPECT_EQ(ICPU.P, expected_p) << std::hex << p;
        EXPECT_EQ(ICPU.S, expected_s) << std::hex << p;
        EXPECT_EQ(ICPU.X, expected_x) << std::hex << p;
    }
}

// As a rollback of netplay does it: the machine runs ahead on a wrong guess of the pads, goes back
// to a state taken at a frame's end and runs on with the right ones, frame by frame as it went the
// first time. The cartridges take HDMA, timer IRQs and the NMI, skipped polling loops, transfers
// that outlast a frame and an SA-1 across their frame ends.
TEST_F(State, ARunThatGoesBackToAStateGoesOnAsTheUnbrokenRun)
{
    constexpr int FRAMES = 24, AHEAD = 4;
    const auto pad_of = [](int frame) { return uint16_t(frame % 5 < 3 ? 1 << 7 : 1 << 6); };
    for (const char *game :
         {"snes-timing", "snes-waits", "snes-wait", "snes-dma-hdma", "snes-dma-frames",
          "snes-line-changes", "snes-sa1-dialogue", "snes-sa1-pictures", "snes-sa1-clock"}) {
        load_cartridge(game);
        std::vector<Bytes> states;
        for (int frame = 0; frame < FRAMES; ++frame) {
            states.push_back(save_state());
            pads[0] = pad_of(frame);
            run();
        }
        states.push_back(save_state());
        for (int from = 1; from + AHEAD < FRAMES; from += 3) {
            load_state(states[from]);
            pads[0] = 1 << 4;
            run(AHEAD);
            load_state(states[from]);
            for (int frame = from; frame < from + AHEAD; ++frame) {
                pads[0] = pad_of(frame);
                run();
                ASSERT_TRUE(save_state() == states[frame + 1])
                    << game << " from " << from << " at " << frame;
            }
        }
    }
}

} // namespace
} // namespace snes
