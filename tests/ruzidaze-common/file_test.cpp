/*
 * Exercises writing, unpacking and reading of files against a real file system, with stress on
 * what stands on the disk after a write fails or its process dies. Failures are made real: a full
 * disk, a file size limit, special files, and forked children that are stopped in the middle of a
 * write and then killed with SIGKILL. The parent learns over a pipe that a child has reached the
 * wanted point, so no test depends on sleeping. Afterwards the directory is listed and compared as
 * sorted names, which catches leftovers as well as losses. Paths are mostly relative, so the tests
 * share one working directory layout of "card", "cache" and the like.
 */
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/file/file_archive_extract.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/nbio/nbio.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/formats/bmp/vbmp.h"
#include "ruzidaze-common/formats/png/vpng.h"
#include "support/full_disk.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A replacement that simply renamed a new file over the given path would turn the link into a
// plain file and lose the mode 0640. The test therefore looks at both ends: the link is still a
// link, and the file behind it has the new contents with the old permission bits.
TEST(FileReplace, KeepsTheModeAndFollowsLinks)
{
    const std::string save = test::write_file(test::scratch_path("card/save"), "old");
    fs::permissions(save, fs::perms(0640));
    fs::create_directory("links");
    fs::create_symlink("../card/save", "links/save");
    // A relative link target counts from the folder of the link, so "../card/new" seen from
    // "links" is "card/new". That file does not exist yet, and writing through the link has to
    // create it there.
    fs::create_symlink("../card/new", "links/dangling");

    ASSERT_TRUE(file_replace("links/save", "replaced"));
    ASSERT_TRUE(file_replace("links/dangling", "created"));
    EXPECT_TRUE(fs::is_symlink("links/save"));
    EXPECT_EQ(test::read_text(save), "replaced");
    EXPECT_EQ(fs::status(save).permissions(), fs::perms(0640));
    EXPECT_EQ(test::read_text("card/new"), "created");
}

TEST(FileReplace, TakesTheLongestNameAndRefusesWhatIsNoFile)
{
    // 255 bytes is the longest file name that the usual Linux file systems take. A temporary name
    // made by adding something to the target's name would be too long here, so this passes only if
    // the temporary name does not grow with it.
    EXPECT_TRUE(file_replace(std::string(255, 'n'), "x"));

    // The link points to itself, so resolving it never arrives at a file. The other refused paths
    // are an empty one, a directory, a name in a folder that does not exist, and a device.
    fs::create_symlink("loop", "loop");
    for (const char *path : {"", ".", "missing/x", "loop", "/dev/full"})
        EXPECT_FALSE(file_replace(path, "x")) << path;
    // Asked after the failed write: the device node must still be there and must not have been
    // swapped for a regular file.
    EXPECT_TRUE(path_is_character_special("/dev/full"));
}

TEST(FileReplace, AFullCardFailsEveryWriterAndLeavesTheOldFileAlone)
{
    // The four writers differ in format but are held to the same promise: on failure they return
    // false, the old contents stay readable, and no half-written file is left in the folder.
    const std::string path = test::write_file(test::scratch_path("card/file"), "old");
    const uint32_t pixels[4] = {};
    const auto conf = config_file_new_from_string("a_long_enough_key = value");
    const std::function<bool()> writers[] = {
        [&] { return zelto_write_file(path, pixels, sizeof pixels); },
        [&] { return config_file_write(*conf, path); },
        [&] { return vpng_save_image_argb(path, pixels, 2, 2, 8); },
        [&] { return vbmp_save_image(path, pixels, 2, 2, 8, vbmp_source::xrgb8888); },
    };
    // The guard lives only as long as this call. The return value is computed before the guard is
    // destroyed, so the write meets the full disk while the checks in the loop below run without
    // it.
    const auto write_to_full_disk = [](const auto &write) {
        const test::full_disk full(8);
        return write();
    };
    for (const auto &write : writers) {
        EXPECT_FALSE(write_to_full_disk(write));
        EXPECT_EQ(test::read_text(path), "old");
        // Counts the folder's entries: one means that the old file is alone and that no temporary
        // file was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator("card"), {}), 1);
    }
}

// It has to be global because the signal handler is a plain function without captures. Only the
// forked child sets it, so in the parent it stays -1.
int writer_ready = -1; // the pipe on which a writer says that it is in the middle of its write

