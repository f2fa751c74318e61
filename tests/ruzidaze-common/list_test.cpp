#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_list.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each entry as its name and kind, directories first.
std::string listing(const char *extensions, bool dirs, bool archives)
{
    string_list list = dir_list_new("d", extensions, dirs, archives).value();
    dir_list_sort(list, true);
    std::string text;
    for (const string_list_elem &entry : list)
        text += entry.data + ":" + std::to_string(entry.attr.i) + " ";
    return text;
}

TEST(DirList, FiltersClassifiesAndSorts)
{
    for (const char *name : {"d/Z/x", "d/b.gba", "d/C #1.GBA", "d/e.zip", "d/a.txt"})
        test::write_file(test::scratch_path(name), "");
    std::filesystem::create_symlink("Z", "d/link");

    EXPECT_EQ(listing("gba", true, true), "d/link:4 d/Z:4 d/e.zip:3 d/b.gba:1 d/C #1.GBA:1 ");
    EXPECT_EQ(listing("gba", false, false), "d/b.gba:1 d/C #1.GBA:1 ");
    EXPECT_EQ(listing(".zip|txt", false, false), "d/a.txt:1 d/e.zip:1 ");
    EXPECT_EQ(listing("", false, true), "d/e.zip:3 ");
    EXPECT_EQ(listing(nullptr, false, false), "d/e.zip:3 d/a.txt:0 d/b.gba:0 d/C #1.GBA:0 ");
    EXPECT_FALSE(dir_list_new("missing", nullptr, true, true));
}

file_list_t list_of(std::initializer_list<const char *> paths)
{
    file_list_t list;
    for (const char *path : paths)
        file_list_push(list, path, "", 0, 10 + file_list_get_size(list), 0);
    return list;
}

TEST(FileList, SearchPrefersABeginningToAnEarlierMiddle)
{
    EXPECT_EQ(file_list_search(list_of({"Summary", "Marble"}), "mar"), 1u);
    EXPECT_EQ(file_list_search(list_of({"x", "Summary", "Remark"}), "mar"), 1u);
    EXPECT_EQ(file_list_search(list_of({"x"}), "mar"), std::nullopt);
}

TEST(FileList, TheAltTextStandsInForThePath)
{
    file_list_t list = list_of({"a", "C", "b"});
    file_list_set_alt_at_offset(list, 0, "z");
    file_list_sort_on_alt(list);
    EXPECT_EQ(file_list_get_alt_at_offset(list, 0), "b");
    EXPECT_EQ(file_list_search(list, "z"), 2u);

    size_t selection = 0;
    file_list_pop(list, &selection);
    EXPECT_EQ(selection, 10u);
    EXPECT_EQ(file_list_get_last(list)->path, "C");
}

TEST(FileList, AttachedRecordsLiveAsLongAsAnyCopyOfTheirEntry)
{
    file_list_t list = list_of({"a"});
    file_list_set_userdata(list, 0, std::make_shared<int>(7));
    const std::weak_ptr<void> record = list.list[0].userdata;

    file_list_t copy;
    file_list_copy(list, copy);
    file_list_clear(list);
    EXPECT_EQ(*static_cast<int *>(file_list_get_userdata_at_offset(copy, 0)), 7);
    file_list_pop(copy, nullptr);
    EXPECT_TRUE(record.expired());
}

} // namespace
