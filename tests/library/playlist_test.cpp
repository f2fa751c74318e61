#include "library/playlist.h"
#include "support/full_disk.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string PATH = "list.lpl";

std::unique_ptr<content_playlist_t> load(std::string_view text, size_t capacity = COLLECTION_SIZE)
{
    return content_playlist_init(test::write_file(test::scratch_path(PATH), text), capacity);
}

std::string saved(const content_playlist_t &playlist)
{
    EXPECT_TRUE(content_playlist_write_file(playlist));
    return test::read_text(PATH);
}

std::string summary(const content_playlist_t &playlist)
{
    std::string text;
    for (const content_playlist_entry_t &entry : playlist.entries)
        text += entry.path + entry.label + entry.core_path + " ";
    return text;
}

TEST(Playlist, ReadsWholeEntriesWithACoreUpToItsCapacity)
{
    const std::string first = std::string(5000, 'p') + "\nlabel\r\ncore\nname\nCRC|crc\ndb.lpl\n";
    const std::string coreless = "x\n\ncore\n\n\n\n";
    const std::string second = "\n\ncore\nname\n\n\n";
    const auto playlist = load(first + coreless + second + "cut\n\ncore\nname\n\n");
    EXPECT_EQ(playlist->entries.at(0).crc32, "CRC|crc");
    EXPECT_EQ(saved(*playlist), first + second);
    EXPECT_EQ(saved(*load(first + second, 1)), first);
    EXPECT_EQ(content_playlist_get_index(playlist.get(), 2), nullptr);
}

TEST(Playlist, APushMovesAKnownEntryUpAndPushesTheOldestOut)
{
    const auto playlist = load("", 3);
    for (const char *path : {"a", "b", "c"})
        content_playlist_push(*playlist, {path, "-old", "1", "core"});
    content_playlist_push(*playlist, {"a", "-new", "1", "core"});
    content_playlist_push(*playlist, {"d", "", "1", ""});
    EXPECT_EQ(summary(*playlist), "a-old1 c-old1 b-old1 ");

    content_playlist_push(*playlist, {"a", "", "2", "core"});
    content_playlist_update(*playlist, 2, {.core_path = "3"});
    content_playlist_update(*playlist, 3, {.core_path = "4"});
    EXPECT_EQ(summary(*playlist), "a2 a-old1 c-old3 ");

    const auto none = load("", 0);
    content_playlist_push(*none, {"a", "", "1", "core"});
    EXPECT_EQ(saved(*none), "");
}

TEST(Playlist, ALineFeedCannotShiftTextIntoTheCorePath)
{
    const auto playlist = load("");
    content_playlist_push(*playlist, {"a\n\n/evil", "", "core", "name"});
    content_playlist_push(*playlist, {"a", "x\n/evil", "core", "name"});
    content_playlist_update(*playlist, 0, {.core_path = "/evil\n"});
    EXPECT_EQ(saved(*playlist), "a\nx /evil\ncore\nname\n\n\n");
}

TEST(Playlist, SortsByLabelWithTheUnlabelledLastInTheirOrder)
{
    const auto playlist = load("");
    for (const auto &[path, label] :
         {std::pair("4", ""), {"3", "B"}, {"2", ""}, {"1", "a"}, {"0", ""}})
        content_playlist_push(*playlist, {path, label, ".", "core"});
    content_playlist_qsort(*playlist, content_playlist_compare_labels);
    EXPECT_EQ(summary(*playlist), "1a. 3B. 0. 2. 4. ");
}

TEST(Playlist, SurvivesAFullCardAndAFailedRead)
{
    const std::string old = "a\n\ncore\nname\n\n\n";
    const auto playlist = load(old);
    content_playlist_push(*playlist, {"b", "", "core", "name"});
    {
        const test::full_disk full(old.size());
        EXPECT_FALSE(content_playlist_write_file(*playlist));
    }
    EXPECT_EQ(test::read_text(PATH), old);

    // A link to itself cannot be read by anyone; by the time of the write the file is back.
    std::filesystem::create_symlink("link", "link");
    const auto unread = content_playlist_init("link", COLLECTION_SIZE);
    std::filesystem::rename(PATH, "link");
    EXPECT_FALSE(content_playlist_write_file(*unread));
    EXPECT_EQ(test::read_text("link"), old);
}

} // namespace