// A writer that stops in the middle of its write, which goes past the size limit.
pid_t start_a_writer(const std::function<void()> &write_something)
{
    // The pipe is made before the fork so that both processes hold it. On return the child is
    // stuck inside its write, and the caller owns the process id: it must pass it to kill_writer,
    // or the child stays behind.
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        // The write goes past the size limit, and the writer stops there until it is killed.
        writer_ready = ready[1];
        // SIGXFSZ is raised when a write starts at or past the size limit. Since the handler
        // pauses for good once its byte is sent, the interrupted write never returns, and the code
        // under test gets no chance to clean up. The handler uses only write and pause, which may
        // be called from a signal handler.
        std::signal(SIGXFSZ, [](int) {
            const char byte = 0;
            if (write(writer_ready, &byte, 1) == 1)
                for (;;)
                    pause();
        });
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. With a limit of 1, a 16-byte write can store one byte,
        // and the attempt to store the rest raises the signal. The limit applies to regular files,
        // so the byte sent through the pipe is not affected.
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
        write_something();
        // Leaves without running the exit handlers or flushing the buffers that the child
        // inherited from the test program.
        _exit(0);
    }
    // Blocks until the handler has reported, which is what makes the state on the disk definite
    // when the caller goes on.
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    return writer;
}

// One that stops while its new contents have no name of their own.
pid_t start_a_writer_of(const std::string &path)
{
    return start_a_writer([&] { (void)file_replace(path, "the new contents"); });
}

// SIGKILL cannot be caught, so whatever the writer had on the disk stays as it was. Waiting for it
// matters too: until it is reaped, its process id still exists as a zombie. The check of the
// status shows that the signal ended it, and that it had not already finished by itself.
void kill_writer(pid_t writer)
{
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

std::vector<std::string> names_in(const std::string &directory)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename());
    // A directory is listed in no particular order. Sorting lets callers compare whole lists and
    // use fixed positions; names that begin with a dot come before those that begin with a letter.
    std::ranges::sort(names);
    return names;
}

// Process ids come back: the program has the same one at every start of a handheld, and another
// program may have the one of a writer that was killed.
TEST(FileReplace, TheNextWriteRemovesWhatAKilledWriterLeftButNotWhatALiveOneWrites)
{
    // Two writers are stopped in the same folder and one of them is killed, so the folder holds
    // one temporary file in use and one abandoned. The next replacement in that folder, although
    // it is for a third name, has to tell them apart.
    const std::string save = test::write_file(test::scratch_path("card/game.srm"), "old");
    const pid_t live = start_a_writer_of(test::scratch_path("card/other.srm"));
    kill_writer(start_a_writer_of(save));
    // These two leftovers carry the ids of processes that are running, this one and its parent,
    // yet neither process is writing them. Asking whether the id is alive would therefore keep
    // them wrongly. They are made after both writers have started, because a replacement is what
    // clears such files away.
    test::write_file("card/.replace-" + std::to_string(getpid()) + "-7.tmp", "from the last boot");
    test::write_file("card/.replace-" + std::to_string(getppid()) + "-8.tmp", "id taken since");
    test::write_file("card/.replace-notes.tmp", "the player's own");
    // The six are game.srm, the temporary files of the live and the killed writer, the two
    // leftovers with borrowed ids, and the notes. Neither other.srm nor third.srm exists yet.
    EXPECT_EQ(names_in("card").size(), 6u);

    ASSERT_TRUE(file_replace("card/third.srm", "a third game's"));
    const std::vector<std::string> left = names_in("card");
    // Of the six, the killed writer's file and the two leftovers are gone and third.srm has been
    // added: 6 - 3 + 1 = 4. The live writer's file sorts first, since the digit after ".replace-"
    // comes before the "n" of "notes".
    ASSERT_EQ(left.size(), 4u);
    EXPECT_TRUE(left[0].starts_with(".replace-" + std::to_string(live) + '-')) << left[0];
    EXPECT_EQ(std::vector(left.begin() + 1, left.end()),
              (std::vector<std::string>{".replace-notes.tmp", "game.srm", "third.srm"}));
    EXPECT_EQ(test::read_text(save), "old");
    // Killed last, because its temporary file counts as one in use only while the writer is alive.
    kill_writer(live);
}

