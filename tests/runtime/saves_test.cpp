/*
 * Checks what the program keeps of a game: save states, save memory, the rewind buffer and
 * recorded movies. The tests share a pattern: play some frames, take a snapshot of the core, let a
 * command save, load, rewind or replay, and compare the snapshot or file with what is there
 * afterwards. Playing on between two such steps matters, since equal states before and after would
 * prove nothing. Failures are provoked as well, and then both the message and the untouched old
 * file are checked. Movies builds on the same fixture and adds random input and a replay check.
 */
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/global.h"
#include "runtime/movie.h"
#include "runtime/save_memory.h"
#include "ruzidaze-common/file/vfile.h"
#include "support/frontend_fixture.h"
#include "support/test_core.h"
#include "support/test_files.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <random>
#include <set>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using States = FrontendTest;
using SaveMemory = FrontendTest;
using Rewind = FrontendTest;

constexpr zelto_input_t BUTTON_A = input_bit(ZELTO_DEVICE_ID_JOYPAD_A);
// Held like a button for as many frames as should be rewound.
constexpr zelto_input_t REWIND = input_bit(KESTA_REWIND);

// The core's whole state as raw bytes, so two snapshots are equal only if nothing in it changed. A
// failed call is recorded, but the buffer is returned all the same.
std::vector<uint8_t> snapshot()
{
    std::vector<uint8_t> state(core_serialize_size());
    EXPECT_TRUE(core_serialize(state));
    return state;
}

