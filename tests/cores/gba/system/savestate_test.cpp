#include "ruzidaze-common/utils/byte_order.h"
#include "support/gba_console.h"

#include <random>
#include <string_view>

namespace {

using namespace gba;
using test::bytes;

// Where the sections start.
constexpr size_t MAIN = 480, TIMERS = MAIN + 12, CHIPS = 620, DMA = CHIPS + 647, IWRAM = 1443,
                 IO = CHIPS + 396087, SOUND = 429475, FIFOS = SOUND + 100, CHANNELS = SOUND + 220,
                 VIDEO = 430127, END = 430143, MACHINE = END + 8, MACHINE_SOUND = MACHINE + 112,
                 MACHINE_END = MACHINE_SOUND + 2 * 8192;

// A machine with everything running, whose processor notes the time of each interrupt.
class GbaStates : public test::GbaConsole {
protected:
    void SetUp() override
    {
        start();
        each_slice = play;
    }

    static void set_up_game()
    {
        write_io(REG_DISPSTAT, DISPSTAT_VBLANK_IRQ);
        write_io(REG_IE, IRQ_VBLANK | IRQ_TIMER0 << 2);
        write_io(REG_IME, 1);
        write_io_register32(REG_SOUNDCNT_L, 0x0306FF77);
        write_io_register32(REG_SOUND3CNT_L, 0x20000080);
        write_io(REG_SOUND3CNT_X, 0x8600);
        write_io(REG_SOUND4CNT_L, 0xF700);
        write_io(REG_SOUND4CNT_H, 0x8011);
        start_dma(0, 0x08000000, 0x02001000, 1, 0x1200);
        start_dma(1, 0x08000000, 0x040000A0, 0, 0x3200);
        write_io_register32(REG_TM0CNT_L, 0x0080FC00);
        write_io_register32(REG_TM0CNT_L + 8,
                            0x00C00000 | (0x10000 - 1232 * 4)); // also at frame ends
    }

    static void play()
    {
        if (!io16(REG_IME))
            set_up_game();
        write_io(REG_WAVE_RAM, timing_loop.cpu_ticks);
        if (reg[REG_PC] != IRQ_VECTOR)
            return;
        write_memory32(0x03000000,
                       read_memory32(0x03000000) * 31 + timing_loop.cpu_ticks + io16(REG_IF));
        io16(REG_IF) = 0;
        reg[REG_CPSR] &= ~PSR_IRQ_DISABLE;
        reg[REG_PC] = 0x08000000;
        if (halts) {
            reg[REG_PC] = 0x00000100; // in the BIOS, whose store alone halts
            write_io_register8(REG_HALTCNT, 0);
        }
    }

    static bytes future()
    {
        run(3);
        return save_state();
    }

