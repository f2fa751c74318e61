/*
 * Supplies the MD5 starting words, block function and output byte order to the shared block_digest
 * code. A digest is one MD5_Init, then MD5_Update for each piece of data, then MD5_Final, with all
 * progress held in the caller's context.
 */
#include "ruzidaze-common/utils/md5.h"

#include <bit>

namespace {

constexpr size_t STEPS_PER_ROUND = 16;
constexpr std::array<uint32_t, 4> INITIAL_WORDS = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// Entry i is 2^32 x |sin(i + 1)|.
constexpr std::array<uint32_t, 64> SINES = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// Step i of a round takes the block's word (first_word + word_step x i) mod 16.
struct md5_round {
    size_t first_word;
    size_t word_step;
    // Used in turn, so each repeats four times in a round.
    std::array<int, 4> rotations;
};

constexpr std::array<md5_round, 4> ROUNDS = {{
    {0, 1, {7, 12, 17, 22}},
    {1, 5, {5, 9, 14, 20}},
    {5, 3, {4, 11, 16, 23}},
    {0, 7, {6, 10, 15, 21}},
}};

// Combines three words bit by bit, differently in each round. In round 0 a set bit of x picks the
// bit of y and a clear one that of z; in round 1 z picks between x and y.
uint32_t mix(size_t round, uint32_t x, uint32_t y, uint32_t z)
{
    switch (round) {
    case 0:
        return (x & y) | (~x & z);
    case 1:
        return (x & z) | (y & ~z);
    case 2:
        return x ^ y ^ z;
    default:
        return y ^ (x | ~z);
    }
}

void compress(std::array<uint32_t, 4> &words, const digest_block &block)
{
    // The steps change a copy, because the words from before the block are needed again at the
    // end.
    auto working = words;
    for (size_t step = 0; step < SINES.size(); step++) {
        const auto [a, b, c, d] = working;
        const size_t round = step / STEPS_PER_ROUND;
        const auto &[first_word, word_step, rotations] = ROUNDS[round];
        // The step is not reduced to its place in the round, as 16 x word_step vanishes in the
        // remainder. Step 17 is step 1 of round 1 and takes word (1 + 5 x 17) mod 16 = 6.
        const size_t word = (first_word + word_step * step) % STEPS_PER_ROUND;
        // The sum is meant to wrap at 32 bits.
        const uint32_t sum =
            a + mix(round, b, c, d) + load_le32(&block[word * sizeof(uint32_t)]) + SINES[step];
        // Each word moves on by one role and only b gets a new value, so after four steps all four
        // have been replaced.
        working = {d, b + std::rotl(sum, rotations[step % rotations.size()]), b, c};
    }
    block_digest_add(words, working);
}

} // namespace

void MD5_Init(MD5_CTX &ctx)
{
    ctx = {.words = INITIAL_WORDS};
}

void MD5_Update(MD5_CTX &ctx, const void *data, size_t size)
{
    block_digest_update(ctx, {static_cast<const uint8_t *>(data), size}, compress);
}

void MD5_Final(std::span<uint8_t, MD5_DIGEST_SIZE> result, MD5_CTX &ctx)
{
    block_digest_finish<std::endian::little>(ctx, compress, result);
    // This leaves zeros, not the starting words, so another digest needs MD5_Init first.
    ctx = {};
}
