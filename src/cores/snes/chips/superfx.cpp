#include "cores/snes/chips/superfx.h"

#include <algorithm>
#include <vector>

#include "cores/snes/chips/superfx_plot.h"
#include "cores/snes/chips/superfx_state.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

// The chip's banks: the image in halves, then in whole banks, then nothing, then its RAM.
constexpr uint32_t FIRST_LINEAR_BANK = 0x40;
constexpr uint32_t FIRST_EMPTY_BANK = 0x60;
constexpr uint32_t FIRST_RAM_BANK = 0x70;
constexpr uint32_t MAX_LINEAR_BANKS = FIRST_EMPTY_BANK - FIRST_LINEAR_BANK;

constexpr uint32_t CACHE_SIZE = FX_WINDOW_END - FX_CACHE;

// Instructions for one call. The unlimited budget is a dozen frames of the real chip's time.
constexpr uint32_t LINE_BUDGET = 350;
constexpr uint32_t UNLIMITED_BUDGET = 4'000'000;

// Steps between two looks at GO and the budget, and the most instructions that a step runs.
constexpr uint32_t BURST = 25;
constexpr uint32_t MOST_IN_A_STEP = 3;

GsuState GSU;

// Banks $00-$3F: each holds 32 KiB of the image twice, so that a fetch needs no mask.
std::vector<uint8_t> half_bank_view;

uint32_t linear_bank_count(const GsuSetup &setup)
{
    return std::clamp<uint32_t>(setup.RomBankCount, 1, MAX_LINEAR_BANKS);
}

void fill_bank_tables(const GsuSetup &setup)
{
    const uint32_t count = linear_bank_count(setup);
    for (uint32_t bank = 0; bank < FIRST_LINEAR_BANK; ++bank) {
        GSU.romBankTable[bank] = &half_bank_view[bank % (2 * count) * BANK_SIZE];
        GSU.romBankTable[FIRST_LINEAR_BANK + bank] = setup.GsuRom + bank % count * BANK_SIZE;
    }
    for (uint32_t bank = 0; bank < GSU_RAM_BANKS; ++bank) {
        GSU.ramBankTable[bank] = setup.GsuRam + bank % setup.RamBankCount * BANK_SIZE;
        GSU.romBankTable[FIRST_RAM_BANK + bank] = GSU.ramBankTable[bank];
    }
}

uint16_t window_status()
{
    return load_le16(&GSU.window(FX_SFR_LOW));
}

void unpack_status(uint32_t status)
{
    constexpr uint32_t PREFIXES = SFR_ALT1 | SFR_ALT2 | SFR_WITH;
    GSU.statusReg = status & ~(PREFIXES | SFR_ZERO | SFR_CARRY | SFR_SIGN | SFR_OVERFLOW);
    const bool chosen = GSU.sourceReg != GSU.regs.data() || GSU.destReg != GSU.regs.data();
    GSU.prefixes = (status / SFR_ALT1 & PREFIX_ALT3) | (status & SFR_WITH ? PREFIX_WITH : 0) |
                   (chosen ? PREFIX_OPERANDS : 0);
    GSU.zeroValue = status & SFR_ZERO ? 0 : 1;
    GSU.carryValue = status & SFR_CARRY ? 1 : 0;
    GSU.signValue = status & SFR_SIGN ? GSU_SIGN_BIT : 0;
    GSU.overflowValue = status & SFR_OVERFLOW ? GSU_SIGN_BIT : 0;
}

uint16_t packed_status()
{
    const uint32_t alt = (GSU.prefixes & PREFIX_ALT3) * SFR_ALT1;
    const uint32_t with = GSU.prefixes & PREFIX_WITH ? uint32_t{SFR_WITH} : 0;
    return GSU.statusReg | alt | with | GSU.zero() * SFR_ZERO | GSU.carryValue * SFR_CARRY |
           GSU.sign() * SFR_SIGN | GSU.overflow() * SFR_OVERFLOW;
}

