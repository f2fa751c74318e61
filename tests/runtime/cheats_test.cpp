/*
 * Loads a list of four cheats and checks which codes reach the core and which messages the player
 * sees. The wrapped core functions write into one string that a reset empties, so it shows the
 * codes of the latest application.
 */
#include "runtime/cheats.h"

#include "runtime/core.h"
#include "support/service_fixture.h"

namespace {

std::string core_cheats; // what the core has been handed since its last reset

} // namespace

// The linker sends the frontend's calls of the core's two cheat functions here.
extern "C" void __wrap_zelto_cheat_reset()
{
    core_cheats.clear();
}

extern "C" void __wrap_zelto_cheat_set(unsigned index, bool, const char *code)
{
    core_cheats += std::to_string(index) + '=' + code + ' ';
}

namespace {

using namespace test;

struct Cheats : service_fixture {
    Cheats()
    {
        kesta_core_type type = CORE_TYPE_PLAIN;
        core_ctl(CORE_CTL_ZELTO_SYMBOLS_INIT, &type);
        write_file("game.cht", "cheats = 4\n"
                               "cheat0_desc = \"Infinite lives\"\ncheat0_code = AA\n"
                               "cheat1_desc = \"No code\"\ncheat1_enable = true\n"
                               "cheat2_code = CC\ncheat2_enable = true\n"
                               "cheat3_code = DD\ncheat3_enable = true\n");
        EXPECT_TRUE(cheat_manager_load("game.cht"));
    }
};

// The index counts the codes sent, not the list positions: entry 0 is off and entry 1 has no code,
// so entries 2 and 3 go out as 0 and 1. Toggling by index changes the list alone; the hotkey also
// sends the codes again.
TEST_F(Cheats, EnabledCodesReachTheCoreWithARunningIndex)
{
    cheat_manager_apply_cheats();
    EXPECT_EQ(core_cheats, "0=CC 1=DD ");
    cheat_manager_toggle_index(2);
    EXPECT_EQ(core_cheats, "0=CC 1=DD ");
    cheat_manager_state_checks(false, false, true);
    EXPECT_EQ(core_cheats, "0=AA 1=DD ");
    EXPECT_EQ(shown_message(), "Cheat: #0 [ON]: Infinite lives");
}

TEST_F(Cheats, TheSelectionWrapsAndOnlyTheFirstHotkeyCounts)
{
    // Stepping back from entry 0 wraps to 3, and the toggle is ignored, so 3 stays on. Without a
    // description the code is shown.
    cheat_manager_state_checks(false, true, true);
    EXPECT_EQ(shown_message(), "Cheat: #3 [ON]: DD");
    cheat_manager_state_checks(true, true, true);
    EXPECT_EQ(shown_message(), "Cheat: #0 [OFF]: Infinite lives");
}

TEST_F(Cheats, ResizingKeepsEntriesAndTheSelectionInsideTheList)
{
    // The selection moves to entry 3, which the cut to three entries removes, so it has to fall
    // back to 2.
    cheat_manager_state_checks(false, true, false);
    ASSERT_TRUE(cheat_manager_realloc(3));
    cheat_manager_state_checks(false, false, true);
    EXPECT_EQ(shown_message(), "Cheat: #2 [OFF]: CC");
    EXPECT_EQ(cheat_manager_get_code(3), nullptr);

    ASSERT_TRUE(cheat_manager_realloc(0));
    cheat_manager_state_checks(true, false, false);
    cheat_manager_state_checks(false, false, true);
    cheat_manager_set_code(0, "EE");
    EXPECT_EQ(cheat_manager_get_size(), 0u);
}

TEST_F(Cheats, ASavedListLoadsAgain)
{
    settings().cheat_database = scratch_path();
    cheat_manager_realloc(6);
    // Setting a code also enables the entry, and the code serves as its description.
    cheat_manager_set_code(4, "EE");
    ASSERT_TRUE(cheat_manager_save("my.game"));
    cheat_manager_free();
    EXPECT_FALSE(cheat_manager_save("none"));

    ASSERT_TRUE(cheat_manager_load("my.game.cht"));
    cheat_manager_apply_cheats();
    EXPECT_EQ(core_cheats, "0=CC 1=DD 2=EE ");
    EXPECT_STREQ(cheat_manager_get_desc(4), "EE");
    EXPECT_EQ(cheat_manager_get_desc(5), nullptr);
}

TEST_F(Cheats, AFileWithAnUnusableCountLeavesTheListAlone)
{
    // The last count is refused for its size; the four loaded entries survive each of these files.
    for (const char *text : {"", "cheats = 0", "cheats = -1", "cheats = 2000000000"}) {
        EXPECT_FALSE(cheat_manager_load(write_file("bad.cht", text))) << text;
        EXPECT_EQ(cheat_manager_get_size(), 4u);
    }
}

} // namespace
