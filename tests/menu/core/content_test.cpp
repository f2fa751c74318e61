// Starting content from the menu.
#include "library/playlist.h"
#include "menu/menu_content.h"
#include "menu/screens/screen_fixture.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"

using test::scratch_path;

namespace {

using Content = ScreenTest;

TEST_F(Content, OnlyAGameThatLoadedEntersTheHistory)
{
    open_menu("content_history_path = " + scratch_path("history.lpl"));
    EXPECT_FALSE(load(make_file("refused.tst", "BAD")));
    EXPECT_EQ(message(), "Failed to load refused.tst.\n");
    run(2);
    EXPECT_TRUE(menu_is_open());
    EXPECT_TRUE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));

    ASSERT_TRUE(load(scratch_path(GAME)));
    const std::string history = test::read_text("history.lpl");
    EXPECT_TRUE(history.starts_with(scratch_path(GAME) + "\n")) << history;
    EXPECT_EQ(history.find("refused"), std::string::npos);
}

TEST_F(Content, APlaylistEntryNeedsItsFileOrItsArchive)
{
    for (const char *name : {"roms.zipped/a.tst", "roms.zip/PACK.ZIP", "plain#1.tst"})
        make_file(name);
    const std::pair<std::string, bool> cases[] = {
        {"roms.zipped/a.tst", true},  {"roms.zip/PACK.ZIP#a.tst", true}, {"plain#1.tst", true},
        {"roms.zipped/b.tst", false}, {"roms.zip/gone.7z#a.tst", false},
    };
    for (const auto &[path, exists] : cases) {
        open_menu();
        const auto playlist =
            content_playlist_init(make_file("list.lpl", path + "\n\n/no/core\nName\n\n\n"), 1);
        menu_content_ctx_playlist_info_t entry = {.data = playlist.get(), .idx = 0};
        EXPECT_EQ(menu_content_ctl(MENU_CONTENT_CTL_LOAD_PLAYLIST, &entry), exists) << path;
        EXPECT_EQ(runloop_content_path(), exists ? path : "");
        if (!exists) {
            EXPECT_EQ(message(), "File could not be loaded.\n");
        }
    }
}

TEST_F(Content, APathThatDoesNotFitFindsNoCore)
{
    open_menu();
    const std::string name(4090, 'x');
    for (const char *place : {"/a/folder", "/an/archive.zip"}) {
        std::string path = "left over";
        menu_content_ctx_defer_info_t chosen = {
            .dir = place, .path = name, .menu_label = "load_content_default", .s = &path};
        EXPECT_FALSE(menu_content_ctl(MENU_CONTENT_CTL_FIND_FIRST_CORE, &chosen));
        EXPECT_EQ(runloop_content_path(), "");
    }
}

} // namespace