void fx_readRegisterSpace()
{
    for (unsigned n = 0; n < GSU_REGISTER_COUNT; ++n)
        GSU.regs[n] = load_le16(GSU.registerWindow + 2 * n);
    unpack_status(window_status());
    fx_select_program_bank(GSU, GSU.window(FX_PBR));
    fx_select_rom_bank(GSU, GSU.window(FX_ROMBR));
    fx_select_ram_bank(GSU, GSU.window(FX_RAMBR));
    GSU.cacheBaseReg = load_le16(&GSU.window(FX_CBR));
    fx_set_up_screen(GSU);
}

void fx_writeRegisterSpace()
{
    for (unsigned n = 0; n < GSU_REGISTER_COUNT; ++n)
        store_le16(GSU.registerWindow + 2 * n, GSU.regs[n]);
    store_le16(&GSU.window(FX_SFR_LOW), packed_status());
    GSU.window(FX_PBR) = GSU.programBankReg;
    GSU.window(FX_ROMBR) = GSU.romBankReg;
    GSU.window(FX_RAMBR) = GSU.ramBankReg;
    store_le16(&GSU.window(FX_CBR), GSU.cacheBaseReg);
}

bool starts_on_code()
{
    const uint32_t pc = GSU.regs[GSU_PC];
    const uint32_t bank = GSU.programBankReg;
    if (GSU.cacheActive && pc - GSU.cacheBaseReg < CACHE_SIZE)
        return true;
    if (bank < FIRST_LINEAR_BANK)
        return pc >= HALF_BANK_SIZE;
    return bank < FIRST_EMPTY_BANK || bank - FIRST_RAM_BANK < GSU_RAM_BANKS;
}

void finish_stop(GsuState &gsu)
{
    if (!(gsu.window(FX_CFGR) & FX_CFGR_NO_IRQ))
        gsu.statusReg |= SFR_IRQ;
    gsu.plotOptionReg = 0;
    gsu.pipe = GSU_NOP;
    gsu.runaway = false;
    fx_next(gsu);
}

void fx_step(GsuState &gsu, const FxOpcodeTable &table)
{
    const FxHandler handler = table[fx_handler_index(gsu.prefixes, gsu.pipe)];
    gsu.pipe = gsu.programBankPtr[gsu.regs[GSU_PC]];
    handler(gsu);
}

// Runs exactly `budget` instructions, or fewer if the program stops. While a burst cannot run
// past the budget even if every step runs the most that one can, it steps through pairs and
// longer runs; the rest goes one by one.
void fx_run(GsuState &gsu, uint32_t budget)
{
    fx_fill_rom_buffer(gsu);
    while (budget >= MOST_IN_A_STEP * BURST) {
        gsu.pairedSteps = 0;
#pragma GCC unroll BURST
        for (uint32_t step = 0; step < BURST; ++step)
            fx_step(gsu, fx_pairedOpcodeTable);
        budget -= BURST + gsu.pairedSteps;
        if (!(gsu.statusReg & SFR_GO))
            return finish_stop(gsu);
    }
    for (; budget != 0; --budget)
        fx_step(gsu, fx_apfOpcodeTable);
    if (!(gsu.statusReg & SFR_GO))
        finish_stop(gsu);
}

void FxEmulate(uint32_t budget)
{
    fx_readRegisterSpace();
    if (starts_on_code()) {
        GSU.statusReg &= ~SFR_IRQ;
        fx_run(GSU, budget);
    } else {
        GSU.statusReg &= ~SFR_GO;
    }
    fx_writeRegisterSpace();
}

} // namespace

void FxLoadCartridge(const GsuSetup &setup)
{
    const uint32_t halves = 2 * 2 * linear_bank_count(setup);
    half_bank_view.resize(halves * HALF_BANK_SIZE);
    for (uint32_t half = 0; half < halves; ++half)
        std::copy_n(setup.GsuRom + half / 2 * HALF_BANK_SIZE, HALF_BANK_SIZE,
                    &half_bank_view[half * HALF_BANK_SIZE]);
}

void FxReset(const GsuSetup &setup)
{
    GSU = {};
    GSU.registerWindow = setup.RegisterWindow;
    GSU.ram = setup.GsuRam;
    std::fill_n(GSU.registerWindow, FX_WINDOW_END - FX_WINDOW, 0);
    fill_bank_tables(setup);
    fx_reset_prefixes(GSU);
}