TEST(FileReplace, AFileSizeLimitFailsTheWriteLikeAFullCard)
{
    const std::string save = test::write_file(test::scratch_path("card/game.srm"), "old");
    const pid_t writer = fork();
    if (writer == 0) {
        // The default action of SIGXFSZ ends the process. The child can reach its own exit only if
        // file_replace keeps the signal from striking, and the check of WIFEXITED in the parent
        // rests on this.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // Four bytes is less than the 16 of the new contents, so the write cannot be completed.
        limit.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = file_replace(save, "the new contents");
        // The child reports through its exit status, since a failed expectation in a forked
        // process would not reach the parent. Zero means that the write failed and that errno
        // still says EFBIG after any cleaning up.
        _exit(!written && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::read_text(save), "old");
    EXPECT_EQ(names_in("card"), std::vector<std::string>{"game.srm"});
}

// 0x5A is the letter Z, which is why a file holding "ZZZZ" can pass for the first part of this
// member.
const std::vector<uint8_t> MEMBER(3000, 0x5A);

// The tests never create card/pack.zip: placing needs only the archive's path, the member's name
// and its bytes. Without a directory the copy goes into a folder beside the archive.
std::optional<std::string> place_member(std::string_view directory = {})
{
    return file_archive_place("card/pack.zip", "pack/game.sfc", MEMBER, directory);
}

// What the copy of a run lies in, as found in the folder of copies.
std::vector<std::string> runs_in(const std::string &card)
{
    // The folder of copies disappears along with its last run, so a missing folder is read as no
    // runs and not as an error.
    const std::string folder = card + "/.kestavane-unpacked";
    return fs::exists(folder) ? names_in(folder) : std::vector<std::string>{};
}

TEST(ArchiveMembers, ACopyLiesInTheProgramsOwnFolderAndNoFileOfThePlayersIsTouched)
{
    // Files of the member's name: empty, its first part, another game, and the mark that an
    // earlier version left beside a copy of its own.
    const std::string_view owns[] = {"", "ZZZZ", "the player's own"};
    for (const std::string_view own : owns) {
        SCOPED_TRACE(own);
        test::write_file(test::scratch_path("card/game.sfc"), own);
        test::write_file("card/.game.sfc.unpacked", "");
        // Taken before the copy is placed. Comparing with it at the end shows that removing the
        // copy also takes away the run's folder and the folder of copies.
        const auto before = names_in("card");

        const std::optional<std::string> copy = place_member();
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->starts_with("card/.kestavane-unpacked/run-")) << *copy;
        EXPECT_TRUE(copy->ends_with("/game.sfc")) << *copy;
        EXPECT_TRUE(test::read_bytes(*copy) == MEMBER);
        EXPECT_EQ(file_archive_standing_for(*copy), "card/pack.zip#pack#game.sfc");

        // A path that is none of the copies is not removed, though it names a copy's place.
        const std::string player_named = "card/.kestavane-unpacked/" +
                                         fs::path(*copy).parent_path().filename().string() +
                                         "/../../game.sfc";
        // While the copy stands, this path really leads to card/game.sfc: it starts inside the
        // run's folder and climbs out again with two "..". Comparing only the beginning of the
        // path would take it for a copy and delete the player's file.
        EXPECT_FALSE(file_archive_remove_placed(player_named));
        EXPECT_FALSE(file_archive_remove_placed("card/game.sfc"));
        EXPECT_TRUE(test::exists("card/game.sfc"));

        EXPECT_TRUE(file_archive_remove_placed(*copy));
        EXPECT_EQ(names_in("card"), before);
        EXPECT_EQ(test::read_text("card/game.sfc"), own);
    }

    // The cache takes the folder of copies in the same way.
    fs::create_directory("cache");
    const std::optional<std::string> cached = place_member("cache");
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->starts_with("cache/.kestavane-unpacked/run-")) << *cached;
    EXPECT_TRUE(file_archive_remove_placed(*cached));
    EXPECT_TRUE(names_in("cache").empty());
}

