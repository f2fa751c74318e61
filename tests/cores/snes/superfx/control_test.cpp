#include <functional>
#include <random>

#include "cores/snes/system/cpu_state.h"
#include "superfx_console.h"

namespace test {
namespace {

// Counts in R1, three instructions a turn, and never stops.
const Bytes ENDLESS = {INC + 1, BRA, 0xFD, NOP};

bool interrupting()
{
    return snes::CPU.IrqSources & snes::IRQ_SOURCE_SUPERFX;
}

TEST_F(SuperFx, StopInterruptsUntilTheStatusIsRead)
{
    load_chip();
    execute({});
    EXPECT_TRUE(interrupting());
    EXPECT_EQ(read(SFR + 1), 0x80);
    EXPECT_EQ(read(SFR + 1), 0);
    EXPECT_FALSE(interrupting());

    write(CFGR, 0x80);
    execute({});
    EXPECT_FALSE(interrupting());
    EXPECT_EQ(read(SFR + 1), 0);
}

TEST_F(SuperFx, WaitsUntilItHasTheMemory)
{
    load_chip();
    write(SCMR, 0x10);
    execute({INC + 1});
    run();
    EXPECT_TRUE(running());
    EXPECT_EQ(reg(1), 0);

    write(SCMR, OWNS_MEMORY);
    run();
    EXPECT_FALSE(running());
    EXPECT_EQ(reg(1), 1);
}

TEST_F(SuperFx, StartsOnlyWhereCodeCanBe)
{
    Bytes image = SnesImage{.chip_type = 0x15}.bytes();
    std::ranges::copy(Bytes{INC + 1, CACHE, STOP, NOP}, image.begin() + 0x18200);
    load_bytes(image);
    write(SCMR, OWNS_MEMORY);
    const auto runs_at = [](uint32_t address) {
        set_reg(1, 0);
        start_at(address);
        EXPECT_FALSE(running());
        return reg(1) == 1;
    };
    EXPECT_FALSE(runs_at(0x030200));
    EXPECT_FALSE(runs_at(0x618200));
    EXPECT_FALSE(runs_at(0x758200));
    EXPECT_TRUE(runs_at(0x418200));
    EXPECT_TRUE(runs_at(0x038200));

    // A cache at $0200 lets it start there, until the console stops the chip.
    execute({IBT + 8, 3, IWT + 0, 0x00, 0x02, ALT1, JMP + 8, NOP});
    EXPECT_TRUE(runs_at(0x030200));
    write(SCMR, 0);
    write(SFR, {GO, 0});
    write(SCMR, OWNS_MEMORY);
    EXPECT_FALSE(runs_at(0x030200));
}

TEST_F(SuperFx, SomeTitlesRunALittleOnEachLine)
{
    for (const auto &[clock, instructions] : {std::pair{0, 350}, {1, 700}}) {
        load_chip("DIRT RACER");
        write(CLSR, clock);
        execute(Bytes(1000, INC + 1));
        EXPECT_TRUE(running());
        EXPECT_EQ(reg(1), instructions - 1); // the first is the NOP in the pipe
        run();
        EXPECT_FALSE(running());
        EXPECT_EQ(reg(1), 1000);
    }
}

// A line's budget can end between WITH and the ADD or SUB that it prefixes.
TEST_F(SuperFx, ALineEndsAfterItsNumberOfInstructionsAlsoInPairs)
{
    constexpr uint8_t WITH_BIT = 0x10; // of SFR's high byte
    for (const auto &[clock, instructions] : {std::pair{0, 350}, {1, 700}}) {
        for (const unsigned lead : {0, 1}) {
            load_chip("DIRT RACER");
            write(CLSR, clock);
            Bytes program(lead, NOP);
            program.insert(program.end(), {IWT + 2, 2, 0, IWT + 3, 1, 0});
            for (int pair = 0; pair < 400; ++pair)
                program.insert(program.end(), {WITH + 1, ADD + 2, WITH + 4, SUB + 3});
            execute(program);
            // The NOP in the pipe and the lead, two IWTs, then pairs, and one WITH if that is odd.
            const unsigned pairs = (instructions - 3 - lead) / 2;
            EXPECT_EQ(reg(1), (pairs + 1) / 2 * 2) << clock << lead;
            EXPECT_EQ(reg(4), static_cast<uint16_t>(-(pairs / 2))) << clock << lead;
            EXPECT_EQ(read(SFR + 1) & WITH_BIT, lead ? 0 : WITH_BIT) << clock << lead;
            run();
            EXPECT_FALSE(running());
            EXPECT_EQ(reg(1), 800);
            EXPECT_EQ(reg(4), static_cast<uint16_t>(-400));
        }
    }
}

// And between LOOP and the PLOT in its delay slot, each of which counts in a register.
TEST_F(SuperFx, ALineEndsAfterItsNumberOfInstructionsAlsoInALoopThatPlots)
{
    constexpr unsigned LOOPS = 1000;
    for (const auto &[clock, instructions] : {std::pair{0, 350}, {1, 700}}) {
        for (const unsigned lead : {0, 1}) {
            load_chip("DIRT RACER");
            write(CLSR, clock);
            const uint16_t start = PROGRAM + lead + 6;
            Bytes program(lead, NOP);
            program.insert(program.end(), {IWT + 12, LOOPS & 0xFF, LOOPS >> 8, IWT + 13,
                                           static_cast<uint8_t>(start),
                                           static_cast<uint8_t>(start >> 8), LOOP, PLOT});
            execute(program);
            // The NOP in the pipe and the lead, two IWTs, then LOOP and PLOT by turns.
            const unsigned looped = instructions - 3 - lead;
            EXPECT_EQ(reg(12), LOOPS - (looped + 1) / 2) << clock << lead;
            EXPECT_EQ(reg(1), looped / 2) << clock << lead;
            run();
            EXPECT_FALSE(running());
            EXPECT_EQ(reg(12), 0);
            EXPECT_EQ(reg(1), LOOPS);
        }
    }
}

// And inside a MERGE into R14 and the GETC or GETB after it, which run with their TO as one step:
// the line ends where it does in as many NOPs.
TEST_F(SuperFx, ALineEndsAfterItsNumberOfInstructionsAlsoInTextureReads)
{
    const auto line_end = [this](unsigned clock, const Bytes &program) {
        load_chip("DIRT RACER");
        write(CLSR, clock);
        execute(program);
        return reg(15);
    };
    for (const unsigned clock : {0, 1}) {
        for (const unsigned lead : {0, 1, 2}) {
            for (const uint8_t get : {GETC, GETB}) {
                Bytes program(lead, NOP);
                for (int read = 0; read < 400; ++read)
                    program.insert(program.end(), {TO + 14, MERGE, get});
                EXPECT_EQ(line_end(clock, program), line_end(clock, Bytes(program.size(), NOP)))
                    << clock << lead << int(get);
            }
        }
    }
}

// A line's budget can end between a prefix and the instruction that it prefixes, which the chip
// has fetched already; a state saved there goes on as the chip would have.
TEST_F(SuperFx, AStateKeepsWhatALineLeftPending)
{
    struct Case {
        const char *name;
        Bytes prefixed;
        unsigned target;
        uint16_t result;
    };
    // R0 is 7, R1 5 and R5 3; the prefix is the line's last instruction.
    for (const Case &c : std::initializer_list<Case>{
             {"to", {TO + 5, ADD + 1}, 5, 12},
             {"from", {FROM + 1, ADD + 1}, 0, 10},
             {"with", {WITH + 5, ADD + 1}, 5, 8},
         }) {
        load_chip("DIRT RACER");
        set_reg(0, 7);
        set_reg(1, 5);
        set_reg(5, 3);
        Bytes program(348, NOP); // and the NOP in the pipe
        program.insert(program.end(), c.prefixed.begin(), c.prefixed.end());
        execute(program);
        ASSERT_TRUE(running()) << c.name;
        const Bytes state = save_state();
        run();
        ASSERT_FALSE(running()) << c.name;
        const uint16_t expected = reg(c.target);

        load_state(state);
        run();
        EXPECT_FALSE(running()) << c.name;
        EXPECT_EQ(expected, c.result) << c.name;
        EXPECT_EQ(reg(c.target), c.result) << c.name;
        EXPECT_EQ(reg(c.target == 0 ? 5 : 0), c.target == 0 ? 3 : 7) << c.name;
    }
}

// A state saved where a line's budget paused a program, loaded into a fresh core, must go on
// exactly as the program did without it: the chip's registers outside its window count too.
class SuperFxState : public SuperFx {
protected:
    static constexpr uint8_t FOUR_BITS = 0x01;    // in SCMR, with 128 lines
    static constexpr uint8_t DITHER = 0x02;       // of the plot options
    static constexpr uint32_t ROM_CODE = 0x18200; // what the chip sees at $03:0200

