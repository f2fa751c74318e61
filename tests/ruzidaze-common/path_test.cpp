#include "ruzidaze-common/file/file_path.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

TEST(Paths, ComeApartAtSlashesAndTheArchiveDelimiterOnly)
{
    const struct {
        const char *path;
        const char *dir;
        const char *base;
        const char *extension;
        const char *shown;
        bool member;
    } cases[] = {
        {"/roms/game.gba", "/roms/", "game.gba", "gba", "game", false},
        {"/roms/a.zip#c.gba", "/roms/", "c.gba", "gba", "c", true},
        {"/roms/a.7Z#b/c.v1.gba", "/roms/", "c.v1.gba", "gba", "c.v1", true},
        {"/roms/Foo #1.gba", "/roms/", "Foo #1.gba", "gba", "Foo #1", false},
        {"/roms/Foo #1.zip#Bar #2.gba", "/roms/", "Bar #2.gba", "gba", "Bar #2", true},
        {"/roms/Foo#.gba", "/roms/", "Foo#.gba", "gba", "Foo#", false},
        {"/roms/a.zip#", "/roms/", "", "", "", true},
        {"/a#b/c.zip", "/a#b/", "c.zip", "zip", "c", false},
        {"/a.b/file", "/a.b/", "file", "", "file", false},
        {"/a", "/", "a", "", "a", false},
        {"ab", "./", "ab", "", "ab", false},
        {"a", "a", "a", "", "a", false},
    };
    for (const auto &[path, dir, base, extension, shown, member] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(fill_pathname_basedir(path), dir);
        EXPECT_EQ(path_basename(path), base);
        EXPECT_EQ(fill_pathname_base(path), base);
        EXPECT_EQ(path_get_extension(path), extension);
        EXPECT_EQ(fill_short_pathname_representation(path), shown);
        EXPECT_EQ(path_contains_compressed_file(path), member);
    }
    EXPECT_TRUE(path_is_compressed_file("x.7z"));
    EXPECT_FALSE(path_is_compressed_file("x.ZIP"));
}

TEST(Paths, AreBuiltFromPieces)
{
    EXPECT_EQ(fill_pathname("/s/a.zip#game.gba", ".srm"), "/s/a.zip#game.srm");
    EXPECT_EQ(fill_pathname("/s.d/game", ".srm"), "/s.d/game.srm");
    EXPECT_EQ(fill_pathname_dir("/tmp/out", "/a/foo.c", ".asm"), "/tmp/out/foo.c.asm");
    EXPECT_EQ(fill_pathname_join("", "x"), "x");
    EXPECT_EQ(fill_pathname_join("/a/", "x"), "/a/x");
    EXPECT_EQ(fill_pathname_join("/a", "x"), "/a/x");
    EXPECT_EQ(fill_pathname_resolve_relative("/cfg/a.cfg", "s/x.glsl"), "/cfg/s/x.glsl");
    EXPECT_EQ(fill_pathname_resolve_relative("/cfg/a.cfg", "/x"), "/x");
    EXPECT_EQ(fill_pathname_parent_dir("/a/b/"), "/a/");
    EXPECT_EQ(fill_pathname_parent_dir("/"), "");

    std::string dated = fill_dated_filename("png");
    std::replace_if(dated.begin(), dated.end(), isdigit, '0');
    EXPECT_EQ(dated, "Kestavane-00000000-000000.png");
}

TEST(Paths, ThatDoNotFitComeOutEmptyRatherThanCut)
{
    const std::string dir(PATH_MAX_LENGTH - 3, 'd');
    EXPECT_EQ(fill_pathname_join(dir, "x").size(), PATH_MAX_LENGTH - 1);
    EXPECT_EQ(fill_pathname_join(dir, "xy"), "");
    EXPECT_EQ(fill_pathname(dir, ".srm"), "");
}

TEST(Paths, MkdirMakesMissingParents)
{
    for (const char *dir : {"a", "b/c", "d/e.zip#f/g/", "a", "/"}) {
        EXPECT_TRUE(path_mkdir(dir)) << dir;
        EXPECT_TRUE(path_is_directory(dir)) << dir;
    }

    // The caller tells the user, if it wants to, and why.
    test::write_file(test::scratch_path("file"), "");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(path_mkdir("file/x"));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(), "");
}

} // namespace
