// Ordinary compiled code of several kinds, reduced to one number. It is built for the guest and for
// the host, which have to agree. PLACED says in which memory the functions run.
#pragma once

#include <stdint.h>

#ifndef PLACED
#define PLACED __attribute__((noinline))
#endif

enum {
    MESSAGE_SIZE = 1024,
    SORTED_COUNT = 200,
    PROGRAM_STEPS = 1500,
};

static uint8_t message[MESSAGE_SIZE];
static int16_t numbers[SORTED_COUNT];

static inline uint32_t next_random(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static inline uint32_t rotate_left(uint32_t value, unsigned count)
{
    return value << count | value >> (32 - count);
}

PLACED static uint32_t crc_of_message(void)
{
    uint32_t crc = 0xFFFFFFFF;
    for (int index = 0; index < MESSAGE_SIZE; ++index) {
        crc ^= message[index];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

PLACED static void sha1_block(uint32_t digest[5], const uint8_t *block)
{
    uint32_t w[80];
    for (int t = 0; t < 16; ++t, block += 4)
        w[t] = (uint32_t)block[0] << 24 | block[1] << 16 | block[2] << 8 | block[3];
    for (int t = 16; t < 80; ++t)
        w[t] = rotate_left(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = digest[0], b = digest[1], c = digest[2], d = digest[3], e = digest[4];
    for (int t = 0; t < 80; ++t) {
        const uint32_t mixed = t < 20   ? ((b & c) | (~b & d)) + 0x5A827999
                               : t < 40 ? (b ^ c ^ d) + 0x6ED9EBA1
                               : t < 60 ? ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDC
                                        : (b ^ c ^ d) + 0xCA62C1D6;
        const uint32_t sum = rotate_left(a, 5) + mixed + e + w[t];
        e = d, d = c, c = rotate_left(b, 30), b = a, a = sum;
    }
    digest[0] += a, digest[1] += b, digest[2] += c, digest[3] += d, digest[4] += e;
}

PLACED static uint32_t sha1_of_message(void)
{
    uint32_t digest[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    for (int offset = 0; offset < MESSAGE_SIZE; offset += 64)
        sha1_block(digest, message + offset);
    return digest[0] ^ digest[1] ^ digest[2] ^ digest[3] ^ digest[4];
}

PLACED static uint32_t wide_arithmetic(uint32_t seed)
{
    uint64_t value = seed;
    for (int step = 0; step < 300; ++step) {
        value = value * 6364136223846793005u + 1442695040888963407u;
        value ^= value >> (step % 64);
        value -= (uint64_t)((int64_t)value >> (value & 63));
        value += (int64_t)value < (int64_t)seed << 20;
    }
    return (uint32_t)(value >> 32) ^ (uint32_t)value;
}

PLACED static void quick_sort(int16_t *first, int16_t *last)
{
    if (first >= last)
        return;
    int16_t *border = first;
    for (int16_t *place = first; place <= last; ++place) {
        if (*place <= *last) {
            const int16_t moved = *place;
            *place = *border;
            *border++ = moved;
        }
    }
    if (border - first > 2)
        quick_sort(first, border - 2);
    quick_sort(border, last);
}

PLACED static uint32_t sort_numbers(uint32_t seed)
{
    for (int index = 0; index < SORTED_COUNT; ++index)
        numbers[index] = (int16_t)next_random(&seed);
    quick_sort(numbers, numbers + SORTED_COUNT - 1);
    uint32_t sum = 0;
    for (int index = 0; index < SORTED_COUNT; ++index)
        sum = sum * 31 + (uint32_t)numbers[index];
    return sum;
}

// Takes the message as a program, which makes the compiler build a jump table.
PLACED static uint32_t interpret_message(uint32_t value)
{
    for (int step = 0; step < PROGRAM_STEPS; ++step) {
        const uint8_t code = message[step % MESSAGE_SIZE];
        switch (code % 8) {
        case 0:
            value += code;
            break;
        case 1:
            value = rotate_left(value, code / 16 + 1);
            break;
        case 2:
            value *= code | 1u;
            break;
        case 3:
            value -= (uint32_t)(int8_t)message[value % MESSAGE_SIZE];
            break;
        case 4:
            value ^= (uint32_t)((int32_t)value >> (code / 8 | 1));
            break;
        case 5:
            value += (uint32_t)numbers[code / 2];
            break;
        case 6:
            message[value % MESSAGE_SIZE] ^= code;
            break;
        default:
            value = ~value;
        }
    }
    return value;
}

PLACED static uint32_t run_workload(uint32_t seed)
{
    for (int index = 0; index < MESSAGE_SIZE; ++index)
        message[index] = (uint8_t)next_random(&seed);
    uint32_t result = crc_of_message();
    result = rotate_left(result, 7) ^ sha1_of_message();
    result = rotate_left(result, 7) ^ wide_arithmetic(result);
    result = rotate_left(result, 7) ^ sort_numbers(result);
    return interpret_message(result);
}
