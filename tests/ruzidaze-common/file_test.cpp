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

TEST(FileReplace, KeepsTheModeAndFollowsLinks)
{
    const std::string save = test::write_file(test::scratch_path("card/save"), "old");
    fs::permissions(save, fs::perms(0640));
    fs::create_directory("links");
    fs::create_symlink("../card/save", "links/save");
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
    EXPECT_TRUE(file_replace(std::string(255, 'n'), "x"));

    fs::create_symlink("loop", "loop");
    for (const char *path : {"", ".", "missing/x", "loop", "/dev/full"})
        EXPECT_FALSE(file_replace(path, "x")) << path;
    EXPECT_TRUE(path_is_character_special("/dev/full"));
}

TEST(FileReplace, AFullCardFailsEveryWriterAndLeavesTheOldFileAlone)
{
    const std::string path = test::write_file(test::scratch_path("card/file"), "old");
    const uint32_t pixels[4] = {};
    const auto conf = config_file_new_from_string("a_long_enough_key = value");
    const std::function<bool()> writers[] = {
        [&] { return zelto_write_file(path, pixels, sizeof pixels); },
        [&] { return config_file_write(*conf, path); },
        [&] { return vpng_save_image_argb(path, pixels, 2, 2, 8); },
        [&] { return vbmp_save_image(path, pixels, 2, 2, 8, vbmp_source::xrgb8888); },
    };
    const auto write_to_full_disk = [](const auto &write) {
        const test::full_disk full(8);
        return write();
    };
    for (const auto &write : writers) {
        EXPECT_FALSE(write_to_full_disk(write));
        EXPECT_EQ(test::read_text(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator("card"), {}), 1);
    }
}

int writer_ready = -1; // the pipe on which a writer says that it is in the middle of its write

// A writer that stops in the middle of its write, which goes past the size limit.
pid_t start_a_writer(const std::function<void()> &write_something)
{
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        // The write goes past the size limit, and the writer stops there until it is killed.
        writer_ready = ready[1];
        std::signal(SIGXFSZ, [](int) {
            const char byte = 0;
            if (write(writer_ready, &byte, 1) == 1)
                for (;;)
                    pause();
        });
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
        write_something();
        _exit(0);
    }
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
    std::ranges::sort(names);
    return names;
}

// Process ids come back: the program has the same one at every start of a handheld, and another
// program may have the one of a writer that was killed.
TEST(FileReplace, TheNextWriteRemovesWhatAKilledWriterLeftButNotWhatALiveOneWrites)
{
    const std::string save = test::write_file(test::scratch_path("card/game.srm"), "old");
    const pid_t live = start_a_writer_of(test::scratch_path("card/other.srm"));
    kill_writer(start_a_writer_of(save));
    test::write_file("card/.replace-" + std::to_string(getpid()) + "-7.tmp", "from the last boot");
    test::write_file("card/.replace-" + std::to_string(getppid()) + "-8.tmp", "id taken since");
    test::write_file("card/.replace-notes.tmp", "the player's own");
    EXPECT_EQ(names_in("card").size(), 6u);

    ASSERT_TRUE(file_replace("card/third.srm", "a third game's"));
    const std::vector<std::string> left = names_in("card");
    ASSERT_EQ(left.size(), 4u);
    EXPECT_TRUE(left[0].starts_with(".replace-" + std::to_string(live) + '-')) << left[0];
    EXPECT_EQ(std::vector(left.begin() + 1, left.end()),
              (std::vector<std::string>{".replace-notes.tmp", "game.srm", "third.srm"}));
    EXPECT_EQ(test::read_text(save), "old");
    kill_writer(live);
}

TEST(FileReplace, AFileSizeLimitFailsTheWriteLikeAFullCard)
{
    const std::string save = test::write_file(test::scratch_path("card/game.srm"), "old");
    const pid_t writer = fork();
    if (writer == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = file_replace(save, "the new contents");
        _exit(!written && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(test::read_text(save), "old");
    EXPECT_EQ(names_in("card"), std::vector<std::string>{"game.srm"});
}

const std::vector<uint8_t> MEMBER(3000, 0x5A);

std::optional<extracted_file> place_member()
{
    return file_archive_place("card", "pack/game.sfc", MEMBER);
}

TEST(ArchiveMembers, AKillWhileOneIsUnpackedOrPlayedLeavesNothingThatTheNextRunKeeps)
{
    fs::create_directory("card");
    kill_writer(start_a_writer([] { (void)place_member(); }));
    EXPECT_EQ(names_in("card").size(), 2u); // the mark and a temporary file

    const std::optional<extracted_file> first = place_member();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, "card/game.sfc");
    EXPECT_TRUE(first->created);
    EXPECT_EQ(names_in("card"), (std::vector<std::string>{".game.sfc.unpacked", "game.sfc"}));

    // Another run of the same game shares the copy, and leaves it to its maker.
    const std::optional<extracted_file> shared = place_member();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->path, first->path);
    EXPECT_FALSE(shared->created);

    // A run that ends without its clean-up, as a killed one does, leaves the copy and its mark.
    const pid_t player = fork();
    if (player == 0) {
        (void)file_archive_remove_placed(first->path);
        _exit(place_member() && fs::exists("card/game.sfc") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(player, &status, 0), player);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::optional<extracted_file> next = place_member();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->path, "card/game.sfc");
    EXPECT_TRUE(next->created);

    EXPECT_TRUE(file_archive_remove_placed(next->path));
    EXPECT_TRUE(names_in("card").empty());
}