    // The chip's RAM and its window, as a state holds them.
    static Bytes chip_memories(const Bytes &state)
    {
        constexpr size_t RAM_AT = 199696, WINDOW_AT = 330768 + 0x3000;
        Bytes memories(state.begin() + RAM_AT, state.begin() + RAM_AT + 0x20000);
        memories.insert(memories.end(), state.begin() + WINDOW_AT,
                        state.begin() + WINDOW_AT + 0x300);
        return memories;
    }

    static Bytes image_with_rom_code(const std::string &title, const Bytes &rom_code)
    {
        Bytes image = SnesImage{.title = title, .chip_type = 0x15}.bytes();
        std::ranges::copy(rom_code, image.begin() + ROM_CODE);
        return image;
    }

    // Starts the program over a screen of colour 15 at the start of the RAM, with a word to load.
    void begin(const Bytes &image, const Bytes &program)
    {
        load_bytes(image);
        write(SCMR, OWNS_MEMORY | FOUR_BITS);
        fill(RAM, Bytes(0x4000, 0xFF));
        fill(RAM + 0x8000, {0x34, 0x12});
        execute(program);
    }

    std::vector<Bytes> following_frames()
    {
        std::vector<Bytes> frames;
        for (int frame = 0; frame < 4; ++frame) {
            run();
            frames.push_back(chip_memories(save_state()));
        }
        return frames;
    }

