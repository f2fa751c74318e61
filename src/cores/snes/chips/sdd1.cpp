#include "cores/snes/chips/sdd1.h"

#include <algorithm>
#include <array>

#include "cores/snes/system/memory_map.h"

namespace snes {
namespace {

constexpr unsigned WINDOW_COUNT = 4;

// ---- The code. Each codeword of size k stands for a run of the more probable bit: "0" for 2^k of
// them, and "1" with k further bits for a shorter run that ends in the less probable one.

constexpr unsigned LARGEST_CODE = 7;

// The length of a shorter run, its last bit included, by its further bits padded with ones.
constexpr auto run_table = [] {
    std::array<uint8_t, 1 << LARGEST_CODE> table{};
    for (unsigned code = 0; code < table.size(); ++code) {
        table[code] = 1;
        for (unsigned bit = 0; bit < LARGEST_CODE; ++bit)
            table[code] += (~code >> bit & 1) << (LARGEST_CODE - 1 - bit);
    }
    return table;
}();

// Highest bit first; zeros follow the end of the input.
struct BitStream {
    std::span<const uint8_t> in_buf;
    uint32_t in_stream = 0;
    unsigned valid_bits = 0;
};

unsigned take_bits(BitStream &stream, unsigned count)
{
    if (stream.valid_bits < count) {
        stream.in_stream <<= 8;
        stream.valid_bits += 8;
        if (!stream.in_buf.empty()) {
            stream.in_stream |= stream.in_buf.front();
            stream.in_buf = stream.in_buf.subspan(1);
        }
    }
    stream.valid_bits -= count;
    return stream.in_stream >> stream.valid_bits & ((1 << count) - 1);
}

struct Run {
    uint8_t bits_left = 0;
    bool ends_improbably = false;
};

[[gnu::noinline]] Run read_codeword(BitStream &stream, unsigned size)
{
    if (take_bits(stream, 1) == 0)
        return {static_cast<uint8_t>(1 << size), false};
    const unsigned padding = LARGEST_CODE - size;
    return {run_table[take_bits(stream, size) << padding | ((1 << padding) - 1)], true};
}

// ---- The model. Earlier bits of a plane choose a context, which learns what to expect and how
// long its runs are.

struct Evolution {
    uint8_t code_size;
    uint8_t after_full_run;
    uint8_t after_improbable;
};

// From 25 on are the states of a fresh context, which adapts faster.
constexpr Evolution evolution_table[] = {
    {0, 25, 25}, {0, 2, 1},   {0, 3, 1},   {0, 4, 2},   {0, 5, 3},   {1, 6, 4},   {1, 7, 5},
    {1, 8, 6},   {1, 9, 7},   {2, 10, 8},  {2, 11, 9},  {2, 12, 10}, {2, 13, 11}, {3, 14, 12},
    {3, 15, 13}, {3, 16, 14}, {3, 17, 15}, {4, 18, 16}, {4, 19, 17}, {5, 20, 18}, {5, 21, 19},
    {6, 22, 20}, {6, 23, 21}, {7, 24, 22}, {7, 24, 23}, {0, 26, 1},  {1, 27, 2},  {2, 28, 4},
    {3, 29, 8},  {4, 30, 12}, {5, 31, 16}, {6, 32, 18}, {7, 24, 22},
};

constexpr uint8_t FIRST_CONFIDENT_STATE = 2; // below it, one surprise changes the expectation

// Which bits of a plane's history count: some around the pixel above, and the latest.
struct ContextMasks {
    uint16_t high_context_bits;
    uint16_t low_context_bits;
};

constexpr ContextMasks CONTEXT_MASKS[] = {{0x1C0, 1}, {0x180, 1}, {0x0C0, 1}, {0x180, 3}};

struct Context {
    uint8_t state = 0;
    uint8_t probable_bit = 0;
};

struct Decoder {
    BitStream stream;
    ContextMasks masks{};
    std::array<Run, LARGEST_CODE + 1> runs{}; // contexts of one code size share a run
    std::array<Context, 32> contexts{};
    std::array<uint32_t, 8> prev_bits{}; // for each plane, the newest in bit 0
};

unsigned decode_in_context(Decoder &decoder, Context &context)
{
    const Evolution &evolution = evolution_table[context.state];
    Run &run = decoder.runs[evolution.code_size];
    if (run.bits_left == 0)
        run = read_codeword(decoder.stream, evolution.code_size);
    if (--run.bits_left != 0)
        return context.probable_bit;
    if (!run.ends_improbably) {
        context.state = evolution.after_full_run;
        return context.probable_bit;
    }
    const unsigned bit = context.probable_bit ^ 1;
    if (context.state < FIRST_CONFIDENT_STATE)
        context.probable_bit = bit;
    context.state = evolution.after_improbable;
    return bit;
}

[[gnu::always_inline]] inline unsigned decode_bit(Decoder &decoder, unsigned plane)
{
    const uint32_t history = decoder.prev_bits[plane];
    const unsigned context = plane % 2 << 4 | (history & decoder.masks.high_context_bits) >> 5 |
                             (history & decoder.masks.low_context_bits);
    const unsigned bit = decode_in_context(decoder, decoder.contexts[context]);
    decoder.prev_bits[plane] = history << 1 | bit;
    return bit;
}

// ---- The output

// Tiles: a row is a byte for each of two planes, and the next two planes follow after eight rows.
void decode_tiles(Decoder &decoder, std::span<uint8_t> out, unsigned plane_count)
{
    constexpr unsigned bytes_for_two_planes = 16;
    for (size_t at = 0; at < out.size(); at += 2) {
        const unsigned plane = at / bytes_for_two_planes * 2 % plane_count;
        for (unsigned x = 0; x < 8; ++x) {
            decode_bit(decoder, plane);
            decode_bit(decoder, plane + 1);
        }
        out[at] = decoder.prev_bits[plane];
        if (at + 1 < out.size())
            out[at + 1] = decoder.prev_bits[plane + 1];
    }
}

// A byte for each pixel, as Mode 7 has them.
void decode_pixels(Decoder &decoder, std::span<uint8_t> out)
{
    for (uint8_t &pixel : out) {
        unsigned bits = 0;
        for (unsigned plane = 0; plane < 8; ++plane)
            bits |= decode_bit(decoder, plane) << plane;
        pixel = bits;
    }
}

} // namespace

void MvxSetSDD1MemoryMap(unsigned bank, unsigned value)
{
    show_megabyte_in_high_banks(Memory.BlockRead, bank, value);
}

void MvxSDD1PostLoadState()
{
    for (unsigned bank = 0; bank < WINDOW_COUNT; ++bank)
        MvxSetSDD1MemoryMap(bank, shadow(SDD1_BANKS + bank) & 7);
}

void MvxResetSDD1()
{
    std::fill(&shadow(SDD1_REGISTERS), &shadow(SDD1_BANKS), 0);
    for (unsigned bank = 0; bank < WINDOW_COUNT; ++bank) {
        shadow(SDD1_BANKS + bank) = bank;
        MvxSetSDD1MemoryMap(bank, bank);
    }
}

void SDD1_decompress(std::span<uint8_t> out, std::span<const uint8_t> in)
{
    constexpr unsigned plane_counts[] = {2, 8, 4};
    Decoder decoder{.stream = {in}};
    const unsigned bitplane_type = take_bits(decoder.stream, 2);
    decoder.masks = CONTEXT_MASKS[take_bits(decoder.stream, 2)];
    if (bitplane_type < std::size(plane_counts))
        decode_tiles(decoder, out, plane_counts[bitplane_type]);
    else
        decode_pixels(decoder, out);
}

} // namespace snes
