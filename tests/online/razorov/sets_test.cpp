// Conditions and the service's documents, without a core or a network.
#include "online/razorov/documents.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using bytes = std::vector<uint8_t>;

// One character for each frame's memory: '+' where the conditions are met.
std::string play(std::string_view text, const std::vector<bytes> &frames)
{
    // A copy without a terminator, so that the sanitizer sees a read past the end.
    const std::vector<char> exact(text.begin(), text.end());
    razorov_condsets_t sets = razorov_parse_condsets({exact.data(), exact.size()});
    std::string met;
    // The sets live through all the frames, since hit counts and previous values carry over.
    for (const bytes &frame : frames) {
        const razorov_memory_block_t memory[] = {{frame.data(), frame.size()}};
        met += razorov_test_condsets(sets, memory) ? '+' : '-';
    }
    return met;
}

TEST(Conditions, ReadEverySizeAndRunThroughTheMemories)
{
    // The blocks are joined into one address space: work at 0 to 3, a hole of 12 bytes without
    // memory at 4 to 15, video at 0x10 and 0x11. Bytes in the hole or past the end read as 0: 0xX2
    // takes 12 F0 and two zeros, low byte first, thus 0xF012.
    const bytes work = {0xA6, 0x34, 0x12, 0xF0};
    const bytes video = {0x77, 0x88};
    const razorov_memory_block_t memory[] = {
        {work.data(), work.size()}, {nullptr, 12}, {video.data(), video.size()}, {}};
    // The letters M to T pick bits 0 to 7 of 0xA6 (binary 10100110), L and U its lower and upper
    // half.
    const std::pair<std::string, uint32_t> cases[] = {
        {"0xM0", 0},        {"0xN0", 1},      {"0xO0", 1},          {"0xP0", 0},
        {"0xQ0", 0},        {"0xR0", 1},      {"0xS0", 0},          {"0Xt0", 1},
        {"0xL0", 6},        {"0xU0", 0xA},    {"0xh1", 0x34},       {"0x1", 0x1234},
        {"0x 1", 0x1234},   {"hFf", 255},     {"0xX0", 0xF01234A6}, {"0xX2", 0xF012},
        {"0xH4", 0},        {"0x10", 0x8877}, {"0xX11", 0x88},      {"0xH12", 0},
        {"0xXffffffff", 0},
    };
    for (const auto &[operand, value] : cases) {
        razorov_condsets_t sets = razorov_parse_condsets(operand + "=" + std::to_string(value));
        EXPECT_TRUE(razorov_test_condsets(sets, memory)) << operand;
    }
}

TEST(Conditions, OverASeriesOfFrames)
{
    // In "0xS0=1S0xS1=0xR1" an S after 0x picks bit 6 and a bare S starts the next set. In
    // "S0xH0=5S" the empty core set holds, while the empty alternative at the end does not count
    // as met, or 4 and 6 would pass too.
    const std::vector<bytes> rising = {{4}, {5}, {6}};
    // Values compare as unsigned, or h80000000 would be below 4. In the D case the 16-bit values
    // are 0, 9, 9, 256 and 9, each compared with the frame before, which starts out as 0.
    const struct {
        const char *text;
        std::vector<bytes> frames;
        const char *met;
    } cases[] = {
        {"0xH0=5", rising, "-+-"},
        {"0xH0==5", rising, "-+-"},
        {"0xH0!=5", rising, "+-+"},
        {"0xH0<5", rising, "+--"},
        {"0xH0<=5", rising, "++-"},
        {"0xH0>5", rising, "--+"},
        {"0xH0>=5", rising, "-++"},
        {"0xH0<h80000000", rising, "+++"},
        {"0xH0>4 | 0xH0<6_", rising, "-+-"},
        {"0x0>D0x0", {{0, 0}, {9, 0}, {9, 0}, {0, 1}, {9, 0}}, "-+-+-"},
        // Hits need not be in a row, and stay.
        {"0xH0=1.3.", {{1}, {0}, {1}, {1}, {0}}, "---++"},
        // A condition counts and remembers even after a false one.
        {"0xH1=1_0xH0>d0xH0(2)", {{1, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}, "----+"},
        // A pause counts nothing, and hides a reset.
        {"0xH0=1.2.P:0xH1=1R:0xH2=1", {{1, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}}, "---+"},
        {"0xH0=1.2._R:0xH1=1", {{1, 0}, {1, 1}, {1, 0}, {1, 0}}, "---+"},
        // A reset in one set takes the hits of all.
        {"0xH0=1.2.S1=1SR:0xH1=1", {{1, 0}, {0, 1}, {1, 0}, {1, 0}}, "---+"},
        {"0xH0=1S0xH1=1S0xH2=1", {{1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}}, "--++"},
        // Alternatives count while the core set is false and after another has held.
        {"0xH0=1S0xH1=1S0xH2=1.2.", {{0, 1, 1}, {0, 1, 1}, {1, 0, 0}}, "--+"},
        {"S0xH0=5S", rising, "-+-"},
        {"0xS0=1S0xS1=0xR1", {{0x40, 0x40}, {0x40, 0x60}, {0x20, 0}}, "-+-"},
    };
    for (const auto &[text, frames, met] : cases)
        EXPECT_EQ(play(text, frames), met) << text;
}

TEST(Conditions, ATextThatIsNotUnderstoodIsNeverMet)
{
    // Several of these begin with 0=0, which is true by itself, so one bad part must spoil the
    // whole text. 4294967296 is one more than 32 bits can hold.
    for (const char *text : {"", "_", "SS", "junk", "=", "0xH0", "0xH0=", "0xK0=0", "0xH0!0", "R",
                             "0=0junk", "0=0(1", "0=0.1", "0=0(", "0=0_P", "0=0Sx", "0=4294967296"})
        EXPECT_EQ(play(text, {{0}, {0}}), "--") << text;
}

// Numbers may come as strings, so "5" and "2" are taken; nested values such as ID 70 and the title
// Sir are not the entry's own. Entries that lack an ID, MemAddr or Flags, or have Flags 7, are
// left out, and so are objects outside Achievements.
const std::string SETS = R"({"Flags": 3, "PatchData": {"ID": 9, "Tags": [{"ID": 8, "MemAddr": "1=1",
  "Flags": 3}], "Achievements": [
    {"ID": 1, "MemAddr": "0xH0=1S0xH1=1", "Title": "First", "Description": "Begin", "Points": 5,
     "Author": "Ann", "BadgeName": "b1", "Modified": 7, "Flags": 3},
    {"Flags": "5", "Votes": [1, {"ID": 70}], "ID": "2", "Owner": {"Title": "Sir"}, "MemAddr": "?"},
    {"ID": 3, "MemAddr": "1=1"}, {"ID": 4, "Flags": 3}, {"MemAddr": "1=1", "Flags": 3},
    {"ID": 5, "MemAddr": "1=1", "Flags": 7}, {}, 6, [3], null,
    {"ID": 2, "MemAddr": "1=1", "Title": "Last", "Flags": 3}
  ], "Leaderboards": [{"ID": 7, "MemAddr": "1=1", "Flags": 3}]}})";