TEST(ArchiveMembers, OnlyTheUsersOwnFileOfTheNameMakesTheMemberTakeAnother)
{
    // What a kill in the middle of an earlier version's unpack left: the member's first part.
    for (const size_t written : {0, 1000}) {
        test::write_file(test::scratch_path("card/game.sfc"), std::span(MEMBER).first(written));
        const std::optional<extracted_file> over_a_part = place_member();
        ASSERT_TRUE(over_a_part);
        EXPECT_EQ(over_a_part->path, "card/game.sfc");
        EXPECT_TRUE(test::read_bytes("card/game.sfc") == MEMBER);
        EXPECT_TRUE(file_archive_remove_placed(over_a_part->path));
    }

    // Beside it, the member keeps its name in a hidden folder, a killed run's as well as ours.
    test::write_file("card/game.sfc", "the player's own");
    kill_writer(start_a_writer([] { (void)place_member(); }));
    const std::optional<extracted_file> beside = place_member();
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->path, "card/.game.sfc.1/game.sfc");
    EXPECT_TRUE(beside->created);
    EXPECT_TRUE(test::read_bytes(beside->path) == MEMBER);
    EXPECT_EQ(test::read_text("card/game.sfc"), "the player's own");
    EXPECT_TRUE(file_archive_remove_placed(beside->path));
    EXPECT_EQ(names_in("card"), std::vector<std::string>{"game.sfc"});
}

TEST(ArchiveMembers, ACopyInAHiddenFolderStandsForItsNameInTheFolderAbove)
{
    const struct {
        const char *path;
        std::optional<std::string> home;
    } cases[] = {
        {"card/.game.sfc.1/game.sfc", "card"},
        {"/.game.sfc.12/game.sfc", "/"},
        {".game.sfc.3/game.sfc", "."},
        {"card/game.sfc", std::nullopt},
        {"game.sfc", std::nullopt},
        {"card/.game.sfc./game.sfc", std::nullopt},
        {"card/.game.sfc.x/game.sfc", std::nullopt},
        {"card/.other.sfc.1/game.sfc", std::nullopt},
    };
    for (const auto &[path, home] : cases)
        EXPECT_EQ(file_archive_aside_home(path), home) << path;
}

TEST(ReadFile, GoesByTheContentsNotByTheClaimedSize)
{
    std::string text = "stale";
    EXPECT_TRUE(zelto_read_file(test::write_file(test::scratch_path("empty"), ""), text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(zelto_read_file("/proc/version", text));
    EXPECT_TRUE(text.starts_with("Linux") && text.ends_with('\n')) << text;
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
        std::vector<uint8_t> contents(4, 'x');
        EXPECT_EQ(zelto_read_saved_data(each.path, contents, each.limit), each.found) << each.path;
        EXPECT_EQ(std::string(contents.begin(), contents.end()), each.contents) << each.path;
    }
}

TEST(FileHandle, UpdatingTruncatesAStreamButNotADescriptor)
{
    for (const unsigned hint : {VFILE_HINT_MMAP, VFILE_HINT_UNBUFFERED}) {
        const std::string path = test::write_file(test::scratch_path("file"), "abcdef");
        auto file = zelto_fopen(path, VFILE_MODE_READ_WRITE | hint);
        ASSERT_TRUE(file);
        EXPECT_EQ(zelto_fwrite(*file, "XY", 2), 2);
        EXPECT_EQ(zelto_ftell(*file), 2);
        zelto_frewind(*file);

        std::string text(10, '\0');
        text.resize(zelto_fread(*file, text.data(), text.size()));
        EXPECT_EQ(text, hint == VFILE_HINT_UNBUFFERED ? "XYcdef" : "XY");
        EXPECT_EQ(zelto_fclose(std::move(file)), 0);
    }
}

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
    for (size_t i = 0; i < contents.size(); i++)
        contents[i] = i % 251;

    const nbio_ptr writer = nbio_open("file", NBIO_WRITE);
    nbio_resize(*writer, contents.size());
    std::copy(contents.begin(), contents.end(), nbio_get_ptr(*writer, nullptr));
    nbio_begin_write(*writer);
    EXPECT_EQ(steps_to_finish(*writer), 3);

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
    fs::resize_file(path, 70000);
    nbio_begin_read(*reader);
    EXPECT_EQ(steps_to_finish(*reader), 2);
    EXPECT_EQ(nbio_get_ptr(*reader, nullptr), nullptr);

    const nbio_ptr writer = nbio_open("/dev/full", NBIO_WRITE_WHOLE);
    nbio_resize(*writer, 10);
    nbio_begin_write(*writer);
    EXPECT_TRUE(nbio_iterate(*writer));
    EXPECT_EQ(nbio_get_ptr(*writer, nullptr), nullptr);
}

} // namespace
