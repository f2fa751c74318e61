#include "cores/gba/cpu/code_fetches.h"

#include "cores/gba/cpu/arithmetic.h"
#include "cores/gba/cpu/code_cache.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/gamepak.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <optional>
#include <span>

namespace gba {

namespace {

constexpr bus_use reading(uint32_t accesses = 1, bool reads_literal = false)
{
    return {.internal_cycles = 1,
            .data_accesses = static_cast<uint8_t>(accesses),
            .reads_literal = reads_literal};
}

constexpr bus_use writing(uint32_t accesses = 1)
{
    return {.data_accesses = static_cast<uint8_t>(accesses), .stores = true};
}

constexpr bus_use internal(uint32_t cycles)
{
    return {.internal_cycles = static_cast<uint8_t>(cycles)};
}

// An empty list moves r15 alone.
uint32_t registers_in(uint32_t list)
{
    return std::max(std::popcount(list), 1);
}

} // namespace

bus_use arm_bus_use(uint32_t opcode)
{
    const bool loads = bit(opcode, 20);
    const bool names_pc = field(opcode, 16, 4) == REG_PC;
    if ((opcode & 0x0FC000F0) == 0x00000090) // MUL, MLA
        return internal(1 + bit(opcode, 21));
    if ((opcode & 0x0F8000F0) == 0x00800090) // the long ones
        return internal(2 + bit(opcode, 21));
    if ((opcode & 0x0FB000F0) == 0x01000090) // SWP
        return {.internal_cycles = 1, .data_accesses = 2};
    // Halfwords and signed bytes, then data processing with the status registers and BX.
    if ((opcode & 0x0E000090) == 0x00000090 && (opcode & 0x0E0000F0) != 0x00000090)
        return loads ? reading(1, names_pc && bit(opcode, 22)) : writing();
    if ((opcode & 0x0C000000) == 0x00000000)
        return internal(!bit(opcode, 25) && bit(opcode, 4) && (opcode & 0x0F900000) != 0x01000000);
    if ((opcode & 0x0C000000) == 0x04000000)
        return loads ? reading(1, names_pc && !bit(opcode, 25)) : writing();
    if ((opcode & 0x0E000000) == 0x08000000)
        return loads ? reading(registers_in(field(opcode, 0, 16)))
                     : writing(registers_in(field(opcode, 0, 16)));
    return {};
}

bus_use thumb_bus_use(uint32_t opcode)
{
    const uint32_t top = opcode >> 8;
    const bool loads = bit(opcode, 11);
    if (top >= 0x40 && top <= 0x43) {
        constexpr uint32_t TAKES_A_CYCLE =
            1 << 2 | 1 << 3 | 1 << 4 | 1 << 7 | 1 << 13; // shifts, MUL
        return internal(bit(TAKES_A_CYCLE, field(opcode, 6, 4)));
    }
    if (top >= 0x48 && top <= 0x4F)
        return reading(1, true);
    if (top >= 0x50 && top <= 0x5F)
        return field(opcode, 9, 3) < 3 ? writing() : reading();
    if (top >= 0x60 && top <= 0x9F)
        return loads ? reading() : writing();
    if (top == 0xB4 || top == 0xB5 || top == 0xBC || top == 0xBD) {
        const uint32_t count = registers_in(field(opcode, 0, 9)); // LR or PC too
        return loads ? reading(count) : writing(count);
    }
    if (top >= 0xC0 && top <= 0xCF)
        return loads ? reading(registers_in(field(opcode, 0, 8)))
                     : writing(registers_in(field(opcode, 0, 8)));
    return {};
}

namespace {

constexpr uint32_t BUFFER_HALFWORDS = 8;

// The buffer, and whether the next fetch goes to a new address.
class cartridge_fetches {
public:
    cartridge_fetches(uint32_t region, instruction_set set)
        : cycles(access_cycles[region]), halfwords(instruction_size(set) / 2),
          has_buffer(rom_prefetch_enabled)
    {
    }