// Runs `action` as on a card with room for only a few bytes in each file.
template <typename Action> void with_a_full_card(Action action)
{
    // Writing past the limit raises this signal, which ends the process by default. Ignored, it
    // lets the write fail with an error that the program can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops to 4 bytes. The hard limit stays, because a process without
    // special rights could not raise it again.
    const rlimit tight = {4, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    action();
    // Every later file of the process would be cut short too if the limit stayed.
    setrlimit(RLIMIT_FSIZE, &usual);
}

TEST_F(States, EachSlotIsARawStateInAFileOfItsOwn)
{
    ASSERT_TRUE(start());
    for (const auto &[slot, name] :
         {std::pair{0, "game.state"}, {5, "game.state5"}, {-1, "game.state.auto"}}) {
        config_get_ptr()->state_slot = slot;
        // Playing between the passes gives each slot a state of its own, so a file written for the
        // wrong slot would be noticed.
        run(3, BUTTON_A);
        const auto saved = snapshot();
        event_cmd_ctl(EVENT_CMD_SAVE_STATE);
        EXPECT_EQ(test::read_bytes(name), saved);
        // Moves the game away from the saved state, so that only a real load can make the
        // snapshots equal again.
        run(3);
        event_cmd_ctl(EVENT_CMD_LOAD_STATE);
        EXPECT_EQ(snapshot(), saved);
    }
    EXPECT_EQ(message(), "Loaded state from slot #-1 (auto).");
    // The automatic slot, -1, is the lowest; going down from there changes nothing.
    event_cmd_ctl(EVENT_CMD_SAVE_STATE_DECREMENT);
    EXPECT_EQ(config_get_ptr()->state_slot, -1);
}

TEST_F(States, AFailureCostsNeitherTheSlotNorTheGame)
{
    ASSERT_TRUE(start());
    event_cmd_ctl(EVENT_CMD_SAVE_STATE);
    const auto old = test::read_bytes("game.state");
    // The slot now holds frame 0 and the game is at frame 3, so a new state would differ from the
    // old file.
    run(3);
    with_a_full_card([] { event_cmd_ctl(EVENT_CMD_SAVE_STATE); });
    EXPECT_EQ(message(), "Failed to save state to \"./game.state\".");
    // The old state is still whole, which it could not be had the slot's file been emptied before
    // the new one was written.
    EXPECT_EQ(test::read_bytes("game.state"), old);

    test::write_file("game.state", "of another core");
    event_cmd_ctl(EVENT_CMD_LOAD_STATE);
    EXPECT_EQ(message(), "Failed to load state from \"./game.state\".");
    // The refused text has left the game where it was, at frame 3.
    EXPECT_EQ(machine().frame, 3u);
}

// In both passes a file stands in the slot that the core does not take: first plain text, then a
// well-formed state that the core is told to refuse.
TEST_F(States, TakeThePlaceOfNothingButAStateThatTheCoreTakes)
{
    ASSERT_TRUE(start());
    // In truth a state of this very game, so it has the right size and form; the switch set below
    // is what makes it foreign.
    const auto of_another_game = snapshot();
    for (const bool notes : {true, false}) {
        if (notes) {
            test::write_file("game.state", "the player's notes");
        } else {
            test::write_file("game.state", of_another_game);
            test_core::behaviour.refuses_to_unserialize = true; // as a core refuses such a state
        }
        const std::string held = test::read_text("game.state");
        run(2, BUTTON_A);
        const auto before = snapshot();
        event_cmd_ctl(EVENT_CMD_SAVE_STATE);
        EXPECT_EQ(message(), "Not saved, the file holds no state of this game: \"./game.state\".");
        EXPECT_EQ(test::read_text("game.state"), held);
        // This core can only be asked by giving it the file to load, so the program must bring the
        // game's own state back afterwards.
        EXPECT_EQ(snapshot(), before) << "the game goes on as it was";
    }

    // A state that it takes, it replaces, and an empty file holds nothing to lose.
    test_core::behaviour.refuses_to_unserialize = false;
    // The first pass finds the state that was refused above and is now taken; the second finds an
    // empty file.
    for (const bool empty : {false, true}) {
        if (empty)
            test::write_file("game.state", "");
        run(2, BUTTON_A);
        const auto before = snapshot();
        event_cmd_ctl(EVENT_CMD_SAVE_STATE);
        EXPECT_EQ(test::read_bytes("game.state"), before);
        EXPECT_EQ(snapshot(), before);
    }
}

// A core that answers the probe is not made to load the file and then its own state again, which
// would cost a game with sound its held notes. In the game's own slot a state that names no game,
// as one written before states were marked, is replaced; a file that -S names only by this game's.
TEST_F(States, AreReplacedByTheCoresAnswerToTheProbe)
{
    test_core::behaviour.answers_probes = true;
    enum stored_kind {
        this_games,
        unmarked,
        another_games,
        no_state
    };
    // The own slot and a file given with -S differ in one kind alone: an unmarked state is
    // replaced in the first and kept in the second.
    const struct {
        stored_kind kind;
        bool own_slot, replaced;
    } cases[] = {{this_games, true, true},     {this_games, false, true},
                 {unmarked, true, true},       {unmarked, false, false},
                 {another_games, true, false}, {another_games, false, false},
                 {no_state, true, false},      {no_state, false, false}};
    for (const auto &[kind, own_slot, replaced] : cases) {
        const std::string path = own_slot ? "./game.state" : "kept.state";
        ASSERT_TRUE(start(own_slot ? std::vector<std::string>{GAME}
                                   : std::vector<std::string>{"-S", path, GAME}));
        // Taken at the start of the session, as the base from which the other kinds are made.
        std::vector<uint8_t> held = snapshot();
        // The place of the content's hash within a state. Four zero bytes there stand for a state
        // without a mark, four times 0x5A for the mark of another game.
        const size_t mark = offsetof(test_core::machine, content_hash);
        if (kind == unmarked || kind == another_games)
            std::fill_n(held.begin() + mark, 4, kind == unmarked ? 0 : 0x5A);
        if (kind == no_state)
            held.assign({'n', 'o', 't', 'e', 's'});
        test::write_file(path, held);

        // Takes the game past the stored state, so that a replaced file and a kept one can be told
        // apart.
        run(2, BUTTON_A);
        const auto before = snapshot();
        // Counted after the start, so that only loads caused by the save command show up in the
        // comparison below.
        const unsigned loaded = test_core::states_loaded;
        event_cmd_ctl(EVENT_CMD_SAVE_STATE);
        EXPECT_EQ(test::read_bytes(path), replaced ? before : held) << kind << own_slot;
        if (!replaced) {
            EXPECT_EQ(message(),
                      "Not saved, the file holds no state of this game: \"" + path + "\".");
        }
        EXPECT_EQ(test_core::states_loaded, loaded);
        EXPECT_EQ(snapshot(), before);
    }
}

// With the automatic state on, a state from before marks is the game's, so each session goes on
// from the last; one that cannot be saved at the end is said where the program was started.
TEST_F(States, TheAutomaticStateAtQuitReplacesAnUnmarkedOneOrSaysWhyNot)
{
    test_core::behaviour.answers_probes = true;
    const std::string automatic = "savestate_auto_save = true\nsavestate_auto_load = true\n";
    ASSERT_TRUE(start({GAME}, automatic));
    run(5);
    // This state of frame 5 differs from the one the program will write at the end only in its
    // missing mark, as no frame is played in between. The changed file therefore shows that it was
    // replaced, and frame 5 after the next start that play goes on from it.
    std::vector<uint8_t> unmarked = snapshot();
    std::fill_n(unmarked.begin() + offsetof(test_core::machine, content_hash), 4, 0);
    test::write_file("game.state.auto", unmarked);
    stop();
    EXPECT_NE(test::read_bytes("game.state.auto"), unmarked);
    ASSERT_TRUE(start({GAME}, automatic));
    EXPECT_EQ(machine().frame, 5u);

    std::vector<uint8_t> another_games = unmarked;
    std::fill_n(another_games.begin() + offsetof(test_core::machine, content_hash), 4, 0x5A);
    test::write_file("game.state.auto", another_games);
    // Standard error has to be captured before stop(), because the automatic state is written
    // while the session ends.
    testing::internal::CaptureStderr();
    stop();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Not saved, the file holds no state of this game: \"./game.state.auto\"."),
              std::string::npos)
        << said;
    EXPECT_EQ(test::read_bytes("game.state.auto"), another_games);
}

