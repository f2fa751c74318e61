/*
 * Takes the program through starts, loads, shutdowns and ends with a small test core, and judges
 * it by what can be seen from outside. A test starts a session with arguments and settings, plays
 * frames, loads content or sends commands, and then compares the core's list of calls, the message
 * on screen and the files left behind. A frame count is no proof that the program lives on: the
 * tests read -1 from run() as the end of the program. Several checks look at files after stop() or
 * a further start, because saves, the configuration and the history are judged once the session
 * has ended. The three suite names are aliases of one fixture class, so they differ only in how
 * results are grouped.
 */
#include "frontend/frontend.h"
#include "frontend/frontend_driver.h"
#include "library/playlist.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/environment.h"
#include "runtime/global.h"
#include "runtime/paths.h"
#include "runtime/runloop.h"
#include "runtime/task_messages.h"
#include "ruzidaze-common/queues/task_queue.h"
#include "support/frontend_fixture.h"
#include "support/test_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using calls = std::vector<std::string>;
using LifeCycle = FrontendTest;
using ContentPaths = FrontendTest;
using Tasks = FrontendTest;

// The expected values below rest on the test core raising the first byte of its save memory by one
// for each frame with this button held, so three such frames leave a 3.
constexpr zelto_input_t BUTTON_A = input_bit(ZELTO_DEVICE_ID_JOYPAD_A);

// The three frames with the button give the running game a save worth losing before two loads fail
// in a row.
TEST_F(LifeCycle, AFailedLoadLeavesTheMenuOverTheDummyCoreAndLosesNoSave)
{
    test::write_file("bad.tst", "BAD");
    test::write_file("bad.srm", "precious");
    ASSERT_TRUE(start());
    run(3, BUTTON_A);

    // The first name is a file that the core refuses, the second a file that does not exist, so
    // the failure comes from a different place in each pass.
    for (const char *content : {"bad.tst", "missing.tst"}) {
        EXPECT_FALSE(load(content));
        EXPECT_TRUE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));
        EXPECT_TRUE(menu_driver_ctl(KESTA_MENU_CTL_IS_ALIVE));
        EXPECT_FALSE(kesta_ctl(KESTA_CTL_IS_ERROR_ON_INIT));
        EXPECT_TRUE(message().starts_with("Failed to load " + std::string(content)));
        // A hundred frames without -1 show that the program really goes on under the menu, and not
        // just until its next pass.
        EXPECT_NE(run(100), -1);
    }
    // The last two calls belong to the missing file: the core is set up and taken down again, but
    // load_game is never reached. Each init has its deinit, and unload_game appears only for the
    // game that was really loaded.
    EXPECT_EQ(test_core::calls, calls({"init", "load_game game.tst", "unload_game", "deinit",
                                       "init", "load_game bad.tst", "deinit", "init", "deinit"}));
    // The core had bad.tst in hand but never took it, so its memory must not be written over the
    // save that lies beside that file.
    EXPECT_EQ(test::read_text("bad.srm"), "precious");

    // Frame 2 shows a machine that began anew, while the 3 can only have come back from the file
    // written when the first load took the game away. No button is held here, so the byte stays as
    // it was loaded.
    ASSERT_TRUE(load(GAME));
    run(2);
    EXPECT_EQ(machine().frame, 2u);
    EXPECT_EQ(core_memory(ZELTO_MEMORY_SAVE_RAM)[0], 3);
}

// On a command line the name would be read as an option. Given to load() it has to stay a path,
// which is why the session starts at the menu and the file is loaded afterwards.
TEST_F(LifeCycle, ContentNamedLikeAnOptionIsLoadedAsAFile)
{
    test::write_file("--help", "a game");
    ASSERT_TRUE(start({"--menu"}));
    EXPECT_TRUE(load("--help"));
}

// A refused core must leave nothing on disk either, so the missing save file is checked along with
// the failed start.
TEST_F(LifeCycle, ACoreOfAnotherApiVersionIsNotRun)
{
    test_core::behaviour.api_version = 2;
    EXPECT_FALSE(start());
    EXPECT_FALSE(test::exists("game.srm"));
}

TEST_F(LifeCycle, OnlyACoreThatSaysSoStartsWithoutContent)
{
    // The same empty argument list is tried twice; what changes between the two is only the core's
    // announcement.
    EXPECT_FALSE(start({}));
    test_core::behaviour.announce = [](zelto_environment_t environment) {
        bool yes = true;
        environment(ZELTO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &yes);
    };
    ASSERT_TRUE(start({}));
    run(2);
    EXPECT_EQ(machine().frame, 2u);
    // No content was given, so no save file may be in use for this session.
    EXPECT_FALSE(global_get_ptr()->sram.use);
}

