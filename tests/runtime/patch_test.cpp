/*
 * Builds IPS patches in memory and checks what applying them makes of a short text, and how the
 * time grows when many records write the same place. The helpers build on each other: numbers are
 * put into records, records are joined into a patch, and the patch is applied to a source to give
 * back the whole target buffer.
 */
#include "runtime/patch.h"
#include "support/growth.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using bytes = std::vector<uint8_t>;

// Writes the highest byte first, as IPS does: 0x1234 with a width of 2 shifts by 8 and then by 0,
// giving 0x12 and 0x34. Bits above the width are dropped.
void put(bytes &patch, uint32_t value, int width)
{
    while (width--)
        patch.push_back(static_cast<uint8_t>(value >> (8 * width)));
}

// The data must not be empty, since a length of 0 marks a run, and must fit the two bytes of its
// length, so at most 65535 bytes.
bytes literal(uint32_t offset, std::string_view data)
{
    bytes record;
    put(record, offset, 3);
    put(record, static_cast<uint32_t>(data.size()), 2);
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

bytes run(uint32_t offset, uint16_t count, char value)
{
    bytes record;
    put(record, offset, 3);
    // A length of 0 tells the reader that a count and a single value follow instead of data.
    put(record, 0, 2);
    put(record, count, 2);
    record.push_back(static_cast<uint8_t>(value));
    return record;
}

bytes ips(std::initializer_list<bytes> records)
{
    bytes patch = {'P', 'A', 'T', 'C', 'H'};
    for (const bytes &record : records)
        patch.insert(patch.end(), record.begin(), record.end());
    patch.insert(patch.end(), {'E', 'O', 'F'});
    return patch;
}

// The result has the full capacity, so bytes past the end of the output stay zero and the caller
// has to cut them off.
std::string applied(const bytes &patch, std::string_view source, size_t capacity = 32)
{
    bytes target(capacity);
    const bytes game(source.begin(), source.end());
    EXPECT_EQ(ips_apply_patch(patch, game, target), PATCH_SUCCESS);
    return std::string(target.begin(), target.end());
}

// Records may overlap in any way; each byte is the last record's that covers it.
TEST(IpsPatch, WhereRecordsOverlapTheLaterWins)
{
    // In the first case the run fills places 2 to 7, giving "01aaaaaa89", and the literal then
    // takes 4 and 5. Swapping the two lets the run win. The last case writes past the ten bytes of
    // the source, so the output grows to twelve.
    const std::pair<bytes, std::string> cases[] = {
        {ips({run(2, 6, 'a'), literal(4, "XY")}), "01aaXYaa89"},
        {ips({literal(4, "XY"), run(2, 6, 'a')}), "01aaaaaa89"},
        {ips({run(0, 3, 'a'), run(6, 3, 'b'), run(2, 5, 'c')}), "aacccccbb9"},
        {ips({run(2, 5, 'c'), run(0, 3, 'a'), run(6, 3, 'b')}), "aaacccbbb9"},
        {ips({literal(1, "ABCDEFGH"), run(3, 1, '-'), run(5, 1, '-'), literal(2, "xyz")}),
         "0Axyz-FGH9"},
        {ips({run(0, 2, 'a'), run(2, 2, 'b'), run(4, 2, 'c'), run(1, 4, 'd')}), "addddc6789"},
        {ips({run(8, 4, 'e')}), "01234567eeee"},
    };
    for (const auto &[patch, expected] : cases) {
        std::string result = applied(patch, "0123456789");
        EXPECT_EQ(result.substr(0, result.find('\0')), expected);
    }
}

// The time grows with the output, not with how often the same bytes are written: as many runs
// over 16 times as many bytes of one place of the game cost little more.
TEST(IpsPatch, TimeGrowsWithTheOutputNotWithTheBytesOfEachRecord)
{
    constexpr unsigned RUNS = 20000;
    const bytes game(0x10000, 1);
    std::map<unsigned, bytes> patches;
    for (const unsigned size : {0x1000u, 0x10000u}) {
        bytes &patch = patches[size];
        patch = {'P', 'A', 'T', 'C', 'H'};
        for (unsigned i = 0; i < RUNS; i++) {
            // Lengths alternate between size - 1 and size - 2, so neighbouring records differ, and
            // the longest, 65535, still fits a record's two bytes.
            const bytes record = run(0, static_cast<uint16_t>(size - 1 - i % 2), char(i));
            patch.insert(patch.end(), record.begin(), record.end());
        }
        patch.insert(patch.end(), {'E', 'O', 'F'});
    }
    bytes target(game.size());
    const auto apply = [&](unsigned size) {
        EXPECT_EQ(ips_apply_patch(patches.at(size), game, target), PATCH_SUCCESS);
        // The last run wins: i is 19999, whose low byte is 31.
        EXPECT_EQ(target[0], uint8_t((RUNS - 1) % 256));
    };
    // The larger size is 16 times 0x1000, the other patch prepared above. Writing out every run
    // would take up to 16 times as long, so a limit of 4 leaves room for noise and still catches
    // that.
    EXPECT_LT(test::growth(apply, 0x1000, 16), 4);
}

} // namespace