TEST(ArchiveMembers, WhatKilledRunsLeftIsRemovedAndALiveRunKeepsItsCopy)
{
    // Three kinds of run meet here: one alive with a finished copy, one killed while writing, and
    // one that got no further than its folder. Placing a copy is what clears out the dead ones;
    // removing a copy does not.
    fs::create_directory("card");
    // A run that holds its copy, as one still playing does, until it is killed. It says when the
    // copy is written: its folder stands before that.
    int release[2];
    int written[2];
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(written), 0);
    const pid_t player = fork();
    if (player == 0) {
        const bool placed = place_member().has_value();
        (void)!write(written[1], "", 1);
        // Nothing is ever sent through this pipe, and the child itself holds the writing end open,
        // so the read neither returns a byte nor sees the end. It keeps the process alive until
        // the kill.
        char byte;
        (void)!read(release[0], &byte, 1);
        _exit(placed ? 0 : 1);
    }
    close(written[1]); // so that a player that dies unwritten ends the wait
    char byte;
    ASSERT_EQ(read(written[0], &byte, 1), 1);
    ASSERT_EQ(runs_in("card").size(), 1u);
    const std::string players_run = runs_in("card").front();

    // Killed in the middle of writing, and right after making its folder.
    kill_writer(start_a_writer([] { (void)place_member(); }));
    // Made by hand after the killed writer's attempt, because that attempt would have cleared it
    // away. With the player's run and the one killed while writing this makes three.
    fs::create_directory("card/.kestavane-unpacked/run-killed");
    EXPECT_EQ(runs_in("card").size(), 3u);

    const std::optional<std::string> ours = place_member();
    ASSERT_TRUE(ours);
    std::vector<std::string> left = runs_in("card");
    ASSERT_EQ(left.size(), 2u);
    // Membership is tested and not a position, since the order depends on the names of the runs.
    // The two left are the player's and the one just placed.
    EXPECT_TRUE(std::ranges::count(left, players_run));
    EXPECT_TRUE(test::read_bytes("card/.kestavane-unpacked/" + players_run + "/game.sfc") ==
                MEMBER);

    kill_writer(player);
    EXPECT_TRUE(file_archive_remove_placed(*ours));
    // The player is dead by now, but its folder is still there: removing our copy touches only our
    // own run. The next placement clears it, and once that copy is removed too, the card is empty
    // again.
    EXPECT_EQ(runs_in("card"), std::vector<std::string>{players_run});
    const std::optional<std::string> next = place_member();
    ASSERT_TRUE(next);
    EXPECT_TRUE(file_archive_remove_placed(*next));
    EXPECT_TRUE(names_in("card").empty());
    close(release[0]);
    close(release[1]);
}

// A folder that the player put among the runs' is not taken for a killed run's: neither one of
// another name, nor one of a run's name that holds what no run makes.
TEST(ArchiveMembers, OnlyTheRunsOwnFoldersAreRemoved)
{
    // The sweep has to go by name and contents together. "empty" has nothing in it but a foreign
    // name, "run-Ab12Zz" has a fitting name but holds a subfolder, and only "run-killed" with its
    // single file looks like what a run leaves.
    const std::string folder = "card/.kestavane-unpacked/";
    test::write_file(test::scratch_path(folder + "notes/today.txt"), "the player's");
    fs::create_directory(folder + "empty");
    test::write_file(test::scratch_path(folder + "run-Ab12Zz/deeper/kept.txt"), "the player's");
    fs::create_directory(folder + "run-killed");
    test::write_file(test::scratch_path(folder + "run-killed/game.sfc"), "a killed run's copy");

    const std::optional<std::string> copy = place_member();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(file_archive_remove_placed(*copy));
    EXPECT_EQ(runs_in("card"), (std::vector<std::string>{"empty", "notes", "run-Ab12Zz"}));
    EXPECT_EQ(test::read_text(folder + "notes/today.txt"), "the player's");
    EXPECT_EQ(test::read_text(folder + "run-Ab12Zz/deeper/kept.txt"), "the player's");
}

TEST(ArchiveMembers, AFolderOfCopiesThatIsNotAFolderOfOursIsNotUsed)
{
    fs::create_directories("card");
    fs::create_directories("elsewhere");
    // Following this link would put copies, and later the deletions, into a folder elsewhere.
    // Placing must fail and leave the link's target empty.
    fs::create_directory_symlink("../elsewhere", "card/.kestavane-unpacked");
    EXPECT_FALSE(place_member());
    EXPECT_TRUE(names_in("elsewhere").empty());
    // Removes the link itself and not the folder it points to, which frees the name for a regular
    // file.
    fs::remove("card/.kestavane-unpacked");
    test::write_file("card/.kestavane-unpacked", "a file of that name");
    EXPECT_FALSE(place_member());
    EXPECT_EQ(test::read_text("card/.kestavane-unpacked"), "a file of that name");
}

