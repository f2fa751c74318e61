// The whole frontend with the test core, in the test's own process: null drivers, and binds that
// the test holds. It is stepped one pass of the main loop at a time.
#pragma once

#include "input/input_binds.h"
#include "support/test_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FrontendTest : public testing::Test {
protected:
    // The scratch folder holds the content "game.tst" and, after a start, the configuration.
    static constexpr char GAME[] = "game.tst";
    static constexpr char CONFIG[] = "test.cfg";

    void SetUp() override;
    // Stops, and forgets how the test had the core behave.
    void TearDown() override;

    // Starts as the program does with these arguments. `settings` are lines of the configuration.
    [[nodiscard]] bool start(std::vector<std::string> arguments = {GAME},
                             const std::string &settings = "");

    // Runs the shut-down sequence, if the frontend is up.
    void stop();

    // Runs passes with the first user holding these binds. Returns the last pass's answer.
    int run(unsigned passes = 1, zelto_input_t held = 0);

    // Two passes: one with the bind held, one without.
    void press(unsigned bind);

    // Loads content in place, as the menu does.
    static bool load(const std::string &content);

    static test_core::machine machine();

    // The on-screen message that the next frame would show; empty when there is none.
    static std::string message();

    // Of the last pass.
    unsigned sleep_ms = 0;

private:
    bool running_ = false;
};