void MvxSuperFXExec()
{
    if (!(window_status() & SFR_GO) || (~GSU.window(FX_SCMR) & FX_SCMR_OWNS_MEMORY))
        return;

    if (GSU.runaway || (Settings.FxCapped && !Settings.FxTitleFix)) {
        FxEmulate(GSU.window(FX_CLSR) & FX_CLSR_FAST ? 2 * LINE_BUDGET : LINE_BUDGET);
    } else {
        FxEmulate(UNLIMITED_BUDGET);
        GSU.runaway = window_status() & SFR_GO;
    }
    if ((window_status() & (SFR_IRQ | SFR_GO)) == SFR_IRQ)
        MvxSetIRQ(IRQ_SOURCE_SUPERFX);
}

namespace {

enum StateFlag : uint8_t {
    STATE_PIPE_KEPT = 1 << 0, // states without it have a NOP in the pipe and no register chosen
    STATE_CACHE_ACTIVE = 1 << 1,
    STATE_RUNAWAY = 1 << 2,
};

// The chip's part of a state, in its stored order.
struct StoredChip {
    uint8_t flags = 0; // of StateFlag
    uint8_t pipe = 0;
    uint8_t operands = 0; // the numbers of `sourceReg` and `destReg`, in the high and low nibble
    uint8_t colour = 0;
    uint8_t plotOptions = 0;
    uint16_t lastRamAddress = 0;
};

template <typename Io> void transfer_chip(Io io, StoredChip &chip)
{
    io.u8(chip.flags);
    io.u8(chip.pipe);
    io.u8(chip.operands);
    io.u8(chip.colour);
    io.u8(chip.plotOptions);
    io.u16(chip.lastRamAddress);
    io.padding(1);
}

uint8_t register_number(const uint16_t *reg)
{
    return reg - GSU.regs.data();
}

} // namespace

void FxSaveState(std::span<uint8_t, FX_STATE_SIZE> state)
{
    StoredChip chip{
        .flags = static_cast<uint8_t>(STATE_PIPE_KEPT | (GSU.cacheActive ? STATE_CACHE_ACTIVE : 0) |
                                      (GSU.runaway ? STATE_RUNAWAY : 0)),
        .pipe = GSU.pipe,
        .operands = static_cast<uint8_t>(register_number(GSU.sourceReg) << 4 |
                                         register_number(GSU.destReg)),
        .colour = GSU.colorReg,
        .plotOptions = GSU.plotOptionReg,
        .lastRamAddress = GSU.lastRamAddress,
    };
    transfer_chip(record_writer(state), chip);
}

void FxLoadState(std::span<const uint8_t, FX_STATE_SIZE> state)
{
    StoredChip chip;
    transfer_chip(record_reader(state), chip);
    if (chip.flags & STATE_PIPE_KEPT) {
        GSU.pipe = chip.pipe;
        GSU.sourceReg = &GSU.regs[chip.operands >> 4];
        GSU.destReg = &GSU.regs[chip.operands & 0x0F];
    }
    GSU.cacheActive = chip.flags & STATE_CACHE_ACTIVE;
    GSU.runaway = chip.flags & STATE_RUNAWAY;
    GSU.colorReg = chip.colour;
    GSU.plotOptionReg = chip.plotOptions;
    GSU.lastRamAddress = chip.lastRamAddress;
    // The banks, the screen and PLOT's variant for the options follow from these and the window
    // when the chip next starts.
}

void FxFlushCache()
{
    GSU.cacheLineFlags = 0;
    GSU.cacheBaseReg = 0;
    GSU.cacheActive = false;
}

void fx_dirtySCBR()
{
    GSU.scbrDirty = true;
}

void fx_updateRamBank(uint8_t byte)
{
    fx_select_ram_bank(GSU, byte);
}

void FxCacheWriteAccess(uint16_t address)
{
    if (address % GSU_CACHE_LINE_SIZE == GSU_CACHE_LINE_SIZE - 1)
        GSU.cacheLineFlags |= 1u << address % CACHE_SIZE / GSU_CACHE_LINE_SIZE;
}

} // namespace snes