    // The cycles of the next instruction's fetch, which then does what `use` says.
    uint32_t next(const bus_use &use)
    {
        uint32_t total = 0;
        if (!has_buffer) {
            // Without the buffer, a fetch after an internal cycle starts afresh.
            const bool breaks = is_nonsequential || use.internal_cycles > 0 || use.stores;
            total = cycles[breaks ? ACCESS_NONSEQUENTIAL : ACCESS_SEQUENTIAL]
                          [halfwords == 2 ? WIDTH_32 : WIDTH_16];
            is_nonsequential = false;
        } else {
            if (!is_nonsequential && buffered >= halfwords) {
                // The buffer hands over a whole opcode in a cycle.
                buffered -= halfwords;
                total = 1;
                let_buffer_run(1);
            } else {
                for (uint32_t halfword = 0; halfword < halfwords; ++halfword)
                    total += fetch_halfword();
            }
            if (!use.reads_literal)
                let_buffer_run(use.internal_cycles + use.data_accesses);
        }
        // A read of the code's own memory takes the bus, and the buffer with it. Without the
        // buffer, the fetch after a load starts afresh already.
        if (use.reads_literal) {
            buffered = progress = 0;
            is_nonsequential = has_buffer;
        }
        return total;
    }

private:
    uint32_t fetch_halfword()
    {
        if (is_nonsequential) {
            is_nonsequential = false;
            return cycles[ACCESS_NONSEQUENTIAL][WIDTH_16];
        }
        if (buffered > 0) {
            --buffered;
            let_buffer_run(1);
            return 1;
        }
        // The buffer is fetching this one.
        const uint32_t wait = cycles[ACCESS_SEQUENTIAL][WIDTH_16] - progress;
        progress = 0;
        return wait;
    }

    void let_buffer_run(uint32_t idle_cycles)
    {
        const uint32_t per_halfword = cycles[ACCESS_SEQUENTIAL][WIDTH_16];
        progress += idle_cycles;
        while (progress >= per_halfword && buffered < BUFFER_HALFWORDS) {
            progress -= per_halfword;
            ++buffered;
        }
        if (buffered == BUFFER_HALFWORDS)
            progress = 0;
    }

    const uint8_t (&cycles)[ACCESS_KIND_COUNT][WIDTH_COUNT];
    uint32_t halfwords; // in one instruction
    bool has_buffer;
    bool is_nonsequential = false;
    uint32_t buffered = 0; // halfwords that the buffer holds
    uint32_t progress = 0; // cycles of the one that it is fetching
};

uint32_t opcode_at(uint32_t address, instruction_set set)
{
    uint8_t *page = gamepak_page_at(address);
    return set == instruction_set::arm ? load<uint32_t>(page, address % READ_PAGE_SIZE)
                                       : load<uint16_t>(page, address % READ_PAGE_SIZE);
}

// Branches that are always taken, and the other ways of leaving straight code.
bool cannot_fall_through(uint32_t opcode, instruction_set set)
{
    if (set == instruction_set::thumb) {
        const uint32_t top = opcode >> 8;
        return (top >= 0xE0 && top <= 0xE7) || top >= 0xF8 || top == 0x47 ||
               thumb::loads_list_into_pc(opcode) || top == 0xDF || (opcode & 0xFF87) == 0x4687;
    }
    if (arm::condition(opcode) < CONDITION_ALWAYS)
        return false;
    const bool writes_pc =
        !bit(opcode, 27) && field(opcode, 12, 4) == REG_PC && !arm::is_msr(opcode);
    return arm::is_branch(opcode) || arm::is_swi(opcode) || (opcode & 0x0FFFFFF0) == 0x012FFF10 ||
           arm::loads_list_into_pc(opcode) || writes_pc;
}

// An instruction that does other than its opcode says, for a look at what that would change.
struct changed_use {
    uint32_t pc;
    bus_use use;
};

// How near a direct branch has to be for its target to count as a place that branches reach.
constexpr uint32_t BRANCH_REACH = 64; // instructions

// The code before a block and the block, whose places that branches reach are known.
class fetch_window {
public:
    explicit fetch_window(const scanned_block &block)
        : fetch_window(block.start, block.start + block.size(), block.set)
    {
    }

    // The code from `start` up to `end`. In line, since every translation makes one.
    [[gnu::always_inline]] fetch_window(uint32_t start, uint32_t end, instruction_set code_set)
        : set(code_set), size(instruction_size(code_set)),
          first(std::max(start - LOOKBACK, region_start(REGION_ROM)) & -size),
          count((end - first) / size)
    {
        reached.reset();
        const uint32_t reach = BRANCH_REACH * size;
        const uint32_t from = std::max(first, region_start(REGION_ROM) + reach) - reach;
        const uint32_t to = std::min(first + count * size + reach, region_start(REGION_BACKUP));
        for (uint32_t address = from; address < to; address += size) {
            const std::optional<uint32_t> target =
                local_branch_target(opcode_at(address, set), address, set);
            if (!target || *target < first || (*target - first) / size >= count)
                continue;
            if (std::max(*target, address) - std::min(*target, address) <= reach)
                reached[(*target - first) / size] = true;
        }
    }