// Only plain numbers after ".state" count. The highest is 12, read from "012", so the new state
// goes to slot 13. Names with further text, a minus sign or a number too large for a slot are
// passed over.
TEST_F(States, AutomaticNumberingGoesOnFromTheHighestSlotOfThisGame)
{
    const std::string name(200, 'g');
    for (const char *suffix : {".tst", ".state", ".state3", ".state012", ".state.auto",
                               ".state.bak99", ".state77.png", ".state-80", ".state99999999999"})
        test::write_file(name + suffix, "x");
    ASSERT_TRUE(start({name + ".tst"}, "savestate_auto_index = true"));
    event_cmd_ctl(EVENT_CMD_SAVE_STATE);
    EXPECT_TRUE(test::exists(name + ".state13"));
}

TEST_F(States, TheAutomaticStateResumesAGameExceptInHardcoreMode)
{
    const std::string automatic = "savestate_auto_save = true\nsavestate_auto_load = true\n";
    ASSERT_TRUE(start({GAME}, automatic));
    run(7);
    // Starting again ends the first session, which writes its state at frame 7. The hardcore
    // session must ignore that state and begin at 0.
    ASSERT_TRUE(start({GAME}, automatic + "razorov_hardcore_mode_enable = true"));
    EXPECT_EQ(machine().frame, 0u);
    for (const auto command : {EVENT_CMD_SAVE_STATE, EVENT_CMD_LOAD_STATE, EVENT_CMD_REWIND_INIT,
                               EVENT_CMD_REWIND_DEINIT})
        EXPECT_FALSE(event_cmd_ctl(command)) << command;

    ASSERT_TRUE(start({GAME}, automatic));
    // Still frame 7, so the hardcore session did not write its own state at its end either;
    // otherwise the game would go on from 0.
    EXPECT_EQ(machine().frame, 7u);
}

TEST_F(SaveMemory, IsLoadedAndSavedAsTheModeSays)
{
    // The file holds tens, and two frames with the button add 2. Loaded and saved that makes 12,
    // saved without loading 2, and without saving the 10 in the file stays.
    const struct {
        const char *mode;
        uint8_t loaded, stored;
    } cases[] = {{"load-save", 10, 12},
                 {"load-nosave", 10, 10},
                 {"noload-save", 0, 2},
                 {"noload-nosave", 0, 10}};
    for (const auto &[mode, loaded, stored] : cases) {
        // Written anew for each mode, so no pass sees the result of the one before. The 50 bytes
        // more than the core's memory must survive a save.
        test::write_file("game.srm", std::vector<uint8_t>(test_core::SAVE_SIZE + 50, 10));
        ASSERT_TRUE(start({"-M", mode, GAME}));
        EXPECT_EQ(core_memory(ZELTO_MEMORY_SAVE_RAM).back(), loaded) << mode;
        run(2, BUTTON_A);
        stop();
        const auto file = test::read_bytes("game.srm");
        EXPECT_EQ(file.at(0), stored) << mode;
        EXPECT_EQ(file.size(), test_core::SAVE_SIZE + 50) << "what lies past the memory stays";
        EXPECT_EQ(file.back(), 10) << mode;
    }
    EXPECT_FALSE(test::exists("game.rtc"));
}

