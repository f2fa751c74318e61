#include "ruzidaze-common/utils/record_io.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

enum class phase {
    idle,
    busy,
};

struct sample {
    bool flag = false;
    phase state = phase::idle;
    int narrow = 0;
    int64_t wide = 0;
    uint16_t grid[2][1] = {};
    std::array<uint8_t, 2> block = {};

    bool operator==(const sample &) const = default;
};

template <typename Io> void transfer(Io &io, sample &record)
{
    io.boolean(record.flag);
    io.u8(record.state);
    io.padding(1);
    io.s16(record.narrow);
    io.s64(record.wide);
    io.u16_array(record.grid);
    io.bytes(record.block);
    io.pad_to(20);
}

const sample RECORD = {true, phase::busy, -2, 0x0807060504030201, {{0x1211}, {0x1413}}, {21, 22}};
const std::vector<uint8_t> STORED = {1, 1, 0, 0xFE, 0xFF, 1,    2,    3,  4,  5,
                                     6, 7, 8, 0x11, 0x12, 0x13, 0x14, 21, 22, 0};

TEST(RecordIo, OneDescriptionWritesAndReadsLittleEndian)
{
    sample record = RECORD;
    std::vector<uint8_t> buffer(STORED.size(), 0xAA);
    record_writer writer(buffer);
    transfer(writer, record);
    EXPECT_TRUE(writer.ok());
    EXPECT_EQ(buffer, STORED);

    record = {};
    record_reader reader(STORED);
    transfer(reader, record);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(record, RECORD);
}

TEST(RecordIo, AShortBufferFailsWithoutBeingOverrunAndStillMeasures)
{
    for (size_t size = 0; size < STORED.size(); size++) {
        sample record = RECORD;
        std::vector<uint8_t> buffer(STORED.size(), 0xAA);
        record_writer writer{std::span(buffer).first(size)};
        transfer(writer, record);
        EXPECT_FALSE(writer.ok());
        EXPECT_EQ(writer.position(), STORED.size());
        EXPECT_EQ(buffer[size], 0xAA);

        record_reader reader{std::span(STORED).first(size)};
        transfer(reader, record);
        EXPECT_FALSE(reader.ok());
    }
}

} // namespace
