// Finding a file, and what choosing it does.
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/screens/screen_fixture.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"

#include <filesystem>

using test::scratch_path;

namespace {

class Browser : public ScreenTest {
protected:
    // Under an emulator "/" is another folder, so the way down from it is skipped.
    void browse_to(const std::string &folder)
    {
        // The top of the menu stack holds the folder on show. Changing it has no effect until the
        // requested refresh rebuilds the list in the run.
        menu_entries_get_menu_stack_ptr()->list.back().path = folder;
        menu_entries_request_refresh();
        run();
    }
};

TEST_F(Browser, ListsFoldersThenArchivesThenSupportedFiles)
{
    // The extension counts in either case, so "A.TST" is listed, while "notes.txt" is not.
    for (const char *name : {"b.tst", "A.TST", "notes.txt", "z folder/c.bin", "empty/notes.txt"})
        make_file(std::string("roms/") + name);
    make_zip("roms/pack.zip", {{"d.tst", "d"}});
    open_menu();
    enter({"Load Content", "Select File"});
    EXPECT_EQ(shown(), (texts{"..", "empty", "z folder", "pack.zip", "A.TST", "b.tst"}));
    EXPECT_EQ(title(), "Select File " + scratch_path("roms"));

    enter({"empty"});
    EXPECT_EQ(shown(), (texts{"..", "No items."}));
    // The filter applies when a list is built, so it takes the step back up to make the text file
    // appear.
    settings().menu.navigation.browser.filter.supported_extensions_enable = false;
    enter({".."});
    EXPECT_TRUE(holds(shown(), "notes.txt"));

    // The row is still on show when its folder goes, so entering it meets a folder that no longer
    // exists.
    std::filesystem::remove_all("roms/z folder");
    enter({"z folder"});
    EXPECT_EQ(shown(), (texts{"..", "Directory not found."}));
}

TEST_F(Browser, AChosenGameRunsInPlace)
{
    // The folder's name contains ".zip", and "#" is what parts an archive from its member in a
    // content path. Neither may make this plain file look like part of an archive.
    const std::string game = make_file("roms/deep.zipped/a#b.tst");
    open_menu();
    enter({"Load Content", "Select File", "deep.zipped", "a#b.tst"});
    run(3);
    EXPECT_TRUE(holds(test_core::calls, "load_game " + game));
    EXPECT_GT(machine().frame, 0u);
    // The game runs in this process, so no program is lined up to follow it.
    EXPECT_EQ(successor(), texts());
}

TEST_F(Browser, AnArchiveOpensAsAFolder)
{
    const std::string pack =
        make_zip("roms/pack.zip", {{"in/one.tst", "1"}, {"two.tst", "2"}, {"read.me", ""}});
    // This file has the name of an archive but not the contents; it must open as an empty list.
    make_file("roms/broken.zip", "no archive");
    open_menu();
    enter({"Load Content", "Select File", "broken.zip", "Open Archive As Folder"});
    EXPECT_EQ(shown(), (texts{"..", "No items."}));

    enter({"..", "pack.zip", "Open Archive As Folder"});
    // Members of inner folders are listed flat, by their whole path in the archive, and the
    // unsupported "read.me" is left out.
    EXPECT_EQ(shown(), (texts{"..", "in/one.tst", "two.tst"}));
    enter({"in/one.tst"});
    EXPECT_EQ(runloop_content_path(), pack + "#in/one.tst");
    EXPECT_FALSE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));
}

TEST_F(Browser, AnArchiveIsHandedWholeToTheRunningProgram)
{
    const std::string pack = make_zip("roms/pack.zip", {{"one.tst", "1"}});
    open_menu();
    enter({"Load Content", "Select File", "pack.zip", "Load Archive With Core"});
    const std::string this_program = kesta_core_path();
    // The command line to run next is this same program with the archive itself, without a "#" and
    // a member.
    EXPECT_EQ(successor(), (texts{this_program, "--", pack}));
}