// The environment call comes from the core in the middle of play and merely asks for the end. The
// frames run after it are what bring in the dummy core or, with the setting off, return -1.
TEST_F(LifeCycle, ACoreThatShutsDownGivesWayToTheMenuUnlessSetOtherwise)
{
    ASSERT_TRUE(start());
    kesta_environment_cb(ZELTO_ENVIRONMENT_SHUTDOWN, nullptr);
    EXPECT_NE(run(3), -1);
    EXPECT_TRUE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));

    ASSERT_TRUE(start({GAME}, "load_dummy_on_core_shutdown = false"));
    kesta_environment_cb(ZELTO_ENVIRONMENT_SHUTDOWN, nullptr);
    EXPECT_EQ(run(), -1);

    // The next start in the same process plays on.
    ASSERT_TRUE(start());
    EXPECT_NE(run(), -1);
    EXPECT_FALSE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));
}

// The checks on the files stand inside the replaced command hook, so they are made at the very
// moment when the machine would lose its power. The same checks after stop() would pass even if
// the order were wrong.
TEST_F(LifeCycle, TheMachineIsSwitchedOffOnlyAfterEveryFileIsWritten)
{
    // Static, because a lambda without captures can still write to it.
    static std::string ran;
    frontend_run_system_command = [](const char *command) {
        ran = command;
        EXPECT_TRUE(test::exists("game.srm"));
        EXPECT_TRUE(test::exists("game.state.auto"));
        EXPECT_NE(test::read_text(CONFIG).find("rewind_enable"), std::string::npos);
        return 0;
    };
    ASSERT_TRUE(start({GAME}, "savestate_auto_save = true"));
    // The command only notes the wish. The string is still empty after it, run() then reports the
    // end, and the system command follows during stop(), once the save, the automatic state and
    // the configuration are on disk.
    event_cmd_ctl(EVENT_CMD_SHUTDOWN);
    EXPECT_EQ(ran, "");
    EXPECT_EQ(run(), -1);
    stop();
    EXPECT_EQ(ran, "shutdown -P now");
}

// Handing over to another core means running another program, which would end the test itself. The
// whole session therefore lives in a lambda that EXPECT_EXIT runs in a child process.
TEST_F(LifeCycle, AnotherCoresProgramIsRunWithTheChosenContent)
{
    const std::string core = test::write_file(test::scratch_path("other.elf"),
                                              "#!/bin/sh\necho \"started with $*\" >&2; exit 7\n");
    // Without the right to execute, the script could not be started as a program.
    fs::permissions(core, fs::perms::owner_all);
    const auto choose = [&] {
        ASSERT_TRUE(start());
        kesta_task_push_content_load_default(core.c_str(), "/roms/next.sfc", false,
                                             CORE_TYPE_PLAIN);
        // The choice takes effect at the end of the session, so stop() is needed to reach the
        // other program. Should run() not report the end, the lambda simply returns, and
        // EXPECT_EXIT fails because the child did not exit.
        if (run() == -1)
            stop();
    };
    // The two dashes before the content keep a path that begins with a dash from being taken for
    // an option.
    EXPECT_EXIT(choose(), testing::ExitedWithCode(7),
                "started with --config .*test.cfg -- /roms/next.sfc");
    // The parent process never starts a session here, so this file can only come from the child,
    // before it gave way to the other program.
    EXPECT_TRUE(test::exists("game.srm"));
}

// The failure ends the process, so it also runs in a child, and the save is then read by the
// parent from the shared folder.
TEST_F(LifeCycle, AFatalErrorDuringPlayWritesTheSavesFirst)
{
    const auto fail = [&] {
        ASSERT_TRUE(start());
        run(4, BUTTON_A);
        zelto_fail(1, "init_video()");
    };
    // The pattern leaves the program's own name open and escapes the full stops, which would
    // otherwise match any character.
    EXPECT_EXIT(fail(), testing::ExitedWithCode(1),
                "The picture cannot be shown, so [a-z-]+ ends, after writing the game's saves\\. "
                "Choose another video_driver in the settings\\.");
    // Four frames with the button held give a 4, so the save is that of the moment of failure and
    // not an older one.
    EXPECT_EQ(test::read_bytes("game.srm").at(0), 4);
}