// The core clears its save memory when it loads a state. Unshielded, the 3 from three frames
// becomes 0; shielded, it stays 3, while frame 0 shows that the rest of the state was loaded.
TEST_F(SaveMemory, CanBeShieldedFromALoadedState)
{
    test_core::behaviour.states_clear_save_memory = true;
    ASSERT_TRUE(start());
    event_cmd_ctl(EVENT_CMD_SAVE_STATE);
    for (const bool shielded : {false, true}) {
        config_get_ptr()->block_sram_overwrite = shielded;
        run(3, BUTTON_A);
        event_cmd_ctl(EVENT_CMD_LOAD_STATE);
        EXPECT_EQ(machine().frame, 0u);
        EXPECT_EQ(core_memory(ZELTO_MEMORY_SAVE_RAM)[0], shielded ? 3 : 0);
    }
}

TEST_F(SaveMemory, AFailedWriteIsReportedAndLeavesARecoveryCopy)
{
    ASSERT_TRUE(start());
    run(3, BUTTON_A);
    // The folder does not exist, so the write has to fail.
    ram_type file = {"no/such/folder.srm", ZELTO_MEMORY_SAVE_RAM};
    EXPECT_FALSE(content_ctl(CONTENT_CTL_SAVE_RAM_FILE, &file));

    std::vector<uint8_t> copy;
    // Just the beginning of the copy's name is fixed, so the folder is searched for it.
    for (const auto &entry : fs::directory_iterator("."))
        if (entry.path().filename().string().starts_with("Kestavane-recovery-02"))
            copy = test::read_bytes(entry.path());
    // Stops the test if no copy was found, since the next line reads its first byte.
    ASSERT_EQ(copy.size(), test_core::SAVE_SIZE);
    EXPECT_EQ(copy[0], 3);
}

// What a file holds that cannot be read is not written over, and the failure says why.
TEST_F(SaveMemory, AWriteOverAFileThatCannotBeReadFailsWithTheReason)
{
    const std::vector<uint8_t> block(test_core::SAVE_SIZE, 3);
    fs::create_directory("folder.srm");
    EXPECT_FALSE(write_save_memory("folder.srm", block));
    // The error number is part of the result: it has to survive until write_save_memory returns,
    // and is read before another call can change it.
    EXPECT_EQ(errno, EISDIR);

    test::write_file("large.srm", "x");
    // Grows the file with zeros to one byte over the limit. It must be refused with its size and
    // first byte unchanged, while a file of exactly the limit is accepted below.
    fs::resize_file("large.srm", LARGEST_SAVE_FILE + 1);
    EXPECT_FALSE(write_save_memory("large.srm", block));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(fs::file_size("large.srm"), LARGEST_SAVE_FILE + 1);
    EXPECT_EQ(test::read_bytes("large.srm").at(0), 'x');

    fs::resize_file("large.srm", LARGEST_SAVE_FILE);
    EXPECT_TRUE(write_save_memory("large.srm", block));
    // The block is far shorter than the file, whose length stays as it was.
    EXPECT_EQ(fs::file_size("large.srm"), LARGEST_SAVE_FILE);
    EXPECT_EQ(test::read_bytes("large.srm").at(0), 3);
}

TEST_F(Rewind, GoesBackByTheGranularityUntilTheBufferEnds)
{
    // The second start makes its buffer again.
    for (int starts = 0; starts < 2; starts++) {
        ASSERT_TRUE(start({GAME}, "rewind_enable = true\nrewind_granularity = 3"));
        // At a granularity of 3, ten frames leave the states of frames 0, 3, 6 and 9 in the
        // buffer. Rewinding loads 9 first and then plays one frame, so the machine stands at 10.
        run(10);
        // Each pass loads a state, and then plays one frame from it.
        for (const unsigned state : {9, 6, 3, 0}) {
            run(1, REWIND);
            EXPECT_EQ(machine().frame, state + 1);
            EXPECT_EQ(message(), "Rewinding.");
        }
        run(1, REWIND);
        EXPECT_EQ(message(), "Reached end of rewind buffer.");
    }
}