    static inline bool halts;
};

TEST_F(GbaStates, HaveTheirFixedLayout)
{
    run(2);
    reg[3] = 0x12345678;
    start_dma(3, 0x08000010, 0x02000000, 1, 0x0400);
    const bytes state = save_state();
    ASSERT_EQ(state.size(), 506952u);
    EXPECT_EQ(load_le32(&state[12]), 0x12345678u);
    EXPECT_EQ(load_le32(&state[MAIN]), (160u + 228) * 1232);
    EXPECT_EQ(load_le32(&state[TIMERS + 4]), 0x400u);
    EXPECT_EQ(load_le32(&state[CHIPS + 24]), 0xC2u);
    EXPECT_EQ(load_le32(&state[CHIPS + 115]), 0x40u);
    EXPECT_EQ(load_le32(&state[DMA + 44 + 8]), 0x040000A0u);
    EXPECT_EQ(load_le32(&state[IWRAM]), read_memory32(0x03000000));
    EXPECT_EQ(load_le16(&state[IO + REG_VCOUNT]), 159);
    EXPECT_EQ(load_le32(&state[FIFOS + 48]), 3u);
    EXPECT_EQ(load_le32(&state[CHANNELS + 2 * 108 + 88]), 0x4000u);
    EXPECT_EQ(load_le32(&state[VIDEO]), 0u);
    EXPECT_EQ(load_le32(&state[VIDEO + 8]), 160u * 0x100);
    EXPECT_EQ(load_le32(&state[END]), ~load_le32(&state[END + 4])); // the game's mark
    EXPECT_EQ(load_le32(&state[MACHINE]), 0x4D616368u);             // which an older state has not
    EXPECT_EQ(load_le32(&state[MACHINE + 24 + 12]), read_memory32(0x08000010)); // DMA3's last
    EXPECT_EQ(state[MACHINE + 83], 1);                                          // the turbo phase
    EXPECT_EQ(bytes(state.begin() + MACHINE_END, state.end()), bytes(state.size() - MACHINE_END));

    bytes small(state.size() - 1);
    EXPECT_FALSE(zelto_serialize(small.data(), small.size()));
    EXPECT_FALSE(zelto_unserialize(state.data(), small.size()));
}

TEST_F(GbaStates, OfAnotherGameAreRefusedAndChangeNothingButUnmarkedOnesLoad)
{
    run(3);
    bytes other = save_state();
    bytes image = make_image(); // the same header, and a size and code of its own
    image.resize(2 * image.size());
    start(image, "other.gba");
    run(2);
    const bytes before = save_state();

    EXPECT_FALSE(load_state(other));
    EXPECT_NE(log.find("another game"), std::string::npos) << log;
    EXPECT_TRUE(save_state() == before);

    bytes longer = before;
    longer.push_back(0);
    EXPECT_FALSE(load_state(longer));
    EXPECT_TRUE(save_state() == before);

    std::fill_n(other.begin() + END, 8, 0); // as a state written before the mark
    EXPECT_TRUE(load_state(other));
    EXPECT_FALSE(save_state() == before);
    std::fill(other.begin() + MACHINE, other.begin() + MACHINE_END, 0); // and the machine's rest
    EXPECT_TRUE(load_state(other));
    run(1);
}

// Before a state file is written over, the frontend asks whether it holds this game's state, and
// is told when it holds another game's.
TEST_F(GbaStates, AProbeSaysWhoseAStateIsAndLoadsNothing)
{
    run(3);
    const bytes others = save_state();
    bytes image = make_image();
    image.resize(2 * image.size());
    start(image, "other.gba");
    run(2);
    const bytes own = save_state();
    run(2);
    const bytes before = save_state();
    bytes unmarked = own;
    std::fill_n(unmarked.begin() + END, 8, 0);

    probing_states = true;
    EXPECT_TRUE(load_state(own));
    EXPECT_FALSE(load_state(unmarked));
    EXPECT_EQ(refused_as_another_games, 0u);
    EXPECT_FALSE(load_state(others));
    EXPECT_EQ(refused_as_another_games, 1u);
    probing_states = false;
    EXPECT_TRUE(save_state() == before);
    EXPECT_EQ(log.find("another game"), std::string::npos) << log;
}

TEST_F(GbaStates, HaveTheSameFutureWhateverTheCoreDidBefore)
{
    const std::function<void()> pasts[] = {
        [] { write_io(REG_DISPSTAT, 0), run(1); },
        [] { zelto_reset(); },
        [] { start(); },
    };
    for (const int frames : {0, 1, 4}) {
        for (const bool halted : {false, true}) {
            halts = halted;
            zelto_reset();
            run(frames);
            const bytes state = save_state();
            const bytes expected = future();
            for (const auto &past : pasts) {
                past();
                ASSERT_TRUE(load_state(state));
                EXPECT_TRUE(future() == expected) << frames << " frames, halted " << halted;
            }
        }
    }
}

// What a machine does next is decided by its state alone: the words that each DMA channel last
// moved, which it copies from the BIOS, and the reads of the open bus, after which the slices step
// up to the blankings' transfers.
TEST_F(GbaStates, RunOnAlikeInMachinesWithAnyPast)
{
    each_slice = [] {
        play();
        if (!(io16(REG_DMA0CNT_H + 2 * DMA_STRIDE) & 0x8000))
            start_dma(2, 0x08000100, 0x02002000, 1, 0x2600); // at every H-blank
        const uint32_t frame = timing_loop.cpu_ticks / FRAME_CYCLES;
        const uint32_t line = io16(REG_VCOUNT);
        start_dma(3, line == 40 ? 0x08000000 + frame * 4 % 0x4000 : 0, 0x03000100, 1, 0x0400);
        write_memory32(0x03000104, read_memory32(0x03000104) * 33 + read_memory32(0x03000100));
        uint32_t word = 0;
        if (frame % 3 == 0 && line == 150)
            dma_left_on_bus(reg[REG_PC], word);
    };
    run(5);
    const bytes state = save_state();
    const auto future_of = [] {
        std::vector<size_t> frames;
        for (int frame = 0; frame < 600; ++frame) {
            run(1);
            const bytes now = save_state();
            frames.push_back(std::hash<std::string_view>{}(
                {reinterpret_cast<const char *>(now.data()), now.size()}));
        }
        return frames;
    };
    const std::vector<size_t> expected = future_of();

    const std::function<void(const bytes &)> pasts[] = {
        [](const bytes &) { start_dma(3, 0x08000400, 0x02000000, 1, 0x0400); },
        [](const bytes &loaded) {
            ASSERT_TRUE(load_state(loaded));
            uint32_t word = 0;
            dma_left_on_bus(0, word); // at the loaded machine's cycle
        },
        [](const bytes &) { zelto_reset(); },
    };
    for (size_t past = 0; past < std::size(pasts); ++past) {
        pasts[past](state);
        ASSERT_TRUE(load_state(state));
        const std::vector<size_t> future = future_of();
        const auto parted = std::ranges::mismatch(future, expected).in1 - future.begin();
        EXPECT_EQ(parted, 600) << "past " << past;
    }
}

// The sound is rendered as a frame begins and where a game writes its registers. From power-on this
// game writes none till its second line, and the first H-blank falls where the output's count of
// frames is not whole: a loaded machine that rendered there would round off at another cycle.
TEST_F(GbaStates, RunOnAsTheMachineThatSavedThemThoughNoSoundWasWritten)
{
    each_slice = [] {
        if (timing_loop.cpu_ticks < 2 * 1232 || io16(REG_SOUNDCNT_X))
            return;
        write_io(REG_SOUNDCNT_X, 0x80);
        write_io(REG_SOUNDCNT_L, 0x1177);
        write_io(REG_SOUNDCNT_H, 0x0002);
        write_io(REG_SOUND1CNT_H, 0xF080);
        write_io(REG_SOUND1CNT_X, 0x8123);
    };
    for (const int frames : {0, 1, 2}) {
        zelto_reset();
        run(frames);
        const bytes state = save_state();
        const bytes expected = future();
        ASSERT_TRUE(load_state(state));
        const bytes loaded = future();
        for (size_t offset = 0; offset < expected.size(); ++offset)
            ASSERT_EQ(loaded[offset], expected[offset]) << "at " << offset << ", " << frames;
    }
}

TEST_F(GbaStates, ANewGameStartsAsOnAConsoleThatPlayedNothing)
{
    // The state of a game that nothing has run yet is all that a fresh console would hold.
    each_slice = nullptr;
    bytes other = make_image();
    other[0xC0] ^= 1;
    start(other, "other.gba");
    const bytes fresh = save_state();

    halts = false;
    each_slice = [] {
        if (!io16(REG_IME)) { // a sweeping square wave besides
            write_io(REG_SOUND1CNT_L, 0x0017);
            write_io(REG_SOUND1CNT_H, 0xF080);
            write_io(REG_SOUND1CNT_X, 0x8700);
        }
        play();
    };
    start();
    run(3);
    each_slice = nullptr;
    start(other, "other.gba");
    const bytes after_a_game = save_state();
    for (size_t offset = 0; offset < fresh.size(); ++offset)
        ASSERT_EQ(after_a_game[offset], fresh[offset]) << "at " << offset;
}

TEST_F(GbaStates, WithAnImpossibleValueAreRefusedAndChangeNothing)
{
    run(2);
    const bytes good = save_state();
    run(1);
    const bytes current = save_state();
    const std::pair<size_t, uint32_t> damages[] = {
        {29 * 4, 7},
        {29 * 4, MODE_FIQ}, // the bank of another mode than the CPSR's
        {MAIN + 4, 0},
        {MAIN + 8, HDRAW_CYCLES + 1},
        {TIMERS + 4, 0},
        {TIMERS + 8, 40},
        {TIMERS + 16, 0},
        {CHIPS + 16, 0x20000},
        {CHIPS + 44, 0x20000},
        {CHIPS + 48, 2},
        {CHIPS + 119, 8},
        {DMA, 4},
        {DMA + 12, 0x10001},
        {IO + 6, 160},
        {SOUND + 4, 1},
        {SOUND + 16, 0},
        {SOUND + 24, 8},
        {FIFOS + 36, 32},
        {CHANNELS + 24, 16},
        {CHANNELS + 84, 2},
        {MACHINE + 58, 3},       // where a DMA start is held
        {MACHINE + 59, 4},       // its channel
        {MACHINE + 79, 0x10000}, // the serial transfer's cycles
    };
    for (const auto &[offset, value] : damages) {
        bytes state = good;
        store_le32(&state[offset], value);
        EXPECT_FALSE(load_state(state)) << offset;
        EXPECT_TRUE(save_state() == current) << offset;
    }
    EXPECT_NE(log.find("save state is damaged"), log.npos);
}

TEST_F(GbaStates, WithAnyWordDamagedAreRefusedOrHarmless)
{
    run(2);
    const bytes good = save_state();
    std::minstd_rand random;
    for (const auto &[first, end] :
         {std::pair{MAIN, CHIPS + 135}, {DMA, IWRAM}, {SOUND, END}, {MACHINE, MACHINE_SOUND}}) {
        for (size_t offset = first; offset < end; ++offset) {
            bytes state = good;
            state[offset] = random() % 2 ? 0xFF : random() % 16;
            if (!load_state(state))
                continue;
            run(1);
            write_memory8(0x0E000000, read_memory8(0x0E000000));
            write_memory16(0x080000C4, 5);
            write_memory16(0x0D000000, read_memory16(0x0D100000));
        }
    }
}

} // namespace
