// The MD5 digest of RFC 1321, fed piece by piece.
#pragma once

#include "ruzidaze-common/hash/block_digest.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr size_t MD5_DIGEST_SIZE = 16;

using MD5_CTX = block_digest<4>;

void MD5_Init(MD5_CTX &ctx);
void MD5_Update(MD5_CTX &ctx, const void *data, size_t size);

// Writes the digest and zeroes the context.
void MD5_Final(std::span<uint8_t, MD5_DIGEST_SIZE> result, MD5_CTX &ctx);