// Hardcore mode refuses the commands that make and free the rewind buffer. Switching it on for the
// load and off afterwards is thus a way for states of the first game to stay behind.
TEST_F(Rewind, NeverLeadsIntoThePreviousGame)
{
    test::write_file("other.tst", "another game");
    ASSERT_TRUE(start({GAME}, "rewind_enable = true"));
    run(10);
    config_get_ptr()->razorov.hardcore_mode_enable = true;
    ASSERT_TRUE(load("other.tst"));
    const uint32_t other = machine().content_hash;

    config_get_ptr()->razorov.hardcore_mode_enable = false;
    event_cmd_ctl(EVENT_CMD_REWIND_INIT);
    run(2);
    // More steps back than the new game has frames, so the rewind runs into whatever lies before
    // its beginning. The hash tells which game the machine holds.
    run(8, REWIND);
    EXPECT_EQ(machine().content_hash, other);
}

// Adds recording and replaying to the fixture. The sizes describe the file: a header of 16 bytes
// and the state at the start, then for each frame sixteen 16-bit values per player.
class Movies : public FrontendTest {
protected:
    static constexpr char MOVIE[] = "run.bsv";
    static constexpr size_t START_SIZE = 16 + sizeof(test_core::machine);
    static constexpr size_t FRAME_SIZE = test_core::PLAYERS * 16 * sizeof(int16_t);

    // Gives each frame its own random buttons, limited to the low sixteen bits, so a replay that
    // is off by a frame ends in another state.
    void play(unsigned frames)
    {
        for (unsigned i = 0; i < frames; ++i)
            run(1, random_() % 0x10000);
    }

    // Ends the recording, and plays it to its last frame while other buttons are held.
    void expect_replay_to_reach_this_state(const char *path = MOVIE)
    {
        // The snapshot has to be taken first, since the start on the next line ends the recording
        // session.
        const auto recorded = snapshot();
        ASSERT_TRUE(start({"-P", path, "--eof-exit", GAME}));
        // The number of frames follows from the length of the file, so input left over from a
        // rewind would count as well and lead to another state.
        const size_t frames = (fs::file_size(path) - START_SIZE) / FRAME_SIZE;
        // The button held here must have no effect, because during a replay the input comes from
        // the file.
        EXPECT_EQ(run(frames, BUTTON_A), 1);
        EXPECT_EQ(snapshot(), recorded);
        // With --eof-exit the program ends once the movie has run out, and not before its last
        // frame was played.
        EXPECT_EQ(run(2), -1);
    }

private:
    // Never seeded, so it yields the same sequence in each run and a failure can be repeated.
    std::mt19937 random_;
};

TEST_F(Movies, ARecordingHasTheStoredFormatAndReplaysExactly)
{
    test::write_file(GAME, "123456789"); // whose CRC-32 is the well-known 0xCBF43926
    ASSERT_TRUE(start({"-R", MOVIE, GAME}));
    EXPECT_FALSE(event_cmd_ctl(EVENT_CMD_LOAD_STATE));
    // The first frame has one known button, whose place in the file is checked below.
    run(1, input_bit(1));
    play(49);
    expect_replay_to_reach_this_state();

    std::string file = test::read_text(MOVIE);
    EXPECT_EQ(file.size(), START_SIZE + 50 * FRAME_SIZE);
    // The checksum is stored lowest byte first, so 0xCBF43926 appears as 26 39 F4 CB. The length
    // is passed along because the text contains zero bytes, at which it would otherwise end.
    EXPECT_EQ(file.substr(0, 16), std::string("BSV1\0\0\0\0\x26\x39\xF4\xCB\x10\0\0\0", 16));
    // Button 1 is the second 16-bit value of the frame, again with the low byte first: two zero
    // bytes, then 1 and 0.
    EXPECT_EQ(file.substr(START_SIZE, 6), std::string("\0\0\1\0\0\0", 6));

    // The letters in reverse order are accepted as well. The text is changed in place, so the
    // damaged files below are made from this form.
    test::write_file(MOVIE, file.replace(0, 4, "1VSB"));
    EXPECT_TRUE(start({"-P", MOVIE, GAME}));
    // The first is cut off within the header, the second within the state that follows it, and the
    // third begins with letters that are not known.
    for (const std::string &damaged : {file.substr(0, 10), file.substr(0, 20), "BSV2" + file}) {
        test::write_file(MOVIE, damaged);
        EXPECT_FALSE(start({"-P", MOVIE, GAME}));
    }
}

// Its input would play one game's moves in another, so the player is told why it does not play.
TEST_F(Movies, OneRecordedOnAnotherGameIsRefusedInPlainWords)
{
    test_core::behaviour.answers_probes = true;
    ASSERT_TRUE(start({"-R", MOVIE, GAME}));
    play(10);
    stop();
    test::write_file("other.tst", "another game");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(start({"-P", MOVIE, "other.tst"}));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Not played, the movie was recorded on another game: \"run.bsv\"."),
              std::string::npos)
        << said;
    // The movie itself is in order and still plays with the game on which it was recorded.
    EXPECT_TRUE(start({"-P", MOVIE, GAME}));
}