TEST(ArchiveMembers, AMemberStandsForOneNameBesideItsArchive)
{
    // The slashes inside the member's name become "#", so that the result is one file name in the
    // archive's folder. Spaces and "#" already in a name are kept. An archive given without a
    // folder gets "./" in front, while one in the root does not get a second slash.
    const struct {
        const char *archive;
        const char *member;
        const char *standing;
    } cases[] = {
        {"card/pack.zip", "game.sfc", "card/pack.zip#game.sfc"},
        {"roms #2/pack.7z", "dir/sub/Hit #1.sfc", "roms #2/pack.7z#dir#sub#Hit #1.sfc"},
        {"pack.zip", "game.sfc", "./pack.zip#game.sfc"},
        {"/pack.zip", "game.sfc", "/pack.zip#game.sfc"},
    };
    for (const auto &[archive, member, standing] : cases)
        EXPECT_EQ(file_archive_member_standing(archive, member), standing) << archive;
    // A path that is not a placed copy stands for itself, so callers need not ask first which kind
    // they have.
    EXPECT_EQ(file_archive_standing_for("card/game.sfc"), "card/game.sfc");
}

TEST(ArchiveMembers, TheSavesOfAGameAreNamedAfterAllButItsOwnExtension)
{
    // Only a dot after the last "#" or "/" begins an extension. In "card/pack.zip#game" the last
    // dot belongs to the archive, and in "card.d/game" to the folder, so nothing is cut from
    // either.
    const std::pair<const char *, const char *> cases[] = {
        {"card/pack.zip#game.sfc", "card/pack.zip#game"},
        {"card/pack.zip#game", "card/pack.zip#game"}, // not "card/pack"
        {"v1.2/pack.7z#dir#Hit #1.sfc", "v1.2/pack.7z#dir#Hit #1"},
        {"card/game.sfc", "card/game"},
        {"card.d/game", "card.d/game"},
    };
    for (const auto &[path, saves] : cases)
        EXPECT_EQ(file_archive_saves_name(path), saves) << path;

    fs::create_directory("card");
    const auto copy = file_archive_place("card/pack.zip", "game", MEMBER);
    ASSERT_TRUE(copy);
    // Given the copy's path, the name is built from the archive and not from the run's folder,
    // which would be different next time.
    EXPECT_EQ(file_archive_saves_name(*copy), "card/pack.zip#game");
    EXPECT_TRUE(file_archive_remove_placed(*copy));
}

TEST(ReadFile, GoesByTheContentsNotByTheClaimedSize)
{
    // Starts out filled, so that reading an empty file has to clear it and not merely add nothing.
    std::string text = "stale";
    EXPECT_TRUE(zelto_read_file(test::write_file(test::scratch_path("empty"), ""), text));
    EXPECT_EQ(text, "");
    // Files under /proc claim a size of 0 although they have contents, so the claimed size cannot
    // decide how much to read.
    EXPECT_TRUE(zelto_read_file("/proc/version", text));
    EXPECT_TRUE(text.starts_with("Linux") && text.ends_with('\n')) << text;
    // This device never comes to an end, so the call returns only because the reader does not
    // insist on reaching one. A directory, in contrast, can be opened but not read.
    EXPECT_TRUE(zelto_read_file("/dev/zero", text));
    EXPECT_FALSE(zelto_read_file(".", text));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(zelto_read_file("missing", text));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zelto_read_file: Failed to open missing: No such file or directory\n");
}

TEST(ReadSavedData, OnlyAMissingFileMayBeTakenForNoProgress)
{
    fs::create_directory("folder");
    test::write_file(test::scratch_path("not_a_folder"), "x");
    // Only the plain missing file is "absent". A directory in the file's place, or a file where a
    // folder should be, is "unreadable", so that a caller does not take it for a fresh start. The
    // limit cuts without failing: "progress" with a limit of 3 gives "pro".
    const struct {
        const char *path;
        size_t limit;
        saved_data found;
        std::string contents;
    } cases[] = {
        {"missing", SIZE_MAX, saved_data::absent, ""},
        {"folder", SIZE_MAX, saved_data::unreadable, ""},
        {"not_a_folder/save", SIZE_MAX, saved_data::unreadable, ""},
        {"save", SIZE_MAX, saved_data::read, "progress"},
        {"save", 3, saved_data::read, "pro"},
        {"/proc/version", 5, saved_data::read, "Linux"},
    };
    test::write_file(test::scratch_path("save"), "progress");
    for (const auto &each : cases) {
        // The four bytes already there must not survive any outcome, including the two kinds of
        // failure.
        std::vector<uint8_t> contents(4, 'x');
        EXPECT_EQ(zelto_read_saved_data(each.path, contents, each.limit), each.found) << each.path;
        EXPECT_EQ(std::string(contents.begin(), contents.end()), each.contents) << each.path;
    }
}

