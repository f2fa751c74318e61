/*
 * Checks that the target is little-endian with 64-bit file offsets and, on handheld builds, that
 * wsbh swaps the bytes within each halfword.
 */
#include "api/ruzidaze.h"

#include <gtest/gtest.h>

#include <bit>
#include <sys/types.h>

namespace {

TEST(Target, IsLittleEndianWithLargeFileOffsets)
{
    EXPECT_EQ(std::endian::native, std::endian::little);
    EXPECT_EQ(sizeof(off_t), 8u);
}

#ifdef BUILT_FOR_HANDHELD
TEST(Target, ExecutesMips32Release2Instructions)
{
    uint32_t swapped;
    asm volatile("wsbh %0, %1" : "=r"(swapped) : "r"(0x11223344));
    EXPECT_EQ(swapped, 0x22114433u);
}
#endif

} // namespace
