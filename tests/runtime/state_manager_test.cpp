/*
 * Tests a rewind history that keeps encoded states in a ring of fixed size and gives them back
 * newest first. The helpers wrap its two-step push and its pop, and a plain list serves as the
 * model that random runs are compared with. Ring sizes are worked out from the largest size one
 * entry can take, so that they sit close to the limits where the ring wraps or forgets.
 */
#include "runtime/state_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using state = std::vector<uint8_t>;

void push(state_manager_t &manager, const state &bytes)
{
    // The caller fills the buffer that push_where hands out, and only push_do makes it an entry,
    // so the copy has to come between the two.
    std::ranges::copy(bytes, state_manager_push_where(manager).begin());
    state_manager_push_do(manager);
}

state pop(state_manager_t &manager)
{
    const auto bytes = state_manager_pop(manager);
    return {bytes.begin(), bytes.end()};
}

size_t entry_bound(size_t state_size)
{
    // The bound depends on the state size alone here, so a manager with no capacity is enough to
    // ask for it.
    return state_manager_new(state_size, 0)->maxcompsize;
}

// Changes a state in one of the ways that are cheapest or dearest to encode.
void mutate(state &bytes, std::mt19937 &random)
{
    const auto flip_every = [&](size_t stride) {
        // Starts at byte 0 or 2. The XOR value lies between 1 and 255, never 0, so every byte it
        // touches really changes.
        for (size_t i = random() % 2 * 2; i < bytes.size(); i += stride)
            bytes[i] ^= 1 + random() % 255;
    };
    switch (const unsigned kind = random() % 7) {
    case 0:
        break;
    case 1:
        ++bytes.back();
        break;
    case 2:
        for (int i = 0; i < 5; ++i)
            ++bytes[random() % bytes.size()];
        break;
    default: // each word, every other word, every third, every fourth
        // Kinds 3 to 6 give strides of 2, 4, 6 and 8 bytes, where a word is two bytes.
        flip_every(2 * (kind - 2));
    }
}

// Pushes and pops at random. The ring may forget old states, but never gives a wrong one.
void compare_with_a_list(size_t state_size, size_t capacity, unsigned steps)
{
    const auto manager = state_manager_new(state_size, capacity);
    // How many entries the ring can always hold, whatever its wrap wastes.
    const size_t certain = std::max<size_t>(capacity / entry_bound(state_size), 3) - 3;
    std::mt19937 random(state_size + capacity);
    state current(state_size);
    std::vector<state> list;
    size_t promised = 0;

    for (unsigned step = 0; step < steps; ++step) {
        if (random() % 8 != 0) {
            mutate(current, random);
            push(*manager, current);
            list.push_back(current);
            // One more than certain, because the newest state must come back even from a ring that
            // is sure of no entry.
            promised = std::min(promised + 1, certain + 1);
            continue;
        }
        for (unsigned count = random() % 12; count > 0; --count) {
            const state popped = pop(*manager);
            if (popped.empty()) {
                // An empty result is allowed only once all promised states are returned. The older
                // ones left in the list were forgotten, so the model drops them too.
                ASSERT_EQ(promised, 0u) << "step " << step;
                list.clear();
                break;
            }
            ASSERT_FALSE(list.empty());
            ASSERT_TRUE(popped == list.back()) << "step " << step;
            list.pop_back();
            // Stops at 0, since the ring may return more states than it promised, as long as they
            // are right.
            promised -= promised > 0;
        }
    }
}

TEST(RewindHistory, GivesBackWhatWasPushedWhateverTheRingSize)
{
    for (const size_t size : {1, 2, 7, 64, 1001}) {
        const size_t bound = entry_bound(size);
        for (const size_t capacity : {bound + 4, bound + 5, bound + 18, 2 * bound - 1,
                                      2 * bound + 8, 3 * bound + 1, 10 * bound, 100 * bound}) {
            SCOPED_TRACE(testing::Message() << size << " bytes in a ring of " << capacity);
            compare_with_a_list(size, capacity, 1500);
        }
    }
}

TEST(RewindHistory, EncodesRunsLongerThanARecordCanCount)
{
    // 131070 bytes are 65535 words, the most that 16 bits can count, and 131072 bytes are one word
    // more. The other two sizes are odd and end in half a word.
    for (const size_t size : {131070, 131072, 131075, 262145}) {
        SCOPED_TRACE(size);
        compare_with_a_list(size, entry_bound(size) + 4, 15);
        compare_with_a_list(size, 8 * entry_bound(size), 50);
    }
}

TEST(RewindHistory, AnUnchangedFrameCostsFourteenBytes)
{
    const state still(5000, 7);
    // Beyond one largest entry and 8 bytes, the ring has 100 * 14 = 1400 bytes, which is 14 for
    // each of the hundred pushes.
    const auto manager = state_manager_new(still.size(), entry_bound(still.size()) + 8 + 100 * 14);
    for (int i = 0; i < 100; ++i)
        push(*manager, still);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(pop(*manager), still) << i;
    EXPECT_TRUE(pop(*manager).empty());
}

TEST(RewindHistory, ARingTooSmallForOneEntryKeepsTheFirstState)
{
    // One bound plus 3 is a byte less than the smallest ring used in the tests above. The second
    // push is dropped without harming the first state.
    for (const size_t capacity : {size_t{0}, entry_bound(4) + 3}) {
        const auto manager = state_manager_new(4, capacity);
        push(*manager, {1, 2, 3, 4});
        push(*manager, {5, 6, 7, 8});
        EXPECT_EQ(pop(*manager), state({1, 2, 3, 4}));
        EXPECT_TRUE(pop(*manager).empty());
    }
}

} // namespace
