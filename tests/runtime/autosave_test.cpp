/*
 * Lets the autosave thread watch the plain core's memory and checks the files that it writes or
 * leaves out.
 */
#include "runtime/autosave.h"

#include "runtime/core.h"
#include "support/service_fixture.h"

#include <filesystem>
#include <thread>

namespace {

using namespace test;

// Polls for up to 3000 times 10 ms, about 30 s, and returns as soon as the condition holds.
template <typename Condition> bool eventually(Condition holds)
{
    for (int tries = 0; tries < 3000 && !holds(); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return holds();
}

struct Autosave : service_fixture {
    Autosave()
    {
        kesta_core_type type = CORE_TYPE_PLAIN;
        core_ctl(CORE_CTL_ZELTO_SYMBOLS_INIT, &type);
        global().savefiles = {{"saves/game.srm", ZELTO_MEMORY_SAVE_RAM},
                              {"saves/game.rtc", ZELTO_MEMORY_RTC}};
    }

    ~Autosave() override { autosave_event_deinit(); }
};

TEST_F(Autosave, RepeatsAFailedWriteUntilItSucceeds)
{
    start_log();
    settings().autosave_interval = 1;
    autosave_event_init();
    const std::span<uint8_t> memory = core_memory(ZELTO_MEMORY_SAVE_RAM);
    // The thread reads this memory too, so the change is made under its lock.
    lock_autosave();
    memory[7] = 42;
    unlock_autosave();
    // The folder `saves` does not exist yet, so the first write has to fail.
    ASSERT_TRUE(eventually([] { return logged("Failed to autosave SRAM"); }));

    std::filesystem::create_directory("saves");
    ASSERT_TRUE(eventually([] { return exists("saves/game.srm"); }));
    EXPECT_EQ(read_bytes("saves/game.srm"), std::vector(memory.begin(), memory.end()));
    EXPECT_FALSE(exists("saves/game.rtc"));
}

// Waiting out the interval would run into the test's time limit.
TEST_F(Autosave, WritesNothingWithoutAChangeAndStopsAtOnce)
{
    std::filesystem::create_directory("saves");
    settings().autosave_interval = 3600;
    autosave_event_init();
    // Gives the thread time to begin its hour-long wait, which the deinit must cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    autosave_event_deinit();
    EXPECT_FALSE(exists("saves/game.srm"));
}

} // namespace