TEST_F(Browser, TheOnlyCoreForAFileIsStartedWithIt)
{
    install_core("first", "one");
    const std::string core = install_core("second", "two");
    const std::string game = make_file("roms/game.two");
    // Exactly one core takes this extension, so no choice is offered. No core takes ".three", and
    // that file is not even listed.
    make_file("roms/game.three");
    open_menu();
    enter({"Load Content", "Select File And Detect Core"});
    EXPECT_EQ(shown(), (texts{"..", "game.two"}));
    enter({"game.two"});
    EXPECT_EQ(successor(), (texts{core, "--", game}));
}

TEST_F(Browser, SeveralCoresAreOfferedForTheMemberThatWasChosenLast)
{
    install_core("zebra", "rom");
    const std::string core = install_core("ant", "rom");
    install_core("other", "xyz");
    const std::string pack = make_zip("roms/pack.zip", {{"a.rom", "a"}, {"b.rom", "b"}});
    open_menu();
    enter({"Load Content", "Select File And Detect Core", "pack.zip", "Open Archive As Folder",
           "a.rom"});
    // Sorted by display name, not in the order of installation, and without the core that does not
    // take "rom".
    EXPECT_EQ(shown(), (texts{"The ant core", "The zebra core"}));
    // Back leads from the cores to the archive's members. The member chosen first must not linger:
    // the command line has to name "b.rom".
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"b.rom", "The ant core"});
    EXPECT_EQ(successor(), (texts{core, "--", pack + "#b.rom"}));
}

TEST_F(Browser, CoresAreListedByNameAndStartedWithoutContent)
{
    const std::string core = install_core("zebra", "rom");
    // Without an info file a core is listed by its file name. Cores in a folder or an archive are
    // not listed at all.
    make_file("cores/bare.elf");
    make_file("cores/folder/hidden.elf");
    make_zip("cores/hidden.zip", {{"a.elf", ""}});
    open_menu();
    enter({"Load Core"});
    EXPECT_EQ(shown(), (texts{"bare.elf", "The zebra core"}));
    enter({"The zebra core"});
    // Without content the command line is the core alone, with no "--" after it.
    EXPECT_EQ(successor(), texts{core});
}

TEST_F(Browser, ADirectorySettingSeesOnlyFoldersAndTakesTheOneShown)
{
    make_file("bios/file.tst");
    make_zip("bios/pack.zip", {{"a.tst", ""}});
    make_file("bios/inner/file.tst");
    open_menu();
    enter({"Settings", "Directory", "System/BIOS Dir"});
    EXPECT_EQ(shown(), texts{"/"});
    browse_to(scratch_path());
    enter({"bios"});
    // Neither the file nor the archive appears, although both could be opened when looking for
    // content.
    EXPECT_EQ(shown(), (texts{"<Use this directory>", "..", "inner"}));
    EXPECT_EQ(title(), "System/BIOS Dir " + scratch_path("bios")); // as its row
    enter({"<Use this directory>"});
    EXPECT_EQ(settings().system_directory, scratch_path("bios"));
    // Taking the folder closes the browser and the settings screens above it in one go.
    EXPECT_EQ(title(), "Main Menu");
}

TEST_F(Browser, AFileBecomesTheValueOfTheSettingThatAskedForIt)
{
    const std::string filter = make_file("filters/echo.dsp");
    // The core would take this file, but the setting asks for a filter, so it must not be listed.
    make_file("filters/game.tst");
    open_menu("audio_filter_dir = " + scratch_path("filters"));
    enter({"Settings", "Audio", "Audio DSP Plugin"});
    EXPECT_EQ(shown(), (texts{"..", "echo.dsp"}));
    enter({"echo.dsp"});
    EXPECT_EQ(settings().audio.dsp_plugin, filter);
}

TEST_F(Browser, ARecordingConfigurationIsChosenInItsOwnFolder)
{
    const std::string config = make_file("recording/small.cfg");
    open_menu("record_driver = some\nrecording_config_directory = " + scratch_path("recording"));
    enter({"Settings", "Recording", "Record Config", "small.cfg"});
    // The choice is kept in the global state rather than in the settings.
    EXPECT_EQ(global_get_ptr()->record.config, config);
    EXPECT_EQ(title(), "Main Menu");
}