TEST_F(LifeCycle, StartedContentEntersTheHistoryWithThisProgram)
{
    const std::string history = test::scratch_path("history.lpl");
    ASSERT_TRUE(start({GAME}, "content_history_path = \"" + history + "\""));
    event_cmd_ctl(EVENT_CMD_RECORD_INIT);
    // The history has to be still there after the command before it.
    EXPECT_NE(g_defaults.history, nullptr);
    stop();

    // The list is read again from its file after stop(), which proves that the entry was written
    // and not merely held in memory. The entries are copied, so they do not depend on the list
    // that the call returned.
    const auto entries = content_playlist_init(history, 10)->entries;
    ASSERT_EQ(entries.size(), 1u);
    // The game was named by a relative path, but the entry has to hold the full one, or it would
    // fail from another working folder. On Linux /proc/self/exe leads to the running program.
    EXPECT_EQ(entries[0].path, fs::canonical(GAME));
    EXPECT_EQ(entries[0].core_path, fs::canonical("/proc/self/exe"));
    EXPECT_EQ(entries[0].core_name, "Test Core");
}

TEST_F(LifeCycle, ReplacingTheConfigurationSavesTheOldOneAndStartsTheDummyCore)
{
    ASSERT_TRUE(start());
    // The new value stands before the text of the old configuration. Should that text set the same
    // key, the expected 7 requires that the first of the two counts.
    std::string other = test::write_file(test::scratch_path("other.cfg"),
                                         "slowmotion_ratio = 7\n" + test::read_text(CONFIG));
    // This change exists only in memory. Finding it in the old file afterwards shows that the old
    // configuration was written before the new one took its place.
    config_get_ptr()->username = "changed";
    // Replacing a configuration by the one already in use is refused.
    EXPECT_FALSE(kesta_ctl(KESTA_CTL_REPLACE_CONFIG, test::scratch_path(CONFIG).data()));
    EXPECT_TRUE(kesta_ctl(KESTA_CTL_REPLACE_CONFIG, other.data()));

    EXPECT_NE(test::read_text(CONFIG).find("changed"), std::string::npos);
    EXPECT_EQ(config_get_ptr()->slowmotion_ratio, 7);
    EXPECT_TRUE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));
}

TEST_F(LifeCycle, ASavedConfigurationIsNamedAfterTheCoreAndOverwritesNothing)
{
    ASSERT_TRUE(start());
    // The new file takes the name of the core's file without its ending: demo.elf gives demo.cfg.
    config_get_ptr()->ruzidaze = test::write_file(test::scratch_path("cores/demo.elf"), "");
    // The command is the same in both passes. The second finds demo.cfg taken and moves on to
    // demo-1.cfg, and the path in use follows the newest file each time.
    for (const char *name : {"demo.cfg", "demo-1.cfg"}) {
        EXPECT_TRUE(event_cmd_ctl(EVENT_CMD_MENU_SAVE_CONFIG));
        EXPECT_EQ(message(), "Saved new config to \"" + test::scratch_path(name) + "\".");
        EXPECT_EQ(global_get_ptr()->path.config, test::scratch_path(name));
    }

    // With this setting on, saving the current configuration goes to the core's own path instead
    // of the general one, which still names demo-1.cfg.
    config_get_ptr()->core_specific_config = true;
    global_get_ptr()->path.core_specific_config = "own.cfg";
    event_cmd_ctl(EVENT_CMD_MENU_SAVE_CURRENT_CONFIG);
    EXPECT_EQ(message(), "Saved new config to \"own.cfg\".");
}

TEST_F(LifeCycle, TheCoreIsToldOnlyOfDevicesThatItKnowsAndThatAreNoJoypad)
{
    test_core::behaviour.announce = [](zelto_environment_t environment) {
        // The tables are static so that the pointers handed over stay valid after the lambda
        // returns. The empty last entry ends the list, so the core knows two ports, each with
        // device 2.
        static const zelto_controller_description types[] = {{"Mouse", 2}};
        static zelto_controller_info ports[] = {{types, 1}, {types, 1}, {}};
        environment(ZELTO_ENVIRONMENT_SET_CONTROLLER_INFO, ports);
    };
    // Ports count from 1 on the command line and from 0 for the core, so 2:2 arrives as "device 1
    // 2" and -N 16 as "device 15 0". Port 3 is not among the announced ones, and neither it nor -A
    // 1 leads to a call.
    ASSERT_TRUE(start({"-d", "2:2", "-d", "3:2", "-A", "1", "-N", "16", GAME}));
    EXPECT_EQ(test_core::calls, calls({"init", "load_game game.tst", "device 1 2", "device 15 0"}));
}