TEST_F(Movies, HoldWhatTheCoreSawAfterRemapAndTurbo)
{
    ASSERT_TRUE(start({"-R", MOVIE, GAME}));
    // Holding A now presses B too, and turbo lets both go at intervals, so the core sees either
    // both buttons or none, never A alone.
    config_get_ptr()->input.remap_ids[0][ZELTO_DEVICE_ID_JOYPAD_B] = ZELTO_DEVICE_ID_JOYPAD_A;
    std::set<unsigned> seen;
    for (int frame = 0; frame < 12; ++frame) {
        run(1, BUTTON_A | input_bit(KESTA_TURBO_ENABLE));
        seen.insert(machine().buttons[0]);
    }
    EXPECT_EQ(seen, (std::set<unsigned>{0, BUTTON_A | input_bit(ZELTO_DEVICE_ID_JOYPAD_B)}));
    // Recording the buttons as held, before these changes, would give the replay another input
    // than the core saw.
    expect_replay_to_reach_this_state();
}

// Rewinding must also take back the recorded input of the frames it undoes. Otherwise the replay
// would play moves that are no longer part of the game.
TEST_F(Movies, RewindsWithinARecordingLeaveOnlyTheKeptInput)
{
    ASSERT_TRUE(start({"-R", MOVIE, GAME}, "rewind_enable = true"));
    play(40);
    run(10, REWIND);
    play(3);
    run(12, REWIND); // across the point at which the first rewind ended
    play(2);
    expect_replay_to_reach_this_state();
}

TEST_F(Movies, RewindingPastItsStartMovesTheStartOfARecording)
{
    ASSERT_TRUE(start({GAME}, "rewind_enable = true"));
    play(20);
    // The recording begins at frame 20 and gets 5 frames, so fifteen steps back lead to before its
    // start. The movie then has to begin with the earlier state.
    press(KESTA_MOVIE_RECORD_TOGGLE);
    play(5);
    run(15, REWIND);
    play(4);
    // A recording started by key has no name given, and takes that of the save file with .bsv
    // added.
    expect_replay_to_reach_this_state("game.srm.bsv");
}

TEST_F(Movies, TheCommandLinesRequestIsForTheFirstContentOnly)
{
    ASSERT_TRUE(start({"-R", MOVIE, GAME}));
    play(5);
    ASSERT_TRUE(load(GAME));
    play(1);
    // Five frames are in the file: the sixth, played after the second load, was not recorded, nor
    // was the movie begun again.
    EXPECT_EQ(fs::file_size(MOVIE), START_SIZE + 5 * FRAME_SIZE);

    ASSERT_TRUE(start({"-P", MOVIE, GAME}));
    run(6);
    // Six frames were run on a movie of five, so its end has been reached. After the next load no
    // movie is open, and none is reported as ended.
    ASSERT_TRUE(bsv_movie_ctl(BSV_MOVIE_CTL_END));
    ASSERT_TRUE(load(GAME));
    EXPECT_FALSE(bsv_movie_ctl(BSV_MOVIE_CTL_IS_INITED));
    EXPECT_FALSE(bsv_movie_ctl(BSV_MOVIE_CTL_END));
}

// Two failures are tried: a core that gives no state to start from, and a file that cannot be
// written in full. In the first the game starts all the same and the older movie stays.
TEST_F(Movies, ARecordingThatCannotStartIsReportedAndTheGameRuns)
{
    test::write_file(MOVIE, "an earlier run");
    test_core::behaviour.refuses_to_serialize = true;
    ASSERT_TRUE(start({"-R", MOVIE, GAME}));
    EXPECT_EQ(message(), "Failed to start movie record.");
    EXPECT_EQ(test::read_text(MOVIE), "an earlier run");

    test_core::behaviour.refuses_to_serialize = false;
    // Set to true beforehand, so that the false checked below must come from the call.
    bool started = true;
    // The limit of 4 bytes is less than the header of 16, so even the beginning of the movie does
    // not fit.
    with_a_full_card([&] { started = bsv_movie_init_handle(MOVIE, KESTA_MOVIE_RECORD); });
    EXPECT_FALSE(started);
}

} // namespace