TEST_F(Browser, AWallpaperIsTakenUnlessItIsGone)
{
    const std::string paper = make_file("pictures/paper.png");
    const std::string gone = make_file("pictures/gone.png");
    open_menu("builtin_imageviewer_enable = true");
    for (const char *name : {"paper.png", "gone.png"}) {
        enter({"Settings", "Menu", "Menu Wallpaper"});
        browse_to(scratch_path("pictures"));
        // Removed after the folder was listed, so the row can still be chosen.
        if (name == std::string("gone.png"))
            std::filesystem::remove(gone);
        enter({name});
        // The tasks have to end before the result can be judged. In the second round the setting
        // must still hold the first picture, as a missing file may not replace it.
        finish_tasks();
        EXPECT_EQ(settings().menu.wallpaper, paper);
        EXPECT_EQ(title(), "Main Menu");
    }
}

TEST_F(Browser, AFolderMayBeNamedLikeAnArchive)
{
    const std::string game = make_file("roms/unpacked.zip/game.tst");
    open_menu();
    // The name goes straight to the folder's list, without the question that a real archive
    // brings.
    enter({"Load Content", "Select File", "unpacked.zip", "game.tst"});
    EXPECT_EQ(runloop_content_path(), game);
}

TEST_F(Browser, NoPathIsCutToFit)
{
    // Cut at the limit, the path of the second game would be that of the first.
    std::string folder = scratch_path("deep");
    while (folder.size() < 3850)
        folder += "/" + std::string(100, 'd');
    // With the slash and ".tst" the whole path is PATH_MAX_LENGTH - 1 characters long, which
    // leaves room for the closing zero. The other name makes it four longer, and cut to the limit
    // it would equal this one.
    const std::string fitting = std::string(PATH_MAX_LENGTH - folder.size() - 6, 'g') + ".tst";
    const std::string too_long = fitting + ".tst";
    std::filesystem::create_directories(folder);
    // The files are written by their bare names from inside the folder, since the full path of the
    // second is over the limit.
    std::filesystem::current_path(folder);
    test::write_file(fitting, "game");
    test::write_file(too_long, "game");
    std::filesystem::current_path(scratch_path());

    open_menu();
    enter({"Load Content", "Select File"});
    browse_to(folder);
    EXPECT_EQ(shown(), (texts{"..", fitting}));

    // Such rows come from an archive, or from a folder that has been moved.
    for (const unsigned type : {MENU_FILE_PLAIN, MENU_FILE_IN_CARCHIVE, MENU_FILE_DIRECTORY}) {
        // The browser leaves such a file out, so the row is added by hand, once for each kind of
        // row that joins a name to the folder.
        menu_entries_push(menu_entries_get_selection_buf_ptr(), too_long, "", type, 0, 0);
        const size_t row = menu_entries_get_size() - 1;
        EXPECT_EQ(menu_entry_action(menu_entry_get(row), row, MENU_ACTION_OK), -1) << type;
    }
    // The refused rows must have neither started a game nor moved the browser; the fitting name
    // then still opens.
    EXPECT_TRUE(kesta_ctl(KESTA_CTL_IS_DUMMY_CORE));
    EXPECT_EQ(menu_entries_get_last_stack()->path, folder);

    enter({fitting});
    EXPECT_EQ(runloop_content_path(), folder + "/" + fitting);
}

TEST_F(Browser, ConfigurationsAreLookedForBesideTheOneInUse)
{
    make_file("other.cfg");
    open_menu();
    enter({"Load Configuration"});
    EXPECT_TRUE(holds(shown(), "other.cfg"));
}

TEST_F(Browser, AChosenConfigurationReplacesTheSettings)
{
    // Null drivers keep the new configuration from starting the machine's real ones.
    make_file("configs/other.cfg", "video_driver = null\naudio_driver = null\ninput_driver = null\n"
                                   "input_joypad_driver = null\naudio_latency = 96\n");
    open_menu("lumo_config_directory = " + scratch_path("configs"));
    enter({"Load Configuration", "other.cfg"});
    // The settings are replaced over the following runs, not at the moment of the choice.
    run(3);
    EXPECT_EQ(settings().audio.latency, 96u);
}

} // namespace