// The subsystem wants two files: a required first one and a second whose save memory goes to a
// file ending in sav.
TEST_F(LifeCycle, ASubsystemTakesExactlyItsFilesAndSavesBesideEach)
{
    test_core::behaviour.announce = [](zelto_environment_t environment) {
        static const zelto_subsystem_memory_info memory = {"sav", ZELTO_MEMORY_SAVE_RAM};
        static const zelto_subsystem_rom_info roms[] = {
            {.desc = "Base", .required = true},
            {.desc = "Cart", .memory = &memory, .num_memory = 1}};
        static zelto_subsystem_info list[] = {{"Two slots", "pair", roms, 2, 9}, {}};
        environment(ZELTO_ENVIRONMENT_SET_SUBSYSTEM_INFO, list);
    };
    test::write_file("cart.tst", "second");
    // Refused are, in order, no file at all, one file too few, an empty name where a file is
    // required, and a subsystem that the core did not announce.
    for (const calls &arguments :
         {calls{"--subsystem=pair"}, calls{"--subsystem=pair", GAME},
          calls{"--subsystem=pair", "", GAME}, calls{"--subsystem=other", GAME, GAME}})
        EXPECT_FALSE(start(arguments)) << arguments.size();

    ASSERT_TRUE(start({"--subsystem=pair", GAME, "cart.tst"}));
    EXPECT_EQ(test_core::calls.back(), "load_game cart.tst");
    stop();
    // The save is named after the second file, with the ending that the core gave for it, so
    // cart.tst leads to cart.sav.
    EXPECT_EQ(test::read_bytes("cart.sav").size(), test_core::SAVE_SIZE);
}

// A patch found beside the game is a convenience, so failing to apply it costs only a message. One
// named on the command line was asked for, and the game must not start without it.
TEST_F(ContentPaths, APatchThatIsNotAppliedIsNamedAndOneAskedForStopsTheStart)
{
    // The file carries the name of the game, so it is found without an option; --no-patch is what
    // keeps it from being looked at.
    test::write_file("game.ips", "PATCH"); // no end marker
    const struct {
        bool by_path;
        calls options;
        bool starts;
        std::string told; // on standard error, and on screen when the game starts
    } cases[] = {
        {true, {}, true, "The patch ./game.ips is not applied: sorvik applies no patch."},
        {true,
         {"--ups", "own.ups"},
         false,
         "The patch own.ups cannot be applied: sorvik applies no patch."},
        {true, {"--no-patch"}, true, ""},
        {false,
         {},
         true,
         "The patch ./game.ips is not applied: it does not fit the game (IPS error #4)."},
        {false,
         {"--ips", "game.ips"},
         false,
         "The patch game.ips cannot be applied: it does not fit the game (IPS error #4)."},
        {false,
         {"--ups", "own.ups"},
         false,
         "The patch own.ups cannot be applied: it cannot be read."},
        {false,
         {"--ups", "own.ups", "--bps", "own.bps"},
         false,
         "Only one patch can be applied, and the command line names own.bps and own.ups."},
    };
    // The last case gives two patches, neither of which exists. The conflict is reported before
    // any reading, and the message names bps first although ups came first on the command line.
    for (const auto &[by_path, options, starts, told] : cases) {
        test_core::behaviour.by_path = by_path;
        calls arguments = options;
        arguments.emplace_back(GAME);
        SCOPED_TRACE(testing::PrintToString(arguments) + (by_path ? " by path" : ""));
        testing::internal::CaptureStderr();
        EXPECT_EQ(start(arguments), starts);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), told.empty() ? "" : told + "\n");
        // A refused start has no screen to show the reason on, so there the text is expected on
        // standard error alone.
        EXPECT_EQ(message(), starts ? told : "");
        stop();
    }

    // Without a patch there is nothing to report, even for a core that could not have one applied.
    fs::remove("game.ips");
    test_core::behaviour.by_path = true;
    ASSERT_TRUE(start());
    EXPECT_EQ(message(), "");
    test_core::behaviour.by_path = false;
}

