/*
 * Checks the Linux platform readers against small made-up /proc and /sys trees, and the default
 * directories and core launching through the frontend driver. The helpers build maps from path to
 * text; make_root writes one map below a directory of its own, and that directory goes to the
 * power or processor reader as its root. The later tests work on state that belongs to the whole
 * process, such as environment variables, the pending fork and the configuration path, so the
 * order of their statements matters.
 */
#include "frontend/drivers/linux_cpu.h"
#include "frontend/drivers/linux_power.h"
#include "frontend/frontend_driver.h"
#include "support/service_fixture.h"

#include <sys/stat.h>

namespace {

using namespace test;
using LinuxPlatform = service_fixture;
using file_tree = std::map<std::string, std::string>;

// The keys begin with a slash and are appended to the root as they stand. For an empty map no file
// is written and only the path comes back.
std::string make_root(const file_tree &files)
{
    // A new number for each call keeps one case from reading files that an earlier case left
    // behind.
    static int serial = 0;
    const std::string root = scratch_path(std::to_string(serial++));
    for (const auto &[path, text] : files)
        write_file(root + path, text);
    return root;
}

// The capacity is fixed, which is why the rows built from this expect 57 percent whatever the
// status.
file_tree supply_class(const char *status, const char *online)
{
    return {{"/sys/class/power_supply/BAT0/status", status},
            {"/sys/class/power_supply/BAT0/capacity", "57\n"},
            {"/sys/class/power_supply/ACAD/online", online}};
}

// The remaining charge is fixed at 1000 mAh, so the design capacity alone sets the percentage:
// 3000 gives 33, and 900 would give 111 but is expected as 100. The caller passes the unit too, so
// that a row can leave it out.
file_tree acpi(const std::string &charging, const std::string &design, const std::string &adapter)
{
    return {{"/proc/acpi/battery/BAT0/state",
             "present:  yes\ncharging state:  " + charging + "\nremaining capacity:  1000 mAh\n"},
            {"/proc/acpi/battery/BAT0/info", "design capacity:  " + design + "\n"},
            {"/proc/acpi/ac_adapter/AC/state", "state:  " + adapter + "\n"}};
}

file_tree apm(const char *line)
{
    return {{"/proc/apm", line}};
}

TEST_F(LinuxPlatform, ReadsThePowerStateFromTheFirstInterfacePresent)
{
    // BAT0 holds 1000 of 4000 mAh, or 25 percent, and BAT1 9 of 10, or 90. The row expects the 90
    // and a charged state, so BAT1 decides although BAT0 says it is charging.
    file_tree two_batteries = acpi("charging", "4000 mAh", "on-line");
    two_batteries["/proc/acpi/battery/BAT1/state"] = "present: yes\nremaining capacity: 9 mAh\n";
    two_batteries["/proc/acpi/battery/BAT1/info"] = "design capacity: 10 mAh\n";
    // A sysfs battery with no adapter entry beside it must not settle the answer: the row expects
    // the 30 seconds and 40 percent of the APM line, not the state for "Full".
    file_tree no_adapter = apm("1.16 1.2 0x03 0x00 0x00 0x01 40% 30 sec\n");
    no_adapter["/sys/class/power_supply/BAT0/status"] = "Full\n";

    // Rows answered from sysfs expect 0 seconds, ACPI rows expect -1. In the APM rows 120 min
    // becomes 7200 seconds, 130% is held to 100 and -1% becomes 0, while the malformed 9x% yields
    // no reading at all.
    const struct {
        file_tree files;
        frontend_powerstate state;
        int seconds, percent;
    } cases[] = {
        {{}, FRONTEND_POWERSTATE_NONE, 0, 0},
        {supply_class("Discharging\n", "0\n"), FRONTEND_POWERSTATE_ON_POWER_SOURCE, 0, 57},
        {supply_class("Charging\n", "1\n"), FRONTEND_POWERSTATE_CHARGING, 0, 57},
        {supply_class("Full\n", "1\n"), FRONTEND_POWERSTATE_CHARGED, 0, 57},
        {supply_class("Unknown\n", "1\n"), FRONTEND_POWERSTATE_NO_SOURCE, 0, 57},
        {no_adapter, FRONTEND_POWERSTATE_ON_POWER_SOURCE, 30, 40},
        {acpi("charging", "3000 mAh", "on-line"), FRONTEND_POWERSTATE_CHARGING, -1, 33},
        {acpi("charged", "900 mAh", "on-line"), FRONTEND_POWERSTATE_CHARGED, -1, 100},
        {acpi("discharging", "0 mAh", "off-line"), FRONTEND_POWERSTATE_ON_POWER_SOURCE, -1, -1},
        {acpi("discharging", "3000", "off-line"), FRONTEND_POWERSTATE_ON_POWER_SOURCE, -1, -1},
        {two_batteries, FRONTEND_POWERSTATE_CHARGED, -1, 90},
        {apm("1.16 1.2 0x03 0x01 0x00 0x01 99% 120 min\n"), FRONTEND_POWERSTATE_CHARGED, 7200, 99},
        {apm("1.16 1.2 0x03 0x01 0x03 0x08 130% -1 ?\n"), FRONTEND_POWERSTATE_CHARGING, 0, 100},
        {apm("1.16 1.2 0x03 0x01 0xff 0x80 -1% -1 ?\n"), FRONTEND_POWERSTATE_NO_SOURCE, 0, 0},
        {apm("1.16 1.2 0x03 0x01 0x00 0xff 99% 2 min\n"), FRONTEND_POWERSTATE_NONE, 120, 99},
        {apm("1.16 1.2 0x03 0x01 0x00 0x01 9x% 2 min\n"), FRONTEND_POWERSTATE_NONE, 0, 0},
        {apm("1.16 1.2 0x03 0x01\n"), FRONTEND_POWERSTATE_NONE, 0, 0},
    };
    for (const auto &expected : cases) {
        // The distance from the start of the array is the row's index, which a failure then
        // prints.
        SCOPED_TRACE(&expected - cases);
        // Both start at zero for each row, the value expected where nothing can be read.
        int seconds = 0, percent = 0;
        EXPECT_EQ(linux_get_powerstate(make_root(expected.files), seconds, percent),
                  expected.state);
        EXPECT_EQ(seconds, expected.seconds);
        EXPECT_EQ(percent, expected.percent);
    }
}

// A processor counts when both lists name it: 0-3 against 0-1 gives 2. The list with an x in it
// gives 2 as well, so the 4 behind the x is not counted, and the huge range stops at 32.
TEST_F(LinuxPlatform, CountsTheProcessorsThatArePresentAndPossible)
{
    const struct {
        const char *present, *possible;
        int count;
    } cases[] = {
        {"0-3\n", "0-1\n", 2},     {"0,2-3\n", "0-7", 3},        {"40\n", "0-63\n", 1},
        {"0-1,x,4\n", "0-7\n", 2}, {"0-4294967295", "0-99", 32},
    };
    for (const auto &[present, possible, count] : cases) {
        linux_cpu_init(make_root({{"/proc/cpuinfo", ""},
                                  {"/sys/devices/system/cpu/present", present},
                                  {"/sys/devices/system/cpu/possible", possible}}));
        EXPECT_EQ(linux_get_cpu_count(), count) << present;
        EXPECT_EQ(linux_get_cpu_platform(), CPU_FAMILY_MIPS);
    }
    // A second initialisation must replace what the loop found, so with no cpuinfo file the family
    // goes back to unknown.
    linux_cpu_init(make_root({}));
    EXPECT_EQ(linux_get_cpu_platform(), CPU_FAMILY_UNKNOWN);
}

TEST_F(LinuxPlatform, PutsTheDefaultDirectoriesUnderTheConfigurationHome)
{
    // The defaults are worked out anew on each call, so each expectation sees the environment as
    // the line before it left it.
    const auto core_directory = [] {
        frontend_ctx_linux.environment_get(nullptr, nullptr, nullptr, nullptr);
        return g_defaults.dir.core;
    };
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(core_directory(), "/xdg/kestavane/cores");
    setenv("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ(core_directory(), scratch_path(".config/kestavane/cores"));
    // Without HOME there is nothing to put .config under, and the expected path is a relative one.
    unsetenv("HOME");
    EXPECT_EQ(core_directory(), "kestavane/cores");
}

TEST_F(LinuxPlatform, ExecutesTheCoreOnlyWhenAForkIsPending)
{
    // The script reports the number of its arguments and their text on stderr, where EXPECT_EXIT
    // looks for its pattern, and ends with a code that the test can tell from an ordinary exit.
    const std::string core = write_file("core.elf", "#!/bin/sh\necho \"$#:$*.\" >&2\nexit 7\n");
    chmod(core.c_str(), 0700);
    frontend_driver_init_first(nullptr);
    runloop_set_content_path("-a game.gba");
    EXPECT_FALSE(frontend_driver_set_fork(FRONTEND_FORK_NONE));
    // With no request pending this has to return; if it started the script, the test program
    // itself would be replaced.
    frontend_driver_exitspawn(core);

    frontend_driver_set_fork(FRONTEND_FORK_CORE);
    // The statement runs in a child process, so the request stays pending in the parent until it
    // is set again or used up there.
    EXPECT_EXIT(frontend_driver_exitspawn(core), testing::ExitedWithCode(7), "0:\\.");
    frontend_driver_set_fork(FRONTEND_FORK_CORE_WITH_ARGS);
    // The content path is one argument though it holds a space, and the "--" before it keeps its
    // leading dash from being read as an option.
    EXPECT_EXIT(frontend_driver_exitspawn(core), testing::ExitedWithCode(7), "2:-- -a game.gba\\.");
    frontend_driver_exitspawn("absent.elf"); // which uses up the request
    frontend_driver_exitspawn(core);
    // One request serves both of the following launches, since each of them uses it up only in its
    // child.
    frontend_driver_set_fork(FRONTEND_FORK_CORE_WITH_ARGS);

    // The default configuration file is not passed on; any other path, as below, adds --config and
    // the file name, raising the count from 2 to 4.
    global().path.config = scratch_path(".config/kestavane/kestavane.cfg");
    EXPECT_EXIT(frontend_driver_exitspawn(core), testing::ExitedWithCode(7), "2:-- -a game.gba\\.");
    global().path.config = "own.cfg";
    EXPECT_EXIT(frontend_driver_exitspawn(core), testing::ExitedWithCode(7),
                "4:--config own.cfg -- -a game.gba\\.");
    frontend_driver_set_fork(FRONTEND_FORK_CORE);
    EXPECT_EXIT(frontend_driver_exitspawn(core), testing::ExitedWithCode(7),
                "3:--config own.cfg --menu\\.");
}

TEST_F(LinuxPlatform, ARestartEndsTheRunWithTheProgramsOwnPathAsTheCore)
{
    frontend_driver_init_first(nullptr);
    EXPECT_TRUE(frontend_driver_set_fork(FRONTEND_FORK_RESTART));
    EXPECT_TRUE(runloop_ctl(RUNLOOP_CTL_IS_SHUTDOWN));
    // The path to start next is that of the running test program, which is how a restart differs
    // from launching a core.
    EXPECT_TRUE(settings().ruzidaze.ends_with("/platform_test")) << settings().ruzidaze;
    frontend_driver_exitspawn(
        "absent.elf"); // uses up the request, which would start the tests anew
}

} // namespace
