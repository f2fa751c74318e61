/*
 * Checks which cores are found for a file, what content listings hold, how missing firmware is
 * noticed and what stands in for absent information. The fixture puts empty programs in a folder,
 * points the settings at it and at the information files, and only then builds the list, since the
 * list is made from those. Tests that drop or rebuild the list go on through core_info_ctl() and
 * do not use the fixture's pointer again.
 */
#include "runtime/core_info.h"

#include "runtime/special_lists.h"
#include "support/service_fixture.h"

#include <algorithm>

namespace {

using namespace test;

// A zip archive with one empty member.
std::string zip_holding(const std::string &name)
{
    const auto zeros = [](size_t count) { return std::string(count, '\0'); };
    // Little-endian with only the low byte filled: number(8, 4) gives 8, 0, 0, 0. Values above 255
    // would be cut, so names must stay short.
    const auto number = [&](size_t value, size_t size) { return char(value) + zeros(size - 1); };
    const std::string local = "PK\3\4" + zeros(22) + number(name.size(), 4) + name;
    // For game.gba the local part takes 38 bytes and the central one 54. The closing record states
    // the 54 as size and the 38 as offset, where the central part begins.
    const std::string central = "PK\1\2" + zeros(24) + number(name.size(), 18) + name;
    return local + central + "PK\5\6" + zeros(4) + number(1, 2) + number(1, 2) +
           number(central.size(), 4) + number(local.size(), 6);
}

// Both programs, installed with the information files that we ship, and a core that has none.
struct CoreInfo : service_fixture {
    CoreInfo()
    {
        settings().ruzidaze_directory = "cores";
        settings().ruzidaze_info_path = source_path("dist");
        for (const char *file : {"vispar.elf", "bare.elf", "sorvik.elf", "readme.txt"})
            write_file(std::string("cores/") + file, "");
        core_info_ctl(CORE_INFO_CTL_LIST_INIT);
        core_info_ctl(CORE_INFO_CTL_LIST_GET, &cores);
    }

    core_info_list_t *cores = nullptr;
};

TEST_F(CoreInfo, FindsTheCoresThatSupportAFile)
{
    const auto supporting = [](std::string_view content) {
        return char_list_new_special(STRING_LIST_SUPPORTED_CORES_PATHS, content);
    };
    // The archive counts by the name of its member. The other two files do not exist, so the name
    // alone decides, whatever its case.
    EXPECT_EQ(supporting(write_file("pack.zip", zip_holding("game.gba"))), "cores/sorvik.elf");
    EXPECT_EQ(supporting("notes.txt"), "");
    EXPECT_EQ(supporting("GAME.SFC"), "cores/vispar.elf");

    ASSERT_EQ(cores->list.size(), 3u);
    EXPECT_EQ(cores->list[1].display_name, "bare.elf");
    // Three programs but two information files: bare.elf has none and is shown by its file name.
    // The text file is not listed as a core.
    EXPECT_EQ(core_info_list_num_info_files(cores), 2u);
}

TEST_F(CoreInfo, ContentListingsHoldWhatAnyCoreSupportsAndArchives)
{
    for (const char *file : {"a.gba", "b.swc", "c.zip", "C.ZIP", "D.7Z", "d.txt", "e.gba/f.gba"})
        write_file(std::string("roms/") + file, "");
    // Of six files only d.txt is left out. Once the list is gone nothing filters by extension and
    // it counts too. The folder e.gba is in neither count, in spite of its name.
    EXPECT_EQ(dir_list_new_special("roms", DIR_LIST_CORE_INFO)->size(), 5u);
    core_info_ctl(CORE_INFO_CTL_LIST_DEINIT);
    EXPECT_EQ(dir_list_new_special("roms", DIR_LIST_CORE_INFO)->size(), 6u);
}

TEST_F(CoreInfo, TheCurrentCoreLearnsOfMissingFirmwareAndOutlivesTheList)
{
    core_info_t *current = nullptr;
    // The folder differs from the listed one: loading goes by the file name, while finding needs
    // the whole path.
    core_info_ctx_find_t wanted = {.path = "/elsewhere/sorvik.elf"};
    core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_INIT);
    ASSERT_TRUE(core_info_ctl(CORE_INFO_CTL_LOAD, &wanted));
    EXPECT_FALSE(core_info_ctl(CORE_INFO_CTL_FIND, &wanted));
    core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_GET, &current);

    core_info_ctx_firmware_t check = {"cores/sorvik.elf", "system"};
    ASSERT_TRUE(core_info_ctl(CORE_INFO_CTL_LIST_UPDATE_MISSING_FIRMWARE, &check));
    EXPECT_TRUE(current->firmware.at(0).missing);
    write_file("system/gba_bios.bin", "");
    core_info_ctl(CORE_INFO_CTL_LIST_UPDATE_MISSING_FIRMWARE, &check);
    // The check names the listed core, yet the current one must show the change as well.
    EXPECT_FALSE(current->firmware.at(0).missing);

    core_info_ctl(CORE_INFO_CTL_LIST_DEINIT);
    // Still readable after the list is gone, so the current core must not point into it.
    EXPECT_EQ(current->core_name, "Sorvik");
}

TEST_F(CoreInfo, DamagedOrMissingFilesGiveFallbacks)
{
    EXPECT_EQ(core_info_get_name("cores/vispar.elf"), "Vispar");
    EXPECT_EQ(core_info_get_name("cores/bare.elf"), "bare.elf");

    settings().ruzidaze_info_path.clear();
    // Now the file beside the core is used. It claims four billion firmware entries and describes
    // none, so the count must not be believed.
    write_file("cores/bare.info", "corename = Bare\nfirmware_count = 4000000000\n");
    core_info_ctl(CORE_INFO_CTL_LIST_INIT);
    core_info_ctx_find_t bare = {.path = "cores/bare.elf"};
    ASSERT_TRUE(core_info_ctl(CORE_INFO_CTL_FIND, &bare));
    EXPECT_EQ(bare.inf->core_name, "Bare");
    EXPECT_TRUE(bare.inf->firmware.empty());
    // This file has no display name, so its own name stands in. For readme.txt, which is no
    // information file, there is no answer at all.
    EXPECT_EQ(core_info_get_display_name("cores/bare.info"), "bare.info");
    EXPECT_EQ(core_info_get_display_name("cores/readme.txt"), std::nullopt);
}

} // namespace
