/*
 * Computes CRC-32 through zlib, and SHA-1 and SHA-256 with its own block steps. A digest starts
 * from its initial words; block_digest_update passes each full block to the compress function, and
 * finish_as_text pads the message and writes the words as hexadecimal text. Updating and finishing
 * must use the same compress function, and a finished digest can take no more data.
 */
#include "ruzidaze-common/hash/vhash.h"

#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/hash/block_digest.h"
#include "ruzidaze-common/string/stdstring.h"

#include <bit>
#include <zlib.h>

// The letters of the working variables are those of FIPS 180.
namespace {

constexpr size_t WORDS_PER_BLOCK = DIGEST_BLOCK_SIZE / sizeof(uint32_t);
constexpr size_t FILE_PIECE_SIZE = 4096;

constexpr std::array<uint32_t, 5> SHA1_INITIAL = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                  0xC3D2E1F0};
// One for each round of 20 steps.
constexpr std::array<uint32_t, 4> SHA1_CONSTANTS = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
constexpr size_t SHA1_STEPS = 80;

// The fractions of the square roots of the first 8 primes, and of the cube roots of the first 64.
constexpr std::array<uint32_t, 8> SHA256_INITIAL = {
    0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19,
};
constexpr std::array<uint32_t, 64> SHA256_CONSTANTS = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

// Only the first 16 words come from the block, read big-endian as the standard demands. The rest
// are zero until the caller expands them.
template <size_t length> std::array<uint32_t, length> start_schedule(const digest_block &block)
{
    std::array<uint32_t, length> schedule = {};
    for (size_t i = 0; i < WORDS_PER_BLOCK; i++)
        schedule[i] = load_be32(&block[i * sizeof(uint32_t)]);
    return schedule;
}

// Takes each bit from y where x has a 1, and from z where it has a 0: 1100, 1010 and 0110 give
// 1010.
constexpr uint32_t choose(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) ^ (~x & z);
}

// Each bit is the one that at least two inputs share. Where all three are set, the xor of three
// ones is still 1.
constexpr uint32_t majority(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & y) ^ (x & z) ^ (y & z);
}

void sha1_compress(std::array<uint32_t, 5> &words, const digest_block &block)
{
    auto w = start_schedule<SHA1_STEPS>(block);
    // Starting at 16 keeps t - 16 inside the array: w[16] mixes w[13], w[8], w[2] and w[0].
    for (size_t t = WORDS_PER_BLOCK; t < w.size(); t++)
        w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    auto working = words;
    for (size_t t = 0; t < w.size(); t++) {
        const auto [a, b, c, d, e] = working;
        // 80 steps over 4 constants make rounds of 20, so step 45 falls in round 2 and uses
        // majority.
        const size_t round = t / (SHA1_STEPS / SHA1_CONSTANTS.size());
        const uint32_t f = round == 0   ? choose(b, c, d)
                           : round == 2 ? majority(b, c, d)
                                        : b ^ c ^ d;
        working = {std::rotl(a, 5) + f + e + SHA1_CONSTANTS[round] + w[t], a, std::rotl(b, 30), c,
                   d};
    }
    block_digest_add(words, working);
}

void sha256_compress(std::array<uint32_t, 8> &words, const digest_block &block)
{
    using std::rotr;
    auto w = start_schedule<SHA256_CONSTANTS.size()>(block);
    for (size_t t = WORDS_PER_BLOCK; t < w.size(); t++) {
        // The last term is a shift, not a rotation, and >> binds tighter than ^, so it needs no
        // parentheses.
        const uint32_t sigma0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ w[t - 15] >> 3;
        const uint32_t sigma1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ w[t - 2] >> 10;
        w[t] = sigma1 + w[t - 7] + sigma0 + w[t - 16];
    }

    auto working = words;
    for (size_t t = 0; t < w.size(); t++) {
        const auto [a, b, c, d, e, f, g, h] = working;
        // This sum goes into both the new a and the new e. Additions wrap at 32 bits, as the
        // algorithm requires.
        const uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + choose(e, f, g) +
                            SHA256_CONSTANTS[t] + w[t];
        const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + majority(a, b, c);
        working = {t1 + t2, a, b, c, d + t1, e, f, g};
    }
    block_digest_add(words, working);
}

// The padding runs through `digest` itself, so this works once per digest. A message of 3 bytes
// gets 53 bytes of padding and 8 of length, which fill one block.
template <size_t word_count>
std::string finish_as_text(block_digest<word_count> &digest, auto compress)
{
    std::array<uint8_t, word_count * sizeof(uint32_t)> bytes;
    block_digest_finish<std::endian::big>(digest, compress, bytes);
    return string_from_hex_bytes(bytes);
}

} // namespace

// crc32_z takes the length as a size_t, so a large span is not cut to zlib's uInt.
uint32_t crc32_calculate(uint32_t crc, std::span<const uint8_t> data)
{
    // zlib answers a null buffer with the initial value, which would lose the sum so far.
    return data.empty() ? crc : crc32_z(crc, data.data(), data.size());
}

std::string sha1_hash(std::span<const uint8_t> data)
{
    block_digest<5> digest = {.words = SHA1_INITIAL};
    block_digest_update(digest, data, sha1_compress);
    return finish_as_text(digest, sha1_compress);
}

std::string sha256_hash(std::span<const uint8_t> data)
{
    block_digest<8> digest = {.words = SHA256_INITIAL};
    block_digest_update(digest, data, sha256_compress);
    return finish_as_text(digest, sha256_compress);
}

std::optional<std::string> sha1_calculate(std::string_view path)
{
    const auto file = zelto_fopen(path, VFILE_MODE_READ | VFILE_HINT_UNBUFFERED);
    if (!file)
        return std::nullopt;

    block_digest<5> digest = {.words = SHA1_INITIAL};
    std::array<uint8_t, FILE_PIECE_SIZE> piece;
    // A count of 0 ends the loop, so an empty file yields the digest of an empty message, not a
    // failure. Short reads are fine, because the digest keeps an incomplete block for the next
    // piece.
    while (const ssize_t count = zelto_fread(*file, piece.data(), piece.size())) {
        if (count < 0)
            return std::nullopt;
        block_digest_update(digest, std::span(piece).first(count), sha1_compress);
    }
    return string_to_upper(finish_as_text(digest, sha1_compress));
}
