/*
 * Packs a small tree with the 7z and zip tools and checks which member names the listing returns
 * for different extension filters.
 */
#include "runtime/content_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using names = std::set<std::string>;

names list(const std::string &archive, const char *extensions)
{
    names result;
    const auto members = compressed_file_list_new(archive, extensions);
    for (const string_list_elem &member : members.value())
        result.insert(member.data);
    return result;
}

TEST(ArchiveListing, NamesTheFilesWithTheWantedExtensions)
{
    // `folder.gba` is a folder that matches the filter itself, yet just the file inside it may be
    // listed.
    for (const char *name : {"in/a.GBA", "in/folder.gba/b.gba", "in/c.txt"})
        test::write_file(name, "content");
    ASSERT_EQ(std::system("cd in && 7z a ../pack.7z . >/dev/null && zip -qr ../pack.zip ."), 0);

    EXPECT_EQ(list("pack.7z", ".gba|bin"), names({"a.GBA", "folder.gba/b.gba"}));
    EXPECT_EQ(list("pack.zip", "gba"), names({"a.GBA", "folder.gba/b.gba"}));
    EXPECT_EQ(list("pack.7z", nullptr), names({"a.GBA", "folder.gba/b.gba", "c.txt"}));
    // A broken archive gives an empty list; a missing file or one without an archive's extension
    // gives no list.
    EXPECT_EQ(list(test::write_file("junk.7z", "no archive"), nullptr), names());
    EXPECT_FALSE(compressed_file_list_new("missing.7z", nullptr));
    EXPECT_FALSE(compressed_file_list_new("in/c.txt", nullptr));
}

} // namespace