// Id, title and the number of condition sets; a star marks the unlocked.
std::string summary(const razorov_set_t &set)
{
    std::string text;
    for (const razorov_entry_t &entry : set)
        text += std::to_string(entry.id) + ":" + entry.title + ":" +
                std::to_string(entry.condsets.size()) + (entry.active ? " " : "* ");
    return text;
}

TEST(Documents, OnlyCompleteObjectsOfTheListAreAchievements)
{
    razorov_sets_t sets = razorov_parse_sets(SETS).value();
    ASSERT_EQ(summary(sets.core), "1:First:2 2:Last:1 ");
    EXPECT_EQ(summary(sets.unofficial), "2::0 ");
    const razorov_entry_t &first = sets.core[0];
    EXPECT_EQ(std::tie(first.description, first.author, first.badge, first.points),
              std::make_tuple("Begin", "Ann", "b1", 5u));

    // Plain numbers in the list unlock: the string "1", the nested 1 and the GameID 1 leave First
    // alone. The unofficial entry 2 stays active though it shares the number.
    EXPECT_TRUE(razorov_deactivate_unlocks(sets, R"({"U": [99, "1", 2, {"a": 1}], "GameID": 1})"));
    EXPECT_EQ(summary(sets.core), "1:First:2 2:Last:1* ");
    EXPECT_EQ(summary(sets.unofficial), "2::0 ");

    EXPECT_FALSE(razorov_parse_sets(""));
    EXPECT_FALSE(razorov_parse_sets(SETS.substr(0, SETS.size() - 1)));
}

TEST(Documents, TheLastPlainValueOfAKeyCounts)
{
    // Depth does not matter, so the nested "two" wins over the earlier 1. An array is no plain
    // value, and a damaged document gives nothing, even after a good value.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"ab": 1, "x": {"ab": "two"}, "y": 3})", "two"},
        {R"({"ab": "one", "ab": false})", "false"},
        {R"({"ab": ["one"], "bA": "has the same hash"})", "none"},
        {R"({"ab": "one", )", "none"},
    };
    for (const auto &[json, text] : cases)
        EXPECT_EQ(razorov_get_value(json, "ab").value_or(razorov_value_t{"none"}).text, text);
}

// Chiefly for the sanitizers.
TEST(Documents, DamagedOnesAreReadWithinBounds)
{
    constexpr std::string_view noise = "{}[]\",:S_(.x0359";
    const bytes ram(2);
    const razorov_memory_block_t memory[] = {{ram.data(), ram.size()}};
    // The default seed makes the damage the same in each run, so the count at the end is
    // repeatable.
    std::mt19937 random;
    unsigned accepted = 0;
    for (int round = 0; round < 2000; round++) {
        std::vector<char> json(SETS.begin(), SETS.end());
        for (int change = 0; change <= round % 3; change++)
            json[random() % json.size()] = noise[random() % noise.size()];

        std::optional<razorov_sets_t> sets = razorov_parse_sets({json.data(), json.size()});
        if (!sets)
            continue;
        accepted++;
        // Damage can add to the three entries that SETS gives, as when Flags 7 turns into 3.
        EXPECT_LE(sets->core.size() + sets->unofficial.size(), 4u);
        for (razorov_entry_t &entry : sets->core)
            razorov_test_condsets(entry.condsets, memory);
    }
    // Without this the test would pass even if each damaged text were refused.
    EXPECT_GT(accepted, 100u);
}

} // namespace
