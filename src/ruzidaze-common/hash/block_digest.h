// What MD5, SHA-1 and SHA-256 have in common: the message is cut into 64-byte blocks, each stirred
// into a few chaining words, and closed by a one bit, zeros and its length.
#pragma once

#include "ruzidaze-common/utils/byte_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr size_t DIGEST_BLOCK_SIZE = 64;

using digest_block = std::array<uint8_t, DIGEST_BLOCK_SIZE>;

template <size_t word_count> struct block_digest {
    std::array<uint32_t, word_count> words{};
    digest_block block{}; // the bytes that wait for their block to fill
    uint64_t length = 0;  // of the message so far, in bytes
};

// `compress(words, block)` is the algorithm's step for one block.
void block_digest_update(auto &digest, std::span<const uint8_t> data, auto compress)
{
    while (!data.empty()) {
        const size_t filled = digest.length % DIGEST_BLOCK_SIZE;
        const size_t count = std::min(data.size(), DIGEST_BLOCK_SIZE - filled);
        std::copy_n(data.begin(), count, digest.block.begin() + filled);
        data = data.subspan(count);
        digest.length += count;
        if (filled + count == DIGEST_BLOCK_SIZE)
            compress(digest.words, digest.block);
    }
}

// The end of every block's step: the working words are added to the chaining words.
template <size_t word_count>
void block_digest_add(std::array<uint32_t, word_count> &words,
                      const std::array<uint32_t, word_count> &working)
{
    for (size_t i = 0; i < word_count; i++)
        words[i] += working[i];
}

// `result` receives the chaining words.
template <std::endian order>
void block_digest_finish(auto &digest, auto compress, std::span<uint8_t> result)
{
    static constexpr digest_block padding = {0x80};
    std::array<uint8_t, sizeof(uint64_t)> bit_count;
    store_integer<uint64_t, order>(bit_count.data(), digest.length * 8);

    const size_t used = (digest.length + bit_count.size()) % DIGEST_BLOCK_SIZE;
    block_digest_update(digest, std::span(padding).first(DIGEST_BLOCK_SIZE - used), compress);
    block_digest_update(digest, bit_count, compress);

    for (size_t i = 0; i < digest.words.size(); i++)
        store_integer<uint32_t, order>(&result[i * sizeof(uint32_t)], digest.words[i]);
}
