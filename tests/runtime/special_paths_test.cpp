/*
 * Checks that a path is shortened to its stored form and expanded back to the same path, with HOME
 * changed for each case. A leading ~ stands for the home folder and a leading : for the folder of
 * the running program.
 */
#include "runtime/special_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SpecialPaths, AbbreviationsExpandToTheSamePath)
{
    const std::string program =
        std::filesystem::path(fill_pathname_application_path()).parent_path();
    ASSERT_TRUE(std::filesystem::is_directory(program));
    // A prefix counts only when it ends at a folder boundary, so /home/user2 is not below
    // /home/user. With / as home, the program's folder matches both prefixes and the : form wins.
    const struct {
        const char *home;
        std::string path, stored;
    } cases[] = {
        {"/home/user", "/home/user/roms", "~/roms"},
        {"/home/user/", "/home/user/roms", "~/roms"},
        {"/home/user", "/home/user", "~"},
        {"/home/user", "/home/user2/roms", "/home/user2/roms"},
        {"/", "/roms", "~/roms"},
        {"/", program + "/cores", ":/cores"},
        {"/home/user", program + "/", ":/"},
        {"/home/user", program + "2/cores", program + "2/cores"},
        {"/home/user", ":cores", ":cores"},
        {"/home/user", "", ""},
    };
    for (const auto &[home, path, stored] : cases) {
        setenv("HOME", home, 1);
        EXPECT_EQ(fill_pathname_abbreviate_special(path), stored);
        EXPECT_EQ(fill_pathname_expand_special(stored), path);
    }
    unsetenv("HOME");
    // Without HOME there is nothing to put in place of ~, and the text comes back unchanged.
    EXPECT_EQ(fill_pathname_expand_special("~/roms"), "~/roms");
}

} // namespace