    // As if the instructions of `changes` did what they say.
    uint32_t cycles_at(uint32_t pc, std::span<const changed_use> changes = {}) const
    {
        uint32_t start = pc;
        while (pc - start < LOOKBACK && start > first && !reached[(start - first) / size] &&
               !cannot_fall_through(opcode_at(start - size, set), set))
            start -= size;
        cartridge_fetches fetches(region_of(pc), set);
        for (uint32_t address = start; address < pc; address += size) {
            const auto change = std::ranges::find(changes, address, &changed_use::pc);
            fetches.next(change != changes.end() ? change->use
                                                 : bus_use_of(opcode_at(address, set), set));
        }
        return fetches.next(bus_use_of(opcode_at(pc, set), set));
    }

    // What the fetches of up to `instructions` after the first instruction of `changes`, short
    // of `end`, cost more if those instructions did what they say.
    int32_t change_after(std::span<const changed_use> changes, uint32_t end,
                         uint32_t instructions) const
    {
        int32_t change = 0;
        const uint32_t pc = changes.front().pc;
        const uint32_t last = pc + std::min(instructions * size, LOOKBACK);
        for (uint32_t next = pc + size; next < end && next <= last; next += size)
            change += static_cast<int32_t>(cycles_at(next, changes) - cycles_at(next));
        return change;
    }

    int32_t change_after(uint32_t pc, const bus_use &instead, uint32_t end,
                         uint32_t instructions) const
    {
        const changed_use change[] = {{pc, instead}};
        return change_after(change, end, instructions);
    }

private:
    static constexpr uint32_t LOOKBACK = 2 * BUFFER_HALFWORDS; // bytes