    // Runs on from the state in a fresh core.
    void resume(const Bytes &image, const Bytes &state)
    {
        restart();
        load_bytes(image);
        load_state(state);
    }
};

// Sets COLOR to $01 and the options to dither with colour 0 unseen, and loads from $8000, within
// the first line; on the next it plots (0, 0) and (1, 0) and stores the word loaded, plus one, by
// SBK.
const Bytes DRAWING = [] {
    Bytes program = {IBT, 0x01, COLOR, IBT, 0x02, ALT1, COLOR, IWT + 3, 0x00, 0x80, LDW + 3};
    program.insert(program.end(), 400, NOP);
    program.insert(program.end(), {IBT + 1, 0, IBT + 2, 0, PLOT, PLOT, INC, SBK});
    return program;
}();

TEST_F(SuperFxState, KeepsAllOfTheChipThatAProgramSees)
{
    struct Case {
        const char *name;
        const char *title;
        Bytes program;
        Bytes rom_code;
        std::function<void()> outcome; // of the run that was not interrupted
    };
    // The first line ends in the NOPs.
    const Bytes sled_to_inc = [] {
        Bytes code(400, NOP);
        code.insert(code.end(), {INC + 1, STOP, NOP});
        return code;
    }();
    // 32 times 65,536 turns of LOOP and the NOP in its delay slot: more than an unlimited run.
    const Bytes long_count = {IBT + 3, 32,  IWT + 13, 0x08, 0xF0, IWT + 12, 0,      0,
                              LOOP,    NOP, DEC + 3,  BNE,  0xF8, NOP,      INC + 1};
    for (const Case &c : std::initializer_list<Case>{
             {"colour, plot options and SBK",
              "DIRT RACER",
              DRAWING,
              {},
              [] {
                  // (0, 0) in colour 1; (1, 0) dithered to colour 0, which is not drawn.
                  EXPECT_EQ(read(RAM), 0xFF);
                  EXPECT_EQ(read(RAM + 1), 0x7F);
                  EXPECT_EQ(read(RAM + 16), 0x7F);
                  EXPECT_EQ(read(RAM + 17), 0x7F);
                  EXPECT_EQ(read_word(RAM + 0x8000), 0x1235);
              }},
             // A jump into the cache at $03:0200, where the chip may start only while it is active.
             {"cache",
              "DIRT RACER",
              {IBT + 8, 3, IWT + 0, 0x00, 0x02, ALT1, JMP + 8, NOP},
              sled_to_inc,
              [] { EXPECT_EQ(reg(1), 1); }},
             // Once a program has outlasted an unlimited run, it runs for a line's budget.
             {"runaway", "TEST", long_count, {}, [] { EXPECT_EQ(reg(1), 1); }},
         }) {
        const Bytes image = image_with_rom_code(c.title, c.rom_code);
        begin(image, c.program);
        ASSERT_TRUE(running()) << c.name;
        const Bytes state = save_state();
        const std::vector<Bytes> expected = following_frames();
        EXPECT_FALSE(running()) << c.name;
        c.outcome();

        resume(image, state);
        EXPECT_TRUE(following_frames() == expected) << c.name;
    }
}

// A state from before the chip kept more than its window and its RAM has zeros there: the chip
// goes on as a reset left it, with a NOP fetched, colour 0, no options and SBK's address at 0.
TEST_F(SuperFxState, AnOlderStateLoadsAsAResetChip)
{
    constexpr size_t RECORD_AT = 80;
    const Bytes image = image_with_rom_code("DIRT RACER", {});
    begin(image, DRAWING);
    Bytes state = save_state();
    // The pipe kept, a NOP in it, no register chosen, COLOR, the options, SBK's address.
    EXPECT_EQ(Bytes(state.begin() + RECORD_AT, state.begin() + RECORD_AT + 8),
              (Bytes{1, NOP, 0, 0x01, DITHER, 0x00, 0x80, 0}));

    // The last format kept only the pipe and the chosen registers; before it the whole record was
    // zeros, and the pipe holds the NOP of a reset then, not a STOP.
    for (const size_t kept : {3, 0}) {
        std::fill(state.begin() + RECORD_AT + kept, state.begin() + RECORD_AT + 8, 0);
        resume(image, state);
        run(2);
        EXPECT_FALSE(running()) << kept;
        // Nothing is drawn, and the word goes to the start of the RAM.
        EXPECT_EQ(read_word(RAM), 0x1235) << kept;
        EXPECT_EQ(read_word(RAM + 16), 0xFFFF) << kept;
        EXPECT_EQ(read_word(RAM + 0x8000), 0x1234) << kept;
    }
}

TEST_F(SuperFx, AnEndlessProgramDoesNotFreezeTheConsole)
{
    load_chip();
    execute(ENDLESS);
    run();
    set_reg(1, 0);
    run();
    EXPECT_TRUE(running());
    EXPECT_NEAR(reg(1), 262 * 350 / 3, 1);

    // Once it has stopped, programs run to their end again.
    fill(PROGRAM, {STOP, NOP, STOP, NOP});
    run();
    execute(Bytes(1000, INC + 1));
    EXPECT_FALSE(running());
}

// The sanitizers judge this one.
TEST_F(SuperFx, RandomProgramsStayInsideItsMemory)
{
    std::mt19937 random(1);
    for (const uint32_t size : {0x8000, 0x18000, 0x300000}) {
        load_chip("DIRT RACER", size);
        for (uint32_t address = RAM; address < RAM + 0x20000; ++address)
            write(address, random());
        for (int round = 0; round < 3000; ++round) {
            write(0x3000 + random() % 0x40, random());
            write(SCBR, random());
            write(SCMR, random() | OWNS_MEMORY);
            start_at(RAM + random() % 0x40000);
        }
    }
}

} // namespace
} // namespace test