// Both handles write "XY" over "abcdef". Opened as a stream, the file is emptied first and holds
// only "XY"; opened as a descriptor, it keeps its tail and holds "XYcdef".
TEST(FileHandle, UpdatingTruncatesAStreamButNotADescriptor)
{
    for (const unsigned hint : {VFILE_HINT_MMAP, VFILE_HINT_UNBUFFERED}) {
        const std::string path = test::write_file(test::scratch_path("file"), "abcdef");
        auto file = zelto_fopen(path, VFILE_MODE_READ_WRITE | hint);
        ASSERT_TRUE(file);
        EXPECT_EQ(zelto_fwrite(*file, "XY", 2), 2);
        EXPECT_EQ(zelto_ftell(*file), 2);
        // The write left the position at 2. Without going back, the read would miss the two bytes
        // just written.
        zelto_frewind(*file);

        std::string text(10, '\0');
        text.resize(zelto_fread(*file, text.data(), text.size()));
        EXPECT_EQ(text, hint == VFILE_HINT_UNBUFFERED ? "XYcdef" : "XY");
        EXPECT_EQ(zelto_fclose(std::move(file)), 0);
    }
}

// Counts the calls of nbio_iterate, including the last one, which returns true. Until then the
// buffer must not be handed out, which the null pointer in between confirms.
int steps_to_finish(nbio_t &handle)
{
    int steps = 1;
    for (; !nbio_iterate(handle); steps++)
        EXPECT_EQ(nbio_get_ptr(handle, nullptr), nullptr);
    return steps;
}

TEST(StepwiseFiles, MoveAChunkAtATime)
{
    std::vector<uint8_t> contents(150000);
    // 251 is a prime, so the pattern does not repeat in step with chunks whose size is a power of
    // two. A chunk put in the wrong place would change the bytes.
    for (size_t i = 0; i < contents.size(); i++)
        contents[i] = i % 251;

    const nbio_ptr writer = nbio_open("file", NBIO_WRITE);
    // The buffer needs its size before it can be filled, and it is filled before the write begins,
    // since it is withheld while the transfer runs.
    nbio_resize(*writer, contents.size());
    std::copy(contents.begin(), contents.end(), nbio_get_ptr(*writer, nullptr));
    nbio_begin_write(*writer);
    EXPECT_EQ(steps_to_finish(*writer), 3);

    // The writer's handle is still open here, so the bytes must have reached the file without its
    // being closed. The whole-file mode reads the same 150000 bytes in one step.
    for (const auto &[mode, steps] : {std::pair(NBIO_READ, 3), std::pair(NBIO_READ_WHOLE, 1)}) {
        const nbio_ptr reader = nbio_open("file", mode);
        nbio_begin_read(*reader);
        EXPECT_EQ(steps_to_finish(*reader), steps);
        size_t length = 0;
        const uint8_t *data = nbio_get_ptr(*reader, &length);
        EXPECT_TRUE(std::vector(data, data + length) == contents);
    }
}

TEST(StepwiseFiles, AShortTransferEndsWithoutABuffer)
{
    const std::string path = test::write_file(test::scratch_path("file"), std::string(150000, 'x'));
    const nbio_ptr reader = nbio_open(path, NBIO_READ);
    // The file shrinks after it was opened, so the handle expects more than there is. The second
    // step meets the end early and finishes the transfer.
    fs::resize_file(path, 70000);
    nbio_begin_read(*reader);
    EXPECT_EQ(steps_to_finish(*reader), 2);
    // A finished transfer is not a successful one: nbio_iterate reports only the end, and the null
    // buffer is the sign of failure that callers have to look for.
    EXPECT_EQ(nbio_get_ptr(*reader, nullptr), nullptr);

    // Opening this device works, but each write to it fails for lack of space. The failure ends
    // the transfer in its first step.
    const nbio_ptr writer = nbio_open("/dev/full", NBIO_WRITE_WHOLE);
    nbio_resize(*writer, 10);
    nbio_begin_write(*writer);
    EXPECT_TRUE(nbio_iterate(*writer));
    EXPECT_EQ(nbio_get_ptr(*writer, nullptr), nullptr);
}

} // namespace
