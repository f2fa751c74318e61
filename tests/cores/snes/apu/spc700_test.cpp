/*
 * Runs sound processor instructions one at a time and compares registers, flags, memory and cycles
 * with public cases, with plain integer arithmetic or with values worked out by hand. A test
 * places a short program in RAM, sets the registers it needs and steps; changes made after start
 * and before step are what the instruction sees. The later tests cover I/O registers as operands,
 * and the polling loops in which the processor may sleep until a port changes.
 */
#include "sound_unit.h"
#include "support/test_files.h"

#include <fstream>
#include <string>

namespace snes {
namespace {

using Spc700 = SoundUnit;

/// The registers and memory before or after one of the public single-instruction cases.
struct Snapshot {
    std::array<int, 6> registers; // pc, a, x, y, sp, psw
    std::vector<std::pair<int, int>> ram;
};

// Skips the key, its two quotes and the colon, hence the 3, and reads digits up to the first other
// character. The key must occur at or after the starting position, with no space before its colon.
int number_after(const std::string &text, const std::string &key, size_t from)
{
    return std::atoi(&text[text.find('"' + key + "\":", from) + key.size() + 3]);
}

Snapshot parse_snapshot(const std::string &line, const char *name)
{
    const size_t from = line.find(name);
    Snapshot snapshot;
    std::ranges::transform(std::array{"pc", "a", "x", "y", "sp", "psw"}, snapshot.registers.begin(),
                           [&](const char *key) { return number_after(line, key, from); });
    // The pointer stays one character ahead of the next cell. In [[512,7],[513,9]] it starts on
    // the outer bracket, and the length of 7 plus 1 takes it to the comma, then to the closing
    // bracket, after which the scan finds no cell and the loop ends.
    const char *cell = &line[line.find("[[", from)];
    for (int address, value, length;
         std::sscanf(cell + 1, "[%d,%d]%n", &address, &value, &length) == 2; cell += length + 1)
        snapshot.ram.emplace_back(address, value);
    return snapshot;
}

void install(const Snapshot &snapshot)
{
    const auto [pc, a, x, y, sp, psw] = snapshot.registers;
    std::tie(IAPU.pc, IAPU.A, IAPU.X, IAPU.Y, IAPU.S) = std::tie(pc, a, x, y, sp);
    MvxAPUUnpackStatus(psw);
    for (const auto &[address, value] : snapshot.ram)
        MvxAPUSetByte(value, address);
    IAPU.running = true;
    APU.cycle_count = 0;
}

TEST_F(Spc700, AgreesWithThePublicCasesOfEveryOpcode)
{
    REQUIRE_CONFORMANCE_DATA("spc700/cases.jsonl");
    // Takes the boot ROM out of the top of the address space, so that cases which use those
    // addresses meet plain RAM.
    MvxSetAPUControl(0);
    std::array<int, 256> cases_run{};
    std::ifstream cases(test::conformance_path("spc700/cases.jsonl"));
    for (std::string line; std::getline(cases, line);) {
        const Snapshot before = parse_snapshot(line, "initial");
        const Snapshot after = parse_snapshot(line, "final");
        // The cases know nothing of the I/O registers.
        if (std::ranges::any_of(after.ram, [](auto cell) { return is_apu_register(cell.first); }))
            continue;
        install(before);
        // Read before the step, since the instruction moves the program counter and may overwrite
        // its own opcode.
        const uint8_t opcode = APU.ram[IAPU.pc];
        step();

        const std::array<int, 6> registers = {IAPU.pc, IAPU.A, IAPU.X,
                                              IAPU.Y,  IAPU.S, MvxAPUPackStatus()};
        ASSERT_EQ(registers, after.registers) << line;
        for (const auto &[address, value] : after.ram)
            ASSERT_EQ(APU.ram[address], value) << line;
        // MOVW d,YA is a cycle short on purpose, and SLEEP and STOP never end on the real chip.
        if (opcode != 0xDA && opcode != 0xEF && opcode != 0xFF) {
            ASSERT_EQ(APU.cycle_count, number_after(line, "cycles", 0) * IAPU.cycle_unit) << line;
        }
        cases_run[opcode]++;
    }
    EXPECT_GE(std::ranges::min(cases_run), 30);
}

constexpr uint8_t ADC = 0x88, SBC = 0xA8, DAA = 0xDF, DAS = 0xBE, MUL = 0xCF, DIV = 0x9E;

TEST_F(Spc700, AddsAndSubtractsLikeIntegers)
{
    // The counter packs a whole case: bits 0 to 7 are the left operand, 8 to 15 the right, 16 the
    // carry and 17 the choice of subtraction, 0x40000 cases in all.
    for (int operands = 0; operands < 0x40000; operands++) {
        const uint8_t left = operands, right = operands >> 8;
        const int carry = operands >> 16 & 1;
        const bool subtract = operands >> 17;
        // In a subtraction a clear carry means a borrow. With the carry set, 0x10 - 0x20 gives
        // -16: A is 0xF0, the carry is clear for the borrow, and the half carry is set because the
        // low digits need none.
        const auto result = [&](int a, int b) { return subtract ? a - b - !carry : a + b + carry; };
        const int whole = result(left, right);
        const int digit = result(left & 15, right & 15);
        const int with_sign = result(static_cast<int8_t>(left), static_cast<int8_t>(right));

        start({subtract ? SBC : ADC, right});
        IAPU.A = left;
        MvxAPUUnpackStatus(carry);
        step();
        ASSERT_EQ(IAPU.A, whole & 0xFF);
        ASSERT_EQ(MvxAPUPackStatus(), (whole & 0x80) | (IAPU.A == 0) * SPC_ZERO |
                                          (subtract ? whole >= 0 : whole > 255) * SPC_CARRY |
                                          (subtract ? digit >= 0 : digit > 15) * SPC_HALF_CARRY |
                                          (with_sign < -128 || with_sign > 127) * SPC_OVERFLOW)
            << operands;
    }
}

TEST_F(Spc700, AdjustsDecimalSumsAndDifferences)
{
    const auto packed = [](int value) {
        return static_cast<uint8_t>(value / 10 * 16 + value % 10);
    };
    for (int left = 0; left < 100; left++) {
        for (int right = 0; right < 100; right++) {
            start({0x60, 0xE8, packed(left), ADC, packed(right), DAA});
            // Four instructions: set or clear the carry, load, add or subtract, adjust. 75 + 48
            // has to end as 0x123, the carry standing for the hundred and A holding 0x23.
            step(4);
            ASSERT_EQ(IAPU.carry_flag << 8 | IAPU.A,
                      (left + right > 99) << 8 | packed((left + right) % 100));
            start({0x80, 0xE8, packed(left), SBC, packed(right), DAS});
            step(4);
            ASSERT_EQ(IAPU.carry_flag << 8 | IAPU.A,
                      (left >= right) << 8 | packed((left - right + 100) % 100));
        }
    }
}

TEST_F(Spc700, MultipliesAndDividesLikeIntegers)
{
    for (int a = 0; a < 256; a++) {
        for (int b = 1; b < 256; b++) {
            start({MUL, DIV});
            IAPU.A = a;
            IAPU.Y = IAPU.X = b;
            step();
            ASSERT_EQ(IAPU.Y << 8 | IAPU.A, a * b);
            // The zero flag follows the high byte in Y alone, so 2 * 3 = 6 sets it too.
            ASSERT_EQ(MvxAPUPackStatus() & SPC_ZERO, a * b < 256 ? SPC_ZERO : 0);

            // Odd divisors get quotients of 256 and more, whose ninth bit goes to the overflow
            // flag; the OR leaves a remainder below b. For a = 4 and b = 5, 260 * 5 = 1300 becomes
            // 1302, which gives 260 remainder 2: overflow 1, A = 4, Y = 2.
            const int dividend = (a + 256 * (b & 1)) * b % 0x10000 | (b - 1) / 2;
            IAPU.A = dividend;
            IAPU.Y = dividend >> 8;
            step();
            ASSERT_EQ(IAPU.overflow_flag << 8 | IAPU.A, dividend / b);
            ASSERT_EQ(IAPU.Y, dividend % b);
        }
    }
    start({0x8D, 0x10, 0xE8, 0x00, 0xCD, 0x02, DIV}); // $1000 / 2 has no 9-bit quotient
    step(4);
    // The results fit 255 - (0x1000 - 2 * 512) / (256 - 2) = 243 for A, and 2 plus the remainder
    // 24 = 26 for Y.
    EXPECT_EQ(std::tuple(IAPU.A, IAPU.Y, IAPU.overflow_flag), std::tuple(0xF3, 0x1A, 1));
}

TEST_F(Spc700, WrapsTheProgramCounterTheStackAndPointers)
{
    MvxSetAPUControl(0);
    place(0xFFFF, {0x3F}); // CALL $1234, across the end of the RAM, with a full stack
    place(0x0000, {0x34, 0x12});
    place(0x1234, {0x40, 0xF7, 0xFF, 0x6F}); // SETP; MOV A,[$FF]+Y; RET
    place(0x0002, {0x5A}); // the pointer is the return address, $0002, with its halves apart
    place(0x0200, {0x77});
    IAPU.pc = 0xFFFF;
    // With S at 0 the call pushes 0x00 to $0100, wraps, and pushes 0x02 to $01FF. After SETP the
    // pointer at $FF is read from just these two bytes, giving $0002; without the wrap its high
    // byte would be the 0x77 at $0200.
    IAPU.S = 0;
    step(4);
    EXPECT_EQ(IAPU.A, 0x5A);
    EXPECT_EQ(IAPU.pc, 0x0002);
    EXPECT_EQ(APU.ram[0x00FF], 0xFF);
}

// An input port reads what the console wrote and a write goes to the output port; a counter
// reads as its count and is cleared, and ignores writes. Every kind of instruction that reaches
// memory, with an I/O register as its source, its destination or both.
TEST_F(Spc700, InstructionsReachTheIORegistersAsTheyReachRam)
{
    const struct {
        const char *what;
        Bytes program;
        uint8_t a;
        int a_after;                        // -1: unchanged
        std::array<uint8_t, 4> ports_after; // output ports
        uint8_t counter_after;              // of timer 0
        int taken;                          // the program counter after it, from the start
        uint8_t ram_after = 0xF0;           // at $40
    } cases[] = {
        {"MOV A,d", {0xE4, 0xF5}, 0, 0x21, {}, 3, 2},
        {"MOV A,!a", {0xE5, 0xFD, 0x00}, 0, 3, {}, 0, 3},
        {"ADC A,(X)", {0x86}, 0x10, 0x31, {}, 3, 1},
        {"CMP A,d", {0x64, 0xF4}, 0x5A, -1, {}, 3, 2},
        {"OR d,#i", {0x18, 0x80, 0xF4}, 0, -1, {0xDA, 0, 0, 0}, 3, 3},
        {"ADC dd,ds", {0x89, 0xF4, 0xF5}, 0, -1, {0, 0x7B, 0, 0}, 3, 3},
        {"AND dd,ds into RAM", {0x29, 0xF4, 0x40}, 0, -1, {}, 3, 3, 0x50},
        {"INC d", {0xAB, 0xF5}, 0, -1, {0, 0x22, 0, 0}, 3, 2},
        {"ROL d of a counter", {0x2B, 0xFD}, 0, -1, {}, 0, 2},
        {"BBS d.0,r", {0x03, 0xFD, 0x05}, 0, -1, {}, 0, 8},
        {"BBC d.0,r", {0x13, 0xFD, 0x05}, 0, -1, {}, 0, 3},
        {"CBNE d,r", {0x2E, 0xF4, 0x05}, 0x5A, -1, {}, 3, 3},
        {"CBNE d+X,r", {0xDE, 0xF0, 0x05}, 0x5A, -1, {}, 3, 8},
    };
    for (const auto &[what, program, a, a_after, ports_after, counter_after, taken, ram_after] :
         cases) {
        MvxResetAPU();
        MvxSetAPUControl(0);
        MvxAPUWritePort(0x5A, 0);
        MvxAPUWritePort(0x21, 1);
        // Set in RAM directly, because a counter ignores what an instruction writes to it.
        APU.ram[APU_TIMER_COUNTERS] = 3;
        APU.ram[0x40] = 0xF0;
        start(program);
        IAPU.A = a;
        // Through X, ADC A,(X) reads port 1, while CBNE's $F0+X wraps within the page to $E5,
        // plain RAM.
        IAPU.X = 0xF5;
        step();
        EXPECT_EQ(IAPU.A, a_after < 0 ? a : a_after) << what;
        EXPECT_EQ(APU.ports_out, ports_after) << what;
        EXPECT_EQ(APU.ram[APU_TIMER_COUNTERS], counter_after) << what;
        EXPECT_EQ(IAPU.pc, PROGRAM + taken) << what;
        EXPECT_EQ(APU.ram[0x40], ram_after) << what;
        EXPECT_EQ(APU.ram[APU_PORTS], 0x5A) << what << ": an input port keeps what it was sent";
    }
}

TEST_F(Spc700, SleepsOnlyInLoopsThatDoNothingButPoll)
{
    // A loop may sleep if its passes change nothing and a port or counter can end it. DEC X makes
    // each pass differ, BRA offers no way out, and after SETP the operand $F4 means $01F4, plain
    // RAM.
    const struct {
        const char *what;
        Bytes loop;
        bool skipping, sleeps;
    } cases[] = {
        {"a port", {0xE4, 0xF4, 0xD0, 0xFC}, true, true},
        {"a counter", {0xEC, 0xFD, 0x00, 0x10, 0xFB, 0x2F, 0xF9}, true, true},
        {"two ports", {0xE4, 0xF4, 0xE4, 0xF5, 0xD0, 0xFA}, true, true},
        {"CBNE", {0x2E, 0xF4, 0xFD}, true, true},
        {"skipping off", {0xE4, 0xF4, 0xD0, 0xFC}, false, false},
        {"a loop that counts", {0xE4, 0xF4, 0x1D, 0x08, 0x01, 0xD0, 0xF9}, true, false},
        {"BRA", {0xE4, 0xF4, 0x2F, 0xFC}, true, false},
        {"plain RAM", {0xE4, 0xE0, 0xD0, 0xFC}, true, false},
        {"page 1", {0x40, 0xE4, 0xF4, 0xD0, 0xFC}, true, false},
    };
    for (const auto &[what, loop, skipping, sleeps] : cases) {
        MvxResetAPU();
        Settings.IdleLoopSkip = skipping;
        start(loop);
        step(40);
        EXPECT_EQ(IAPU.running, !sleeps) << what;
    }
}

TEST_F(Spc700, LeavesAnIdleLoopWhenThePortChanges)
{
    Settings.IdleLoopSkip = true;
    start({0xE4, 0xF4, 0xD0, 0xFC, 0x8F, 0x42, 0xF6}); // waits for 0, then answers on port 2
    MvxAPURunToEvent(100000);
    EXPECT_TRUE(IAPU.running) << "it skips along with the main CPU instead of sleeping";
    EXPECT_EQ(APU.cycle_count, 100000);

    step(10);
    ASSERT_FALSE(IAPU.running);
    MvxAPUEndLine(STANDARD_LINE_CYCLES);
    EXPECT_EQ(APU.cycle_count, 0);
    // $2144 mirrors $2140, so this changes port 0, which the loop polls, and wakes the processor.
    // The three steps are the load, the branch that now falls through, and the store of $42 to
    // port 2.
    MvxAPUWritePort(0, 0x2144);
    step(3);
    EXPECT_EQ(MvxAPUReadPort(0x2142), 0x42);
}

} // namespace
} // namespace snes
