/*
 * Checks the manager that turns a core's announced variables into choices, steps through them and
 * stores them. Each manager is held by a pointer that frees it. An empty path gives one without a
 * file, which can be stepped but not flushed.
 */
#include "runtime/core_options.h"

#include "support/service_fixture.h"

#include <memory>

namespace {

using namespace test;

// Each text is a description, a semicolon with a blank, and values parted by bars, the first being
// the default. The empty entry ends the list.
constexpr zelto_variable ANNOUNCEMENT[] = {
    {"speed", "Speed; fast|slow|crawl"},
    {"region", "Region; auto|PAL"},
    {},
};

auto open_options(const std::string &path, const zelto_variable *vars = ANNOUNCEMENT)
{
    using owner = std::unique_ptr<core_option_manager_t, decltype(&core_option_free)>;
    return owner(core_option_new(path, vars), core_option_free);
}

const char *query(core_option_manager_t *options, const char *key)
{
    // The preset value tells a null answer from no answer.
    zelto_variable var = {key, "untouched"};
    core_option_get(options, &var);
    return var.value;
}

TEST(CoreOptions, ChoicesSurviveARestartBesideThoseOfOtherCores)
{
    write_file("options.cfg", "other_core = on\nregion = pal\n");
    auto options = open_options("options.cfg");
    // The stored pal is not the announced PAL, so the default is taken.
    EXPECT_STREQ(query(options.get(), "region"), "auto");
    core_option_next(options.get(), 0);
    ASSERT_TRUE(core_option_flush(options.get()));

    options = open_options("options.cfg");
    EXPECT_STREQ(core_option_get_desc(options.get(), 0), "Speed");
    EXPECT_STREQ(query(options.get(), "speed"), "slow");
    EXPECT_EQ(read_keys("options.cfg")["other_core"], "on");
    EXPECT_FALSE(core_option_flush(open_options("").get()));
}

TEST(CoreOptions, SteppingWrapsAndFlagsAChangeUntilTheCoreAsks)
{
    const auto options = open_options("");
    core_option_prev(options.get(), 0);
    EXPECT_STREQ(core_option_get_val(options.get(), 0), "crawl");
    core_option_next(options.get(), 0);
    EXPECT_STREQ(core_option_get_val(options.get(), 0), "fast");
    EXPECT_TRUE(core_option_updated(options.get()));
    // The flag was up although two steps led back to the first value. It is down once the core has
    // asked, even for an unknown key.
    EXPECT_EQ(query(options.get(), "unknown"), nullptr);
    EXPECT_FALSE(core_option_updated(options.get()));

    // There are two options, so index 2 is out of range and changes nothing.
    core_option_next(options.get(), 2);
    EXPECT_FALSE(core_option_updated(options.get()));
    EXPECT_EQ(core_option_get_val(options.get(), 2), nullptr);
}

TEST(CoreOptions, AMalformedAnnouncementGivesNoManager)
{
    // No semicolon, no blank after it, no values, and only empty values. One bad entry spoils the
    // announcement although the first is good.
    for (const char *text : {"No values", "Speed;fast", "Speed; ", "Speed; ||"}) {
        const zelto_variable vars[] = {ANNOUNCEMENT[0], {"bad", text}, {}};
        EXPECT_EQ(open_options("", vars), nullptr) << text;
    }
}

} // namespace
