/*
 * Runs single 65c816 instructions on the flat machine and compares registers, memory, cycles and
 * the open bus with what they should be. The expectations come from a file of public cases, from
 * tables of edge cases, and for arithmetic from plain integers. Most tests go through execute(),
 * which puts the code into RAM, sets the registers and takes one step. RAM lasts for the whole of
 * a test, so the table tests clear what a case could leave for the next. The console's processor
 * runs everything, the SA1's only a part of it.
 */
#include <fstream>

#include "flat_machine.h"
#include "support/test_files.h"

namespace snes {
namespace {

using test::Bytes;
using Cells = std::vector<std::pair<int, int>>;
using Instruction = FlatMachine;

// ---- The public cases

Registers parse_registers(const std::string &text)
{
    // Takes the first match in the text. The quotes and the colon belong to the search, so that p
    // does not find pc or pbr, and they are the 3 characters skipped besides the key.
    const auto field = [&](const std::string &key) {
        return std::atoi(&text[text.find('"' + key + "\":") + key.size() + 3]);
    };
    Registers r{field("pbr") << 16 | field("pc"),
                field("e") << 8 | field("p"),
                field("a"),
                field("x"),
                field("y"),
                field("d"),
                field("s"),
                field("dbr")};
    // In emulation mode the stack pointer's high byte is fixed at 1, so whatever the case gives
    // there is replaced, before the run and in the outcome alike.
    if (r.p & STATUS_EMULATION)
        r.s = 0x100 | (r.s & 0xFF);
    return r;
}

Cells parse_cells(const std::string &text)
{
    Cells cells;
    // next stays one character before the pair to be read. In [[16,5],[17,6]] it starts on the
    // outer bracket; the first pair is 6 characters long, so next moves by 7 to the comma. After
    // the last pair it rests on the closing bracket, what follows is no pair, and the loop ends.
    // The pairs must therefore be written without spaces between them.
    const char *next = &text[text.find("[[")];
    for (int address, value, length; sscanf(next + 1, "[%d,%d]%n", &address, &value, &length) == 2;
         next += length + 1)
        cells.emplace_back(address, value);
    return cells;
}

TEST_F(Instruction, AgreesWithThePublicCasesOnBothProcessors)
{
    REQUIRE_CONFORMANCE_DATA("65816/cases.jsonl");
    std::ifstream file(test::conformance_path("65816/cases.jsonl"));
    int count = 0;
    for (std::string line; std::getline(file, line); ++count) {
        // A line gives the state before the instruction first and the state after it from this
        // word on. As the parsers stop at the first match, the whole line yields the former and
        // this tail the latter.
        const std::string outcome = line.substr(line.find("final"));
        const Registers before = parse_registers(line);
        for (const Chip chip : {Chip::Console, Chip::Sa1}) {
            // The SA1's processor is tested in native mode only.
            if (chip == Chip::Sa1 && (before.p & STATUS_EMULATION))
                continue;
            // Written again for each processor, as the run before may have changed these cells.
            for (const auto &[address, value] : parse_cells(line))
                ram[address] = value;
            set(before, chip);
            ASSERT_EQ(step(), parse_registers(outcome)) << line;
            for (const auto &[address, value] : parse_cells(outcome))
                ASSERT_EQ(ram[address], value) << line;
        }
    }
    // Without this a file that is empty or cut short would pass.
    EXPECT_GT(count, 5000);
}

// ---- Addressing

struct EdgeCase {
    const char *what;
    Registers before;
    Bytes code; // an LDA, whose STA is $20 lower
    // The bytes of the address that the instruction fetches from memory; empty for modes that need
    // none.
    Cells pointer;
    std::vector<int> data; // where the low byte lies and, for a word, the high byte
};

// Direct page and stack addresses stay in bank 0, so a word at 0xFFFF has its high byte at 0,
// while absolute ones carry into the next bank. In emulation mode with the low byte of D at 0, an
// index wraps in its page: 0x300 with 0xFF + 2 gives 0x301, but 0x301 with the same gives 0x402. A
// pointer at 0x3FF then takes its high byte from 0x300 for (dp) and, with D unaligned, from 0x400.
// For (dp,X) that byte wraps even when D is unaligned, from 0x4FF to 0x400.
const EdgeCase EDGES[] = {
    {"dp in bank 0", {.p = NATIVE_16, .d = 0xFF00}, {0xA5, 0xFF}, {}, {0xFFFF, 0x0000}},
    {"dp,X in bank 0", {.p = NATIVE_16, .x = 0xFFE0, .d = 0x100}, {0xB5, 0x30}, {}, {0x110, 0x111}},
    {"dp,X native", {.x = 1, .d = 0x300}, {0xB5, 0xFF}, {}, {0x400}},
    {"dp,X in its page", {.p = EMULATION, .x = 2, .d = 0x300}, {0xB5, 0xFF}, {}, {0x301}},
    {"dp,X unaligned", {.p = EMULATION, .x = 2, .d = 0x301}, {0xB5, 0xFF}, {}, {0x402}},
    {"sr,S in bank 0", {.p = NATIVE_16, .s = 0xFFFE}, {0xA3, 1}, {}, {0xFFFF, 0x0000}},
    {"sr,S past page 1", {.p = EMULATION, .s = 0x1FF}, {0xA3, 2}, {}, {0x201}},
    {"abs carries", {.p = NATIVE_16, .db = 0x12}, {0xAD, 0xFF, 0xFF}, {}, {0x12FFFF, 0x130000}},
    {"abs,Y carries", {.y = 2, .db = 0x7F}, {0xB9, 0xFF, 0xFF}, {}, {0x800001}},
    {"long,X wraps", {.x = 2}, {0xBF, 0xFF, 0xFF, 0xFF}, {}, {0x000001}},
    {"long word wraps", {.p = NATIVE_16}, {0xAF, 0xFF, 0xFF, 0xFF}, {}, {0xFFFFFF, 0x000000}},
    {"operand in its bank", {.pc = 0x02FFFE}, {0xAF, 0x56, 0x34, 0x12}, {}, {0x123456}},
    {"(dp) in bank 0",
     {.d = 0xFF00, .db = 5},
     {0xB2, 0xFF},
     {{0xFFFF, 0x34}, {0, 0x12}},
     {0x051234}},
    {"(dp) in its page",
     {.p = EMULATION, .d = 0x300},
     {0xB2, 0xFF},
     {{0x3FF, 0x34}, {0x300, 0x12}},
     {0x1234}},
    {"(dp) unaligned",
     {.p = EMULATION, .d = 0x301},
     {0xB2, 0xFE},
     {{0x3FF, 0x34}, {0x400, 0x12}},
     {0x1234}},
    {"(dp),Y carries",
     {.p = EMULATION, .y = 3, .db = 5},
     {0xB1, 0xFF},
     {{0xFF, 0xFE}, {0, 0xFF}},
     {0x060001}},
    {"(dp,X) native", {.x = 1, .d = 0x300}, {0xA1, 0xFE}, {{0x3FF, 0x34}, {0x400, 0x12}}, {0x1234}},
    {"(dp,X) in its page",
     {.p = EMULATION, .x = 4, .d = 0x300},
     {0xA1, 0xFE},
     {{0x302, 0x34}, {0x303, 0x12}},
     {0x1234}},
    {"(dp,X) unaligned",
     {.p = EMULATION, .x = 0xFF, .d = 0x301},
     {0xA1, 0xFF},
     {{0x4FF, 0x34}, {0x400, 0x12}},
     {0x1234}},
    {"[dp] past its page",
     {.p = EMULATION},
     {0xA7, 0xFF},
     {{0xFF, 0x56}, {0x100, 0x34}, {0x101, 0x12}},
     {0x123456}},
    {"[dp],Y in bank 0",
     {.y = 1, .d = 0xFF00},
     {0xB7, 0xFE},
     {{0xFFFE, 0xFF}, {0xFFFF, 0xFF}, {0, 0x12}},
     {0x130000}},
    {"(sr,S),Y in bank 0",
     {.y = 1, .s = 0xFFFE, .db = 5},
     {0xB3, 1},
     {{0xFFFF, 0x34}, {0, 0x12}},
     {0x051235}},
};

TEST_F(Instruction, FindsItsDataAtPageAndBankEdges)
{
    for (const Chip chip : {Chip::Console, Chip::Sa1}) {
        // A copy, because the opcode is changed below.
        for (EdgeCase edge : EDGES) {
            SCOPED_TRACE(edge.what);
            // One address stands for a byte and two for a word. The two halves differ, so swapped
            // bytes would show.
            const int value = edge.data.size() == 1 ? 0xA5 : 0xC3A5;
            for (const auto &[address, byte] : edge.pointer)
                ram[address] = byte;
            for (size_t i = 0; i < edge.data.size(); ++i)
                ram[edge.data[i]] = value >> 8 * i;
            // A starts at 0, so after a byte load the whole register can be compared, and a stray
            // high byte fails too.
            EXPECT_EQ(execute(edge.before, edge.code, chip).a, value);

            // LDA $A5 becomes STA $85, for example. It has to reach the very cells that the load
            // has read.
            edge.code[0] -= 0x20; // stores 0, and so clears up
            execute(edge.before, edge.code, chip);
            for (const int address : edge.data)
                EXPECT_EQ(ram[address], 0);
            // Pointers of different cases share cells such as 0x3FF, and an old byte there could
            // hide a wrong address.
            for (const auto &cell : edge.pointer)
                ram[cell.first] = 0;
        }
    }
}

// ---- Control flow and the stack

struct FlowCase {
    const char *what;
    Registers before;
    Bytes code;
    Cells memory;
    // Compared in full, so a register that a row does not name must keep its default.
    Registers after;
    // Checked after the run; other cells that the instruction changes go unnoticed.
    Cells written;
};

// Rows without a pc start at 0x028000. JSR pushes the address of its own last byte, 0x8002. In
// emulation mode with S at 0x100, plain JSR puts the second byte at 0x1FF, while JSR (abs,X) and
// JSL go on to 0x0FF and S returns to page 1 only at the end. Pulls differ in the same way: from
// 0x1FF, PLA reads 0x100 but PLB reads 0x200.
constexpr int E = EMULATION;

// clang-format off
const FlowCase FLOW[] = {
    {"inc dp in bank 0", {.p = 0, .d = 0xFF00}, {0xE6, 0xFF}, {{0xFFFF, 0xFF}, {0, 1}},
     {.pc = 0x028002, .p = 0, .d = 0xFF00}, {{0xFFFF, 0}, {0, 2}}},
    {"tsb of a high byte", {.p = 2, .a = 0x100}, {0x04, 0x10}, {{0x11, 1}},
     {.pc = 0x028002, .p = 0, .a = 0x100}},
    {"adc # in its bank", {.pc = 0x02FFFE, .p = 0}, {0x69, 0x34, 0x12}, {},
     {.pc = 0x020001, .p = 0, .a = 0x1234}},
    {"bra in its bank", {.pc = 0x020000}, {0x80, 0xFC}, {}, {.pc = 0x02FFFE}},
    {"brl in its bank", {}, {0x82, 0x00, 0x80}, {}, {.pc = 0x020003}},
    {"jmp", {}, {0x4C, 0x34, 0x12}, {}, {.pc = 0x021234}},
    {"jml", {}, {0x5C, 0x56, 0x34, 0x12}, {}, {.pc = 0x123456}},
    {"jmp (abs)", {}, {0x6C, 0xFF, 0xFF}, {{0xFFFF, 0x34}, {0, 0x12}}, {.pc = 0x021234}},
    {"jml [abs]", {}, {0xDC, 0xFE, 0xFF}, {{0xFFFE, 0x56}, {0xFFFF, 0x34}, {0, 0x12}},
     {.pc = 0x123456}},
    {"jmp (abs,X)", {.x = 1}, {0x7C, 0xFE, 0xFF}, {{0x02FFFF, 0x34}, {0x020000, 0x12}},
     {.pc = 0x021234, .x = 1}},
    {"jsr native", {.s = 0x100}, {0x20, 0x34, 0x12}, {},
     {.pc = 0x021234, .s = 0x0FE}, {{0x100, 0x80}, {0x0FF, 0x02}}},
    {"jsr in page 1", {.p = E, .s = 0x100}, {0x20, 0x34, 0x12}, {},
     {.pc = 0x021234, .p = E, .s = 0x1FE}, {{0x100, 0x80}, {0x1FF, 0x02}}},
    {"jsr (abs,X)", {.p = E, .x = 2, .s = 0x100}, {0xFC, 0, 0x90}, {{0x029002, 0x34}, {0x029003, 0x12}},
     {.pc = 0x021234, .p = E, .x = 2, .s = 0x1FE}, {{0x100, 0x80}, {0x0FF, 0x02}}},
    {"jsl", {.p = E, .s = 0x100}, {0x22, 0x56, 0x34, 0x12}, {},
     {.pc = 0x123456, .p = E, .s = 0x1FD}, {{0x100, 0x02}, {0x0FF, 0x80}, {0x0FE, 0x03}}},
    {"rts", {.p = E, .s = 0x1FE}, {0x60}, {{0x1FF, 0xFF}, {0x100, 0xFF}},
     {.pc = 0x020000, .p = E, .s = 0x100}},
    {"rtl", {.p = E, .s = 0x1FD}, {0x6B}, {{0x1FE, 0x55}, {0x1FF, 0x34}, {0x200, 0x12}},
     {.pc = 0x123456, .p = E, .s = 0x100}},
    {"rti native", {.p = 0, .x = 0x1234}, {0x40}, {{0x1F1, 0xD1}, {0x1F2, 0x56}, {0x1F3, 0x34}, {0x1F4, 0x12}},
     {.pc = 0x123456, .p = 0xD1, .x = 0x34, .s = 0x1F4}},
    {"rti in page 1", {.p = E, .s = 0x1FE}, {0x40}, {{0x1FF, 0x02}, {0x100, 0x34}, {0x101, 0x12}},
     {.pc = 0x021234, .p = E | 2, .s = 0x101}},
    {"brk native", {.p = 0x09}, {0x00}, {{0xFFE6, 0x34}, {0xFFE7, 0x12}},
     {.pc = 0x1234, .p = 0x05, .s = 0x1EC}, {{0x1F0, 2}, {0x1EF, 0x80}, {0x1EE, 2}, {0x1ED, 0x09}}},
    {"brk in page 1", {.p = E, .s = 0x100}, {0x00}, {{0xFFFE, 0x34}, {0xFFFF, 0x12}},
     {.pc = 0x1234, .p = E | 4, .s = 0x1FD}, {{0x100, 0x80}, {0x1FF, 2}, {0x1FE, 0x30}}},
    {"cop native", {}, {0x02}, {{0xFFE4, 0x34}}, {.pc = 0x34, .p = 0x34, .s = 0x1EC}},
    {"cop emulated", {.p = E}, {0x02}, {{0xFFF4, 0x34}}, {.pc = 0x34, .p = E | 4, .s = 0x1ED}},
    {"pha word", {.p = 0x10, .a = 0x1234}, {0x48}, {},
     {.pc = 0x028001, .p = 0x10, .a = 0x1234, .s = 0x1EE}, {{0x1F0, 0x12}, {0x1EF, 0x34}}},
    {"phx word", {.p = 0x20, .x = 0x1234}, {0xDA}, {},
     {.pc = 0x028001, .p = 0x20, .x = 0x1234, .s = 0x1EE}, {{0x1F0, 0x12}, {0x1EF, 0x34}}},
    {"phd", {.p = E, .d = 0x1234, .s = 0x100}, {0x0B}, {},
     {.pc = 0x028001, .p = E, .d = 0x1234, .s = 0x1FE}, {{0x100, 0x12}, {0x0FF, 0x34}}},
    {"pea", {}, {0xF4, 0x34, 0x12}, {}, {.pc = 0x028003, .s = 0x1EE}, {{0x1F0, 0x12}, {0x1EF, 0x34}}},
    {"pei past its page", {.p = E}, {0xD4, 0xFF}, {{0xFF, 0x34}, {0x100, 0x12}},
     {.pc = 0x028002, .p = E, .s = 0x1EE}, {{0x1F0, 0x12}, {0x1EF, 0x34}}},
    {"per", {}, {0x62, 0x01, 0x90}, {}, {.pc = 0x028003, .s = 0x1EE}, {{0x1F0, 0x10}, {0x1EF, 0x04}}},
    {"pla in page 1", {.p = E, .a = 0x1200, .s = 0x1FF}, {0x68}, {{0x100, 0x84}},
     {.pc = 0x028001, .p = E | 0x80, .a = 0x1284, .s = 0x100}},
    {"plx word", {.p = 0x20}, {0xFA}, {{0x1F2, 1}}, {.pc = 0x028001, .p = 0x20, .x = 0x100, .s = 0x1F2}},
    {"ply byte", {.p = 0x10}, {0x7A}, {{0x1F1, 7}}, {.pc = 0x028001, .p = 0x10, .y = 7, .s = 0x1F1}},
    {"plb past page 1", {.p = E, .s = 0x1FF}, {0xAB}, {{0x200, 0x12}},
     {.pc = 0x028001, .p = E, .s = 0x100, .db = 0x12}},
    {"pld past page 1", {.p = E, .s = 0x1FE}, {0x2B}, {{0x1FF, 0x34}, {0x200, 0x92}},
     {.pc = 0x028001, .p = E | 0x80, .d = 0x9234, .s = 0x100}},
    {"plp keeps 8 bits", {.p = E, .s = 0x1FF}, {0x28}, {{0x100, 0xC3}},
     {.pc = 0x028001, .p = E | 0xC3, .s = 0x100}},
    {"sep", {.p = 0, .x = 0x1234, .y = 0x5678}, {0xE2, 0xD3}, {},
     {.pc = 0x028002, .p = 0xD3, .x = 0x34, .y = 0x78}},
    {"rep keeps 8 bits", {.p = 0x1FF}, {0xC2, 0xFB}, {}, {.pc = 0x028002, .p = E | 4}},
    {"mvn repeats", {.a = 0x100, .x = 0xFF, .y = 5}, {0x54, 0x12, 0x34}, {{0x3400FF, 9}},
     {.a = 0xFF, .x = 0, .y = 6, .db = 0x12}, {{0x120005, 9}}},
    {"mvp ends", {.p = 0, .y = 5}, {0x44, 0x12, 0x34}, {{0x340000, 9}},
     {.pc = 0x028003, .p = 0, .a = 0xFFFF, .x = 0xFFFF, .y = 4, .db = 0x12}, {{0x120005, 9}}},
    {"wai stays", {.pc = 0x02FFFF}, {0xCB}, {}, {.pc = 0x02FFFF}},
    {"lda # wraps", {.pc = 0x02FFFF, .p = 0}, {0xA9, 0x34, 0x12}, {}, {.pc = 0x020002, .p = 0, .a = 0x1234}},
    {"jmp wraps", {.pc = 0x02FFFE}, {0x4C, 0x34, 0x12}, {}, {.pc = 0x021234}},
    {"jsr wraps", {.pc = 0x02FFFF, .s = 0x100}, {0x20, 0x34, 0x12}, {},
     {.pc = 0x021234, .s = 0x0FE}, {{0x0FF, 0x01}}},
    {"bra wraps", {.pc = 0x02FFFF}, {0x80, 0x10}, {}, {.pc = 0x020011}},
    {"stp stays", {}, {0xDB}, {}, {}},
};
// clang-format on

TEST_F(Instruction, MovesProgramCounterAndStackLikeTheProcessor)
{
    for (const FlowCase &flow : FLOW) {
        for (const Chip chip : {Chip::Console, Chip::Sa1}) {
            if (chip == Chip::Sa1 && (flow.before.p & STATUS_EMULATION))
                continue;
            SCOPED_TRACE(flow.what);
            // Direct page, stack and vectors lie in bank 0, so bytes of the last run there could
            // be taken for operands of this one. It must come before the case's own memory is laid
            // out.
            std::fill_n(ram.get(), BANK_SIZE, 0);
            for (const auto &[address, byte] : flow.memory)
                ram[address] = byte;
            EXPECT_EQ(execute(flow.before, flow.code, chip), flow.after);
            // Reading a cell also clears it. Bank 0 is wiped before each run but others are not:
            // the byte that MVN leaves at 0x120005 on one processor would otherwise pass for the
            // other's.
            for (const auto &[address, byte] : flow.written)
                EXPECT_EQ(std::exchange(ram[address], 0), byte) << std::hex << address;
        }
    }
}

TEST_F(Instruction, BranchesOnItsOwnFlagOnly)
{
    // The opcode's top two bits choose the flag, and the next the value.
    constexpr int flags[] = {STATUS_NEGATIVE, STATUS_OVERFLOW, STATUS_CARRY, STATUS_ZERO};
    // $D0 >> 6 is 3, the zero flag, and its bit $20 is clear, so it branches while zero is clear.
    // $F0 has the bit set and branches on the opposite.
    for (int opcode = 0x10; opcode <= 0xF0; opcode += 0x20) {
        // All 256 values of P are tried, which shows that no other flag has a say.
        for (int status = 0; status <= 0xFF; ++status) {
            const bool taken = bool(status & flags[opcode >> 6]) == bool(opcode & 0x20);
            // The distance counts from the next instruction: 0x028002 + 0x10 = 0x028012.
            ASSERT_EQ(execute({.p = status}, {uint8_t(opcode), 0x10}).pc,
                      taken ? 0x028012 : 0x028002);
        }
    }
}

TEST_F(Instruction, AnInterruptInEmulationModeIsNoBreak)
{
    // The low bytes of the vectors for IRQ and NMI in emulation mode. The high bytes are 0, so the
    // handlers lie at 0x0011 and 0x0022.
    ram[0xFFFE] = 0x11;
    ram[0xFFFA] = 0x22;
    // Entered directly, without an instruction, so pc is pushed as it was set.
    for (const auto &[enter, handler] : {std::pair{&MvxOpcode_IRQ, 0x11}, {&MvxOpcode_NMI, 0x22}}) {
        set({.p = EMULATION | STATUS_DECIMAL, .s = 0x101});
        enter();
        // Three bytes are pushed at 0x101, 0x100 and, wrapping in page 1, 0x1FF, which leaves S at
        // 0x1FE. Decimal mode is off and further IRQs are disabled in the handler, which runs in
        // bank 0.
        EXPECT_EQ(get(),
                  (Registers{.pc = handler, .p = EMULATION | STATUS_IRQ_DISABLE, .s = 0x1FE}));
        // P was 0x38. The break bit, 0x10, is cleared in the pushed copy, which is how a handler
        // tells an interrupt from BRK; the BRK row above pushes 0x30.
        EXPECT_EQ(ram[0x1FF], 0x28);
    }
}

// ---- Arithmetic

int to_decimal_digits(int number)
{
    // One decimal digit per four bits, so 1234 becomes 0x1234. The number must not be negative.
    return number < 10 ? number : to_decimal_digits(number / 10) << 4 | number % 10;
}

TEST_F(Instruction, AddsAndSubtractsLikeIntegers)
{
    struct Range {
        int status, modulus, stride;
    };
    // The byte ranges are tried in full. The word ranges go in strides that still hit both ends:
    // 85 * 771 = 65535 and 99 * 101 = 9999.
    for (const auto [status, modulus, stride] : {Range{NATIVE_8, 0x100, 1},
                                                 {NATIVE_16, 0x10000, 771},
                                                 {NATIVE_8 | STATUS_DECIMAL, 100, 1},
                                                 {NATIVE_16 | STATUS_DECIMAL, 10000, 101}}) {
        const bool decimal = status & STATUS_DECIMAL;
        const auto encode = [=](int n) { return decimal ? to_decimal_digits(n) : n; };
        // Reads the upper half of the range as negative, so 0x80 of a modulus of 0x100 is -128.
        const auto with_sign = [=](int n) { return n < modulus / 2 ? n : n - modulus; };
        const int sign_bit = status & STATUS_MEMORY_8BIT ? 0x80 : 0x8000;
        const int steps = (modulus - 1) / stride + 1;
        // One counter runs through all combinations: bit 0 is the carry, bit 1 the direction, and
        // the rest counts through the left numbers and, once per round of those, the right ones.
        for (int i = 0; i < 4 * steps * steps; ++i) {
            const int carry = i & 1, direction = i & 2 ? -1 : 1;
            const int left = i / 4 % steps * stride, right = i / 4 / steps * stride;
            // Subtraction takes one more away when the carry is clear: 5 - 3 gives 2 with carry
            // and 1 without.
            const auto sum = [=](int l, int r) {
                return l + direction * r + carry - (direction < 0);
            };
            // The true results, before anything wraps. 0x7F + 1 is 128 in both, but read back from
            // a byte it is -128; that difference is the overflow flag.
            const int whole = sum(left, right),
                      signed_whole = sum(with_sign(left), with_sign(right));
            // The lowest whole is 0 - (modulus - 1) - 1 = -modulus, so adding the modulus once is
            // enough to keep the remainder from going negative.
            const int result = encode((whole + modulus) % modulus);
            // Carry after a subtraction means that there was no borrow. The bits are placed as in
            // P: carry 0, zero 1, overflow 6 and negative 7.
            const int flags = (direction > 0 ? whole >= modulus : whole >= 0) | (result == 0) << 1 |
                              (signed_whole != with_sign((whole + modulus) % modulus)) << 6 |
                              bool(result & sign_bit) << 7;

            // The last byte is the operand's high byte for words. For bytes it lies behind the
            // instruction and is not run.
            const Registers after = execute({.p = status | carry, .a = encode(left)},
                                            {uint8_t(direction > 0 ? 0x69 : 0xE9),
                                             uint8_t(encode(right)), uint8_t(encode(right) >> 8)});
            ASSERT_EQ(after.a, result) << left << ' ' << direction * right;
            // In decimal mode overflow is left out, as it does not follow from the decimal
            // numbers; the next test covers it.
            ASSERT_EQ((after.p ^ flags) & (decimal ? 0x83 : 0xC3), 0)
                << left << ' ' << direction * right;
        }
    }
}

TEST_F(Instruction, DecimalOverflowAndInvalidDigitsFollowTheAdder)
{
    constexpr int D = NATIVE_8 | STATUS_DECIMAL;
    EXPECT_EQ(execute({.p = D, .a = 0x50}, {0x69, 0x50}).p, D | 0x43); // $A0 before adjustment
    // 80 - 1 gives 79 without a borrow, so carry stays set. As bytes it is -128 - 1, hence the
    // overflow.
    EXPECT_EQ(execute({.p = D | 1, .a = 0x80}, {0xE9, 0x01}).p, D | 0x41);
    EXPECT_EQ(execute({.p = D | 1, .a = 0x0F}, {0xE9, 0x00}).a, 0x0F); // no borrow, no adjustment
    // The low digits add up to 15 + 15 + 1 = 31. The adjustment adds 6 and makes 37, or $25, of
    // which the 5 stays and a single carry goes to the next digit.
    EXPECT_EQ(execute({.p = D | 1, .a = 0x0F}, {0x69, 0x0F}).a, 0x15);
}

// ---- Time and the open bus

TEST_F(Instruction, CostsItsFetchesAccessesAndInternalOperations)
{
    struct Charge {
        uint8_t opcode;
        // Fetches are reads from the program's bank, so they include the pointer that $7C and $FC
        // read there. Accesses go to bank 0: BRK has six in native mode, four pushes and two
        // vector reads, and COP has five in emulation mode, where the bank is not pushed.
        int fetches, accesses, internal; // the fetches include the opcode
        int status = NATIVE_8;
        int d = 0;
    };
    // The processor's own counts. A direct page off a page boundary costs an internal operation;
    // so does adding a 16-bit index, and an index for a store or a read-modify-write always.
    // clang-format off
    constexpr Charge charges[] = {
        {0xA9, 2, 0, 0}, {0xA9, 3, 0, 0, NATIVE_16}, {0x69, 2, 0, 0}, {0xA5, 2, 1, 0},
        {0xA5, 2, 2, 0, NATIVE_16}, {0xA5, 2, 1, 1, NATIVE_8, 0x01}, {0xB5, 2, 1, 1},
        {0xB5, 2, 1, 2, NATIVE_8, 0x80}, {0xB2, 2, 3, 0}, {0xB1, 2, 3, 0},
        {0xB1, 2, 4, 1, NATIVE_16}, {0x91, 2, 3, 1}, {0xA1, 2, 3, 1}, {0xA7, 2, 4, 0},
        {0x97, 2, 4, 0}, {0xAD, 3, 1, 0}, {0xBD, 3, 1, 0}, {0xBD, 3, 2, 1, NATIVE_16},
        {0xB9, 3, 1, 0}, {0x9D, 3, 1, 1}, {0x99, 3, 1, 1}, {0xBF, 4, 1, 0}, {0xA3, 2, 1, 1},
        {0xB3, 2, 3, 2}, {0xE6, 2, 2, 1}, {0xE6, 2, 2, 2, NATIVE_8, 0x10}, {0xF6, 2, 2, 2},
        {0x1E, 3, 4, 2, NATIVE_16}, {0xE8, 1, 0, 1}, {0xEB, 1, 0, 2}, {0x42, 2, 0, 0},
        {0xF0, 2, 0, 0}, {0xD0, 2, 0, 1}, {0x80, 2, 0, 1}, {0x82, 3, 0, 1}, {0x4C, 3, 0, 0},
        {0x5C, 4, 0, 0}, {0x6C, 3, 2, 0}, {0xDC, 3, 3, 0}, {0x7C, 5, 0, 1}, {0x20, 3, 2, 1},
        {0xFC, 5, 2, 1}, {0x22, 4, 3, 1}, {0x60, 1, 2, 3}, {0x6B, 1, 3, 2}, {0x40, 1, 4, 2},
        {0x48, 1, 1, 1}, {0x68, 1, 1, 2}, {0x2B, 1, 2, 2}, {0x28, 1, 1, 2}, {0xF4, 3, 2, 0},
        {0xD4, 2, 4, 0}, {0xD4, 2, 4, 1, NATIVE_8, 0x01}, {0x62, 3, 2, 1}, {0x54, 3, 2, 2},
        {0xC2, 2, 0, 1}, {0xFB, 1, 0, 1}, {0x00, 2, 6, 0}, {0x02, 2, 5, 0, EMULATION},
        {0xCB, 1, 0, 2}, {0xDB, 1, 0, 0},
    };
    // clang-format on
    for (const int speed : {FAST_CYCLE, SLOW_CYCLE}) {
        // Only the program's bank changes speed; data, stack and jump targets lie in bank 0.
        std::fill_n(&Memory.BlockCycles[block_of(0x020000)], BLOCKS_PER_BANK, speed);
        for (const auto [opcode, fetches, accesses, internal, status, d] : charges) {
            // Zero operands keep data and targets in bank 0. The zero flag is clear in every row,
            // so $F0 falls through at no extra cost, while $D0 is taken and pays for one internal
            // operation.
            execute({.p = status, .d = d}, {opcode, 0, 0, 0});
            // Bank 0 stays at 8 cycles an access, and an internal operation takes 6. $B5 with D at
            // 0x80 costs two fetches + 8 + 2 * 6, one internal operation for the index and one for
            // D.
            EXPECT_EQ(CPU.Cycles, fetches * speed + accesses * 8 + internal * 6)
                << std::hex << int{opcode} << ' ' << d;
        }
    }
}

// An index that carries the address into the next page costs an internal operation to a read.
TEST_F(Instruction, AnIndexThatCrossesAPageCostsARead)
{
    // 0x00F0 + 0x0F = 0x00FF is still in the page, and 0x10 more than the base reaches 0x0100.
    for (const auto &[x, internal] : {std::pair{0x0F, 0}, {0x10, 1}}) {
        execute({.p = NATIVE_8, .x = x}, {0xBD, 0xF0, 0x00});
        EXPECT_EQ(CPU.Cycles, 3 * SLOW_CYCLE + 8 + internal * 6) << x;
    }
}

TEST_F(Instruction, LeavesItsLastAddressByteOnTheOpenBus)
{
    // A pointer at 0x10, whose bytes differ from each other and from the operands, so the value
    // left behind tells which byte it was.
    ram[0x10] = 0x34, ram[0x11] = 0x82, ram[0x12] = 0x7E;
    // A load leaves the last byte of its address: the operand for $A5, the pointer's high byte for
    // $B1 and its bank for $A7. The store $91 leaves its operand, not the pointer. An immediate
    // load and a direct page store leave the bus as it was.
    const std::pair<Bytes, int> cases[] = {
        {{0xA5, 0x10}, 0x10}, {{0x85, 0x20}, 0xEE}, {{0xAD, 1, 2}, 2},    {{0xAF, 1, 2, 3}, 3},
        {{0xB1, 0x10}, 0x82}, {{0x91, 0x10}, 0x10}, {{0xA7, 0x10}, 0x7E}, {{0xA9, 1}, 0xEE}};
    for (const auto &[code, left] : cases) {
        // Set anew for each case. No operand or pointer byte has this value, so finding it
        // afterwards means that nothing was put on the bus.
        OpenBus = 0xEE;
        execute({}, code);
        EXPECT_EQ(OpenBus, left) << std::hex << int{code[0]};
    }
}

} // namespace
} // namespace snes
