// New files on a card that can neither link a second name nor rename without replacing, as a FAT
// card: the system calls for both are made to fail as they do there.
#include "ruzidaze-common/file/file_replace.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <set>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {

// The linker's wrap option sends calls of syscall to __wrap_syscall below and gives the C
// library's function this name. Calling syscall from the wrapper instead would only reach the
// wrapper again.
long __real_syscall(long number, ...);

int __wrap_link(const char *, const char *)
{
    // The error Linux gives for link on a file system without hard links.
    errno = EPERM;
    return -1;
}

long __wrap_syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    // Five words are as many as renameat2 takes. They are read as long, the width of a system call
    // argument, and passed on unchanged.
    long words[5];
    for (long &word : words)
        word = va_arg(arguments, long);
    va_end(arguments);
    if (number == SYS_renameat2) {
        // The kernel's answer when a file system does not know a rename flag, as with the one that
        // forbids replacing.
        errno = EINVAL;
        return -1;
    }
    return __real_syscall(number, words[0], words[1], words[2], words[3], words[4]);
}
}

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const std::string &text)
{
    return {text.begin(), text.end()};
}

TEST(FatCard, ANewFileTakesNoNameThatIsInUse)
{
    test::write_file(test::scratch_path("card/shot.png"), "the player's");
    EXPECT_FALSE(file_create("card/shot.png", bytes_of("a shot")));
    // Has to follow the call directly, since the reads below may change errno.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(test::read_text("card/shot.png"), "the player's");

    const auto name = [](unsigned number) {
        return number == 0 ? std::string("card/shot.png")
                           : "card/shot-" + std::to_string(number) + ".png";
    };
    // Number 0 is the plain name, which is taken, so the search moves on to shot-1.png.
    EXPECT_EQ(file_create_first_free(name, 10, bytes_of("a shot")), "card/shot-1.png");
    EXPECT_EQ(test::read_text("card/shot-1.png"), "a shot");
    // Just the player's file and the shot remain, with no temporary file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator("card"), {}), 2);
}

// Programs that write shots of the same second at once each keep their own.
TEST(FatCard, WritersAtOnceNeverReplaceEachOthersFiles)
{
    constexpr int WRITERS = 6, SHOTS = 30;
    fs::create_directory("card");
    // The pipe is a starting gate. Nothing is ever written to it: each child blocks in read until
    // the last write end is closed, and all of them then see the end of the file together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int writer = 0; writer < WRITERS; ++writer) {
        const pid_t child = fork();
        if (child == 0) {
            // The child inherits the write end too. If it kept this copy open, its own read would
            // never end.
            close(start[1]);
            char byte;
            (void)!read(start[0], &byte, 1);
            const auto name = [](unsigned number) {
                return "card/shot-" + std::to_string(number) + ".png";
            };
            // Every writer counts up from the same name 0, so they collide all the time. The limit
            // is 6 * 30 = 180, the number of shots in all.
            bool all = true;
            for (int shot = 0; shot < SHOTS; ++shot)
                all &= file_create_first_free(
                           name, WRITERS * SHOTS,
                           bytes_of(std::to_string(writer) + ":" + std::to_string(shot)),
                           file_durability::cached)
                           .has_value();
            // Leaves at once, without running the exit handlers or flushing the output buffers
            // copied from the parent, so nothing of the test run is done or printed twice.
            _exit(all ? 0 : 1);
        }
        writers.push_back(child);
    }
    close(start[0]);
    close(start[1]); // every writer starts now
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Each shot's text, such as 3:17, is unique. If one file had replaced another, fewer than 180
    // different texts would be left.
    std::set<std::string> kept;
    for (const auto &entry : fs::directory_iterator("card"))
        kept.insert(test::read_text(entry.path()));
    EXPECT_EQ(kept.size(), size_t{WRITERS * SHOTS});
}

} // namespace
