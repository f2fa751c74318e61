// The routines that the compiler calls for what the ARM7TDMI has no instruction for. Signed
// division is the BIOS's, in start.s. There is no 64-bit division and no floating point.
#include <stddef.h>
#include <stdint.h>

// The quotient in the low word and the remainder in the high one, that is in r0 and r1.
uint64_t __aeabi_uidivmod(uint32_t dividend, uint32_t divisor)
{
    uint32_t quotient = 0;
    for (int place = 31; place >= 0; --place) {
        if (dividend >> place >= divisor) {
            dividend -= divisor << place;
            quotient |= 1u << place;
        }
    }
    return (uint64_t)dividend << 32 | quotient;
}

uint32_t __aeabi_uidiv(uint32_t dividend, uint32_t divisor)
{
    return (uint32_t)__aeabi_uidivmod(dividend, divisor);
}

__attribute__((target("arm"))) uint64_t __aeabi_lmul(uint64_t left, uint64_t right)
{
    return left * right;
}

__attribute__((target("arm"))) uint64_t __aeabi_llsl(uint64_t value, int count)
{
    return value << count;
}

__attribute__((target("arm"))) uint64_t __aeabi_llsr(uint64_t value, int count)
{
    return value >> count;
}

__attribute__((target("arm"))) int64_t __aeabi_lasr(int64_t value, int count)
{
    return value >> count;
}

// These go byte by byte, which suits none of the video memories.
void __aeabi_memcpy(uint8_t *target, const uint8_t *source, size_t size)
{
    while (size--)
        *target++ = *source++;
}

void __aeabi_memclr(uint8_t *target, size_t size)
{
    while (size--)
        *target++ = 0;
}

__attribute__((alias("__aeabi_memcpy"))) void __aeabi_memcpy4(uint8_t *, const uint8_t *, size_t);
__attribute__((alias("__aeabi_memcpy"))) void __aeabi_memcpy8(uint8_t *, const uint8_t *, size_t);
__attribute__((alias("__aeabi_memclr"))) void __aeabi_memclr4(uint8_t *, size_t);
__attribute__((alias("__aeabi_memclr"))) void __aeabi_memclr8(uint8_t *, size_t);