TEST_F(ContentPaths, SavesAndStatesGoWhereTheyAreSent)
{
    // The folder has a dot in its name and the file has none. Taking the last dot of the whole
    // path for the start of an ending would cut this to "roms" and give wrong names.
    test::write_file("roms.d/game", "a game");
    // The folder has to exist, since that is how an argument such as "saves" is told from a file
    // name: -S my.st is used as it stands, while -S saves becomes saves/game.state.
    fs::create_directory("saves");
    const struct {
        calls options;
        const char *settings;
        const char *savefile, *state, *told_to_core;
    } cases[] = {
        {{}, "", "roms.d/game.srm", "roms.d/game.state", "roms.d/"},
        // The program's core keeps its save beside the game, so --save is not used.
        {{"-s", "my.srm", "-S", "my.st"}, "", "roms.d/game.srm", "my.st", "roms.d/"},
        {{"-s", "saves"}, "", "roms.d/game.srm", "roms.d/game.state", "roms.d/"},
        {{}, "savefile_directory = saves", "saves/game.srm", "roms.d/game.state", "saves"},
        {{"-S", "saves"},
         "savefile_directory = saves\nsort_savefiles_enable = true",
         "saves/Test Core/game.srm",
         "saves/game.state",
         "saves/Test Core"},
    };
    // The case is taken by value, because the game's path is appended to its options.
    for (auto [options, settings, savefile, state, told_to_core] : cases) {
        options.push_back("roms.d/game");
        ASSERT_TRUE(start(options, settings));
        EXPECT_EQ(global_get_ptr()->name.savefile, savefile);
        EXPECT_EQ(global_get_ptr()->name.savestate, state);
        EXPECT_STREQ(kesta_get_current_savefile_dir(), told_to_core);
    }
    // The last case is still running. Its options file lies in a folder named after the core, next
    // to the test's configuration and not in the folder for saves.
    EXPECT_EQ(kesta_game_options_validate(false), test::scratch_path("Test Core/game.opt"));
}

// A progress of -1 means that it is not known, so no percentage is shown. A finished task counts
// as 100% whatever its last value was, here 40, and an error takes precedence over both.
TEST_F(Tasks, ProgressIsShownByTitle)
{
    ASSERT_TRUE(start());
    const struct {
        int8_t progress;
        bool finished;
        const char *error, *shown;
    } cases[] = {{-1, false, "", "Scan..."},
                 {0, false, "", "0%: Scan"},
                 {40, true, "", "100%: Scan"},
                 {40, true, "no disk", "Failed: Scan"}};
    for (const auto &[progress, finished, error, shown] : cases) {
        task_queue_push_progress(
            {.finished = finished, .error = error, .progress = progress, .title = "Scan"});
        EXPECT_EQ(message(), shown);
    }
}

// Each message flushes the queue while the main thread may still be holding the text it pulled
// last, so the text must outlive its place in the queue.
TEST_F(Tasks, AWorkerMayFlushMessagesWhileFramesAreDrawnAndTheProgramEnds)
{
    static std::atomic<int> steps;
    static std::atomic<bool> ended;
    // Static values outlast the test, so a repeated run in one process needs them set again.
    steps = 0;
    ended = false;
    ASSERT_TRUE(start());
    auto task = std::make_unique<zelto_task_t>();
    // A step is counted before its message is pushed. The text is too long to fit inside a
    // std::string object, so it lies on the heap, and a pointer kept past its lifetime would lead
    // to freed memory.
    task->handler = [](zelto_task_t &self) {
        if (ended)
            self.finished = true;
        else
            task_queue_msg_push(1, 60, true, "a message too long for a short string: %d", ++steps);
    };
    task_queue_push(std::move(task));

    while (steps < 200) {
        const char *text = nullptr;
        runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_PULL, &text);
        const std::string copy = text ? text : "";
        // Two further steps are awaited because the count runs ahead of the push. With seen at 5,
        // a count of 6 may precede its message, but 7 proves that the handler came round again and
        // message 6 is in the queue.
        for (const int seen = steps; steps < seen + 2;)
            runloop_sleep(1);
        // The pointer is read again only now, after at least one flush by the worker, and has to
        // show the text as it was when pulled.
        ASSERT_EQ(text ? text : "", copy);
        run();
    }
    // The handler has not finished yet, so the program has to end with a task still under way.
    stop();

    // The queue keeps its tasks for a later start; this one ends before the next test.
    ended = true;
    // The flag has to be set before the wait: while it is false the handler never reports itself
    // finished, and the wait would have no end.
    bool threaded = false;
    task_queue_ctl(TASK_QUEUE_CTL_INIT, &threaded);
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    task_queue_ctl(TASK_QUEUE_CTL_DEINIT);
}

} // namespace