    instruction_set set;
    uint32_t size;
    uint32_t first; // address
    uint32_t count;
    static inline std::bitset<MAX_BLOCK_SIZE + LOOKBACK / 2> reached;
};

// Nothing answers in region 1, between the regions and the end of the 28-bit address space, or
// in the I/O region past its registers, apart from the mirrors of the memory control.
bool is_open_bus(uint32_t address)
{
    const uint32_t region = region_of(address);
    if (region == REGION_IO)
        return address % REGION_SIZE >= IO_REGISTER_FILE_SIZE && !is_memory_control(address);
    return region == 1 || (region >= REGION_COUNT && region < FIRST_SILENT_REGION);
}

// Code outside the memories that hold code, which is rare, is fetched the slow way.
uint32_t fetch_word(uint32_t address, uint32_t code_start)
{
    if (is_silent_address(address))
        return 0;
    return is_open_bus(address) ? code_start : read_memory32(address & ~3u);
}

fetch_corrections corrections[MAX_BLOCK_SIZE];

// The bytes of each of an instruction's data accesses.
uint32_t access_bytes(uint32_t opcode, instruction_set set)
{
    if (set == instruction_set::thumb) {
        const uint32_t top = opcode >> 8;
        if (top >= 0x50 && top <= 0x5F) {
            constexpr uint8_t BYTES[] = {4, 2, 1, 1, 4, 2, 1, 2}; // by the operation
            return BYTES[field(opcode, 9, 3)];
        }
        return top >= 0x70 && top <= 0x7F ? 1 : top >= 0x80 && top <= 0x8F ? 2 : 4;
    }
    if ((opcode & 0x0E000090) == 0x00000090 && (opcode & 0x0E0000F0) != 0x00000090)
        return field(opcode, 5, 2) == 2 ? 1 : 2; // halfwords and signed bytes
    const bool is_single =
        (opcode & 0x0C000000) == 0x04000000 || (opcode & 0x0FB000F0) == 0x01000090; // or SWP
    return is_single && bit(opcode, 22) ? 1 : 4;
}

// What an instruction does with the bus where its data accesses go to EWRAM: the buffer runs
// through their cycles beyond the one that it counts.
bus_use in_ewram(uint32_t opcode, instruction_set set)
{
    bus_use use = bus_use_of(opcode, set);
    const uint32_t width = width_of(access_bytes(opcode, set));
    const uint32_t beyond = access_cycles[REGION_EWRAM][ACCESS_SEQUENTIAL][width] - 1u;
    use.internal_cycles = static_cast<uint8_t>(use.internal_cycles + use.data_accesses * beyond);
    return use;
}

// The base register of a single load or store with an immediate offset that leaves its base as it
// is, if the opcode is one.
std::optional<uint32_t> fixed_base_of(uint32_t opcode, instruction_set set)
{
    if (set == instruction_set::thumb) {
        const uint32_t top = opcode >> 11;
        if (top >= 0x0C && top <= 0x11) // words, bytes and halfwords at an immediate offset
            return field(opcode, 3, 3);
        if (top == 0x12 || top == 0x13) // relative to SP
            return REG_SP;
        return std::nullopt;
    }
    const uint32_t base = field(opcode, 16, 4);
    const bool writes_back = !bit(opcode, 24) || bit(opcode, 21);
    const bool is_single = (opcode & 0x0E000000) == 0x04000000; // with an immediate offset
    const bool is_halfword = (opcode & 0x0E400090) == 0x00400090 && field(opcode, 5, 2) != 0;
    if ((!is_single && !is_halfword) || writes_back || base == REG_PC)
        return std::nullopt;
    return base;
}

// Whether two accesses in a row reach the same region: at the same base, which the first leaves
// as it is, at offsets too small to cross into another region.
bool reach_one_region(uint32_t first, uint32_t second, instruction_set set)
{
    const std::optional<uint32_t> base = fixed_base_of(first, set);
    if (!base || fixed_base_of(second, set) != base)
        return false;
    if (set == instruction_set::arm &&
        (arm::condition(first) < CONDITION_ALWAYS || arm::condition(second) < CONDITION_ALWAYS))
        return false; // either may not run
    const bool first_loads = set == instruction_set::thumb ? bit(first, 11) : bit(first, 20);
    const uint32_t loaded = set == instruction_set::thumb
                                ? (first >> 11 >= 0x12 ? field(first, 8, 3) : field(first, 0, 3))
                                : field(first, 12, 4);
    return !first_loads || loaded != *base;
}

bool is_multiply(uint32_t opcode, instruction_set set)
{
    if (set == instruction_set::thumb)
        return opcode >> 6 == 0x10D;
    return (opcode & 0x0F0000F0) == 0x00000090;
}

// What the buffer makes of what only the run can tell: whether a load reaches the cartridge, and
// how many steps a multiply takes.
fetch_corrections corrections_at(const fetch_window &window, const scanned_block &block,
                                 uint32_t index)
{
    const uint32_t pc = block.address_of(index);
    const uint32_t end = block.start + block.size();
    const uint32_t opcode = block.opcodes[index];
    const bus_use use = bus_use_of(opcode, block.set);
    fetch_corrections result{};
    // It is charged at the access, so only for the fetches that follow it closely: those of
    // later instructions would be charged before their time.
    constexpr uint32_t CHARGED_FETCHES = 2;
    if (use.data_accesses > 0 && !use.stores && !use.reads_literal) {
        bus_use reads_cartridge = use;
        reads_cartridge.reads_literal = true;
        result.cartridge_load =
            static_cast<uint8_t>(window.change_after(pc, reads_cartridge, end, CHARGED_FETCHES));
    }
    if (use.data_accesses > 0 && !use.reads_literal) {
        // Up to the next access, whose own savings count from there: those of both together are
        // not the sum of each alone, as the buffer holds only so much.
        uint32_t fetches = 1;
        while (fetches < BUFFER_HALFWORDS && index + fetches < block.count &&
               bus_use_of(block.opcodes[index + fetches], block.set).data_accesses == 0)
            ++fetches;
        const changed_use slower = {pc, in_ewram(opcode, block.set)};
        int32_t savings = -window.change_after(pc, slower.use, end, fetches);
        // One right after an access at the same base, which reaches the same region, finds the
        // buffer filled through that one's cycles as well: the two save together what both
        // accesses in EWRAM save, of which the first has been given its part.
        if (index > 0 && reach_one_region(block.opcodes[index - 1], opcode, block.set)) {
            const uint32_t previous = block.address_of(index - 1);
            const changed_use both[] = {{previous, in_ewram(block.opcodes[index - 1], block.set)},
                                        slower};
            savings = -window.change_after(both, end, fetches + 1) -
                      corrections[index - 1].ewram_access_savings;
        }
        result.ewram_access_savings = static_cast<uint8_t>(std::max(savings, 0));
    }
    if (is_multiply(opcode, block.set)) {
        // The next fetch gains: it is charged here, and those after it have the next
        // instructions' own idle cycles as well.
        for (uint32_t more = 1; more < MULTIPLY_STEPS; ++more) {
            bus_use longer = use;
            longer.internal_cycles += more;
            const int32_t saved = -window.change_after(pc, longer, end, 1);
            result.multiply_savings |= static_cast<uint32_t>(saved)
                                       << 8 * (MULTIPLY_STEPS - 1 - more);
        }
    }
    return result;
}

} // namespace

fetch_corrections fetch_corrections_of(uint32_t index)
{
    return corrections[index];
}

uint32_t fetch_opcode(uint32_t address, uint32_t code_start, instruction_set set)
{
    if (can_hold_code(address))
        return opcode_at(address, set);
    const uint32_t word = fetch_word(address, code_start);
    return set == instruction_set::arm ? word : field(word, address % 4 * 8, 16);
}

namespace {

// Outside the cartridge every fetch costs the same.
uint8_t fetch_cycles_outside_cartridge(uint32_t pc, instruction_set set)
{
    const uint32_t region = region_of(pc);
    const bool is_arm = set == instruction_set::arm;
    return region < REGION_COUNT
               ? access_cycles[region][ACCESS_SEQUENTIAL][is_arm ? WIDTH_32 : WIDTH_16]
               : 1; // above the regions, open bus answers at once
}

// In the cartridge a fetch's cost takes a look at the code around it. Games ask it of the few
// places after which they start transfers, again and again; the costs hold until code is forgotten.
struct known_fetch {
    uint32_t key; // the address, with bit 0 set for Thumb
    uint32_t flushes;
    uint32_t cycles;
};
constexpr uint32_t KNOWN_FETCHES = 64;
known_fetch known_fetches[KNOWN_FETCHES];

} // namespace

uint32_t fetch_cycles_at(uint32_t pc, instruction_set set)
{
    if (!is_rom_address(pc))
        return fetch_cycles_outside_cartridge(pc, set);
    const uint32_t key = pc | static_cast<uint32_t>(set);
    known_fetch &known = known_fetches[(pc >> 1) % KNOWN_FETCHES];
    if (known.key != key || known.flushes != translation_flush_count)
        known = {key, translation_flush_count,
                 fetch_window(pc, pc + instruction_size(set), set).cycles_at(pc)};
    return known.cycles;
}

uint32_t idle_cycles_after_fetch(uint32_t opcode, instruction_set set)
{
    const bus_use use = bus_use_of(opcode, set);
    if (use.data_accesses > 0)
        return 0; // a load's internal cycle follows its access
    if (!is_multiply(opcode, set))
        return use.internal_cycles;
    if (set == instruction_set::thumb)
        return multiply_steps(reg[field(opcode, 0, 3)], true); // Rd is the multiplier
    const bool is_long = bit(opcode, 23);
    const bool is_signed = !is_long || bit(opcode, 22);
    return multiply_steps(reg[field(opcode, 8, 4)], is_signed) + is_long + bit(opcode, 21);
}

namespace {

// Whether an instruction may go elsewhere than to the next one, whatever its condition.
bool may_branch(uint32_t opcode, instruction_set set)
{
    if (set == instruction_set::thumb) {
        const uint32_t top = opcode >> 8;
        const bool writes_high_pc = (opcode & 0xFC87) == 0x4487 && field(opcode, 8, 2) != 1;
        return top >= 0xD0 || top == 0x47 || thumb::loads_list_into_pc(opcode) || writes_high_pc;
    }
    const bool is_data_processing = (opcode & 0x0C000000) == 0 &&
                                    (opcode & 0x02000090) != 0x00000090 &&
                                    (field(opcode, 21, 4) < 8 || field(opcode, 21, 4) > 11);
    return arm::is_branch(opcode) || arm::is_swi(opcode) || (opcode & 0x0FFFFFF0) == 0x012FFF10 ||
           (is_data_processing && field(opcode, 12, 4) == REG_PC);
}

} // namespace

uint32_t fetch_cycles_added_by_transfer(uint32_t pc, instruction_set set)
{
    if (!is_rom_address(pc) || rom_prefetch_enabled)
        return 0;
    const uint32_t opcode = opcode_at(pc, set);
    const bus_use use = bus_use_of(opcode, set);
    if (use.data_accesses > 0 || use.internal_cycles > 0 || may_branch(opcode, set))
        return 0;
    const auto &cycles = access_cycles[region_of(pc)];
    const access_width width = set == instruction_set::arm ? WIDTH_32 : WIDTH_16;
    return cycles[ACCESS_NONSEQUENTIAL][width] - cycles[ACCESS_SEQUENTIAL][width];
}

void find_fetch_cycles(const scanned_block &block, uint8_t *cycles)
{
    if (!is_rom_address(block.start)) {
        std::fill_n(cycles, block.count, fetch_cycles_outside_cartridge(block.start, block.set));
        std::fill_n(corrections, block.count, fetch_corrections{});
        return;
    }
    const fetch_window window(block);
    for (uint32_t index = 0; index < block.count; ++index) {
        cycles[index] = static_cast<uint8_t>(window.cycles_at(block.address_of(index)));
        corrections[index] =
            rom_prefetch_enabled ? corrections_at(window, block, index) : fetch_corrections{};
    }
}

} // namespace gba
