#include "menu/screens/screen_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

using test::scratch_path;

namespace {

texts executed;

std::string folder_settings()
{
    const std::pair<const char *, const char *> folders[] = {
        {"lumo_browser_directory", "roms"}, {"ruzidaze_directory", "cores"},
        {"ruzidaze_info_path", "cores"},    {"content_database_path", "databases"},
        {"cheat_database_path", "cheats"},  {"cursor_directory", "cursors"},
        {"playlist_directory", "playlists"}};
    // The line break at the front ends the test's last line, which may come without one.
    std::string lines = "\nconfig_save_on_exit = false\n";
    for (const auto &[key, folder] : folders)
        lines += std::string(key) + " = " + scratch_path(folder) + "\n";
    return lines;
}

} // namespace

// Takes the place of the C library's.
extern "C" int execv(const char *program, char *const arguments[]) noexcept
{
    executed = {program};
    // Arguments before "--" are skipped. With a core and a game the result is the program, "--"
    // and the game's path; without "--" it is the program alone.
    while (*arguments && *arguments != std::string_view("--"))
        ++arguments;
    while (*arguments)
        executed.push_back(*arguments++);
    // A real execv returns only on failure, so the caller has to be told that it failed for the
    // test to go on.
    errno = ENOEXEC;
    return -1;
}

void ScreenTest::open_menu(const std::string &lines)
{
    MenuTest::open_menu(lines + folder_settings());
}

void ScreenTest::open_quick_menu(const std::string &lines)
{
    MenuTest::open_quick_menu(lines + folder_settings());
}

texts ScreenTest::successor()
{
    // The program is executed during the shutdown, so there is nothing to collect before it.
    stop();
    return std::exchange(executed, {});
}

testing::AssertionResult holds(const texts &list, const std::string &text)
{
    if (std::ranges::count(list, text))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << text << " is not in " << testing::PrintToString(list);
}

std::string make_file(const std::string &name, const std::string &contents)
{
    return test::write_file(scratch_path(name), contents);
}

std::string make_zip(const std::string &name, const std::map<std::string, std::string> &members)
{
    const std::string path = make_file(name);
    // zip would take an existing file for an archive to be extended, and this one is not an
    // archive. It was made for its path and its folder.
    std::filesystem::remove(path);
    // The command works inside "packing" so that the members' names do not begin with it. Names
    // are put in single quotes and must not contain any.
    std::string command = "cd packing && zip -q '" + path + "'";
    for (const auto &[member, contents] : members) {
        make_file("packing/" + member, contents);
        command += " '" + member + "'";
    }
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
}

std::string install_core(const std::string &name, const std::string &extensions)
{
    make_file("cores/" + name + ".info", "corename = " + name + "\ndisplay_name = \"The " + name +
                                             " core\"\nsupported_extensions = " + extensions);
    const std::string program = make_file("cores/" + name + ".elf");
    // The new file is given execute permission, which an ordinary write does not grant.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
}
