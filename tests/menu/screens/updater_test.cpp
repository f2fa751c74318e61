// The online updater, against a server on this machine.
#include "menu/screens/screen_fixture.h"
#include "support/http_server.h"

#include <filesystem>
#include <optional>

using test::scratch_path;

namespace {

class Updater : public ScreenTest {
protected:
    // The server has to run before the menu opens, because its address is part of the
    // configuration. The two addresses differ in their paths, so a request shows which of them was
    // used.
    void open_updater(test::http_handler handler, const std::string &lines = "")
    {
        server.emplace(std::move(handler));
        open_menu("core_updater_buildbot_url = " + server->url("/cores") +
                  "\ncore_updater_buildbot_assets_url = " + server->url("/assets") + "\n" + lines);
        enter({"Online Updater"});
    }

    // Entering a row only starts the transfer; its result can be checked once the tasks have
    // finished.
    void fetch(const std::string &row)
    {
        enter({row});
        finish_tasks();
    }

    static std::string zip_of(const std::map<std::string, std::string> &members)
    {
        // The bytes are returned, so each call can use the same file name again.
        return test::read_text(make_zip("served.zip", members));
    }

    std::optional<test::http_server> server;
};

TEST_F(Updater, ACoreIsListedFetchedAndUnpackedButNotMadeExecutable)
{
    make_file("cores/new_ruzidaze.info", "corename = New\ndisplay_name = \"A new core\"");
    // The last line has no line break and counts as cut off, so it gets no row. The zipped core is
    // shown by the name in new_ruzidaze.info, which is found without "_mips.elf.zip", and
    // bare.elf, having no information file, by its file name.
    open_updater(test::http_files(
        {{"/cores/.index", "bare.elf\nnew_ruzidaze_mips.elf.zip\ncut sho"},
         {"/cores/new_ruzidaze_mips.elf.zip", zip_of({{"new_ruzidaze.elf", "program"}})}}));
    fetch("Core Updater");
    EXPECT_EQ(shown(), (texts{"A new core", "bare.elf"}));

    fetch("A new core");
    EXPECT_EQ(test::read_text("cores/new_ruzidaze.elf"), "program");
    // The fetched core must not have execute permission, unlike those made by install_core().
    EXPECT_NE(access("cores/new_ruzidaze.elf", X_OK), 0);
    // The archive is removed once it has been unpacked.
    EXPECT_FALSE(test::exists("cores/new_ruzidaze_mips.elf.zip"));

    // The core is known at once.
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Load Core"});
    EXPECT_EQ(shown(), texts{"A new core"});
}

TEST_F(Updater, EachPackGoesToItsFolder)
{
    const struct {
        const char *row, *archive, *folder;
    } packs[] = {
        {"Update Core Info Files", "info.zip", "cores"},
        {"Update Assets", "assets.zip", ".config/kestavane/assets"},
        {"Update Autoconfig Profiles", "autoconf.zip", ".config/kestavane/autoconf"},
        {"Update Cheats", "cheats.zip", "cheats"},
        {"Update Databases", "database-rdb.zip", "databases"},
        {"Update Overlays", "overlays.zip", ".config/kestavane/overlay"},
        {"Update GLSL Shaders", "shaders_glsl.zip", ".config/kestavane/shaders/shaders_glsl"},
    };
    std::map<std::string, std::string> files;
    // Each archive holds the same path with its own row's text in it, so a pack that lands in
    // another's folder is noticed by its contents.
    for (const auto &pack : packs)
        files[std::string("/assets/frontend/") + pack.archive] = zip_of({{"in/file", pack.row}});
    open_updater(test::http_files(files));

    for (const auto &pack : packs) {
        fetch(pack.row);
        EXPECT_EQ(test::read_text(pack.folder + std::string("/in/file")), pack.row);
    }
}

TEST_F(Updater, ContentIsKeptPackedWhenExtractionIsOff)
{
    const std::string pack = zip_of({{"game.tst", "game"}});
    open_updater(test::http_files({{"/assets/cores/gw/.index", "set/pack.ZIP\n"},
                                   {"/assets/cores/gw/set/pack.ZIP", pack}}),
                 "core_updater_auto_extract_archive = false");
    // Content comes from the assets address alone, so the download has to work without one for the
    // cores.
    settings().network.buildbot_url.clear();
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Add Content"});
    fetch("Download Content");
    fetch("set/pack.ZIP");
    // The subfolder from the index is kept below the downloads, and the archive is stored byte for
    // byte. Its extension in capitals must not matter.
    EXPECT_EQ(test::read_text(".config/kestavane/downloads/set/pack.ZIP"), pack);
    EXPECT_FALSE(test::exists(".config/kestavane/downloads/game.tst"));
}

TEST_F(Updater, AHostileIndexLineIsNeitherFetchedNorWritten)
{
    // The lines are an empty one, three that climb out of the folder, an absolute path, one with a
    // carriage return that would add a header to the request, and one that is too long.
    const texts lines = {"",
                         "../escaped",
                         "a/../../escaped",
                         "..",
                         scratch_path("escaped"),
                         "a\rHost: elsewhere",
                         std::string(5000, 'x')};
    std::string index;
    for (const std::string &line : lines)
        index += line + "\n";
    open_updater([index](const std::string &target) {
        // Every other request would be answered with a payload, so nothing but the menu's own
        // refusal keeps the files from being written.
        return test::http_answer(target == "/cores/.index" ? index : "payload");
    });
    fetch("Core Updater");
    // The lines do get their rows. It is choosing them that must have no effect, neither a request
    // nor a file, nor even the folder for cores.
    ASSERT_EQ(shown().size(), lines.size());
    for (const std::string &row : shown())
        fetch(row);

    EXPECT_EQ(server->requests(), texts{"/cores/.index"});
    EXPECT_FALSE(test::exists("escaped"));
    EXPECT_FALSE(test::exists("cores"));
}

TEST_F(Updater, AFailedDownloadLeavesWhatWasThere)
{
    make_file("cores/missing.elf", "old");
    make_file("cores/cut.elf", "old");
    open_updater([](const std::string &target) {
        // The reply announces 100 bytes but delivers 3, so the transfer breaks off. The other file
        // is not on the server at all. In both cases the old core has to stay as it was.
        if (target == "/cores/cut.elf")
            return test::http_reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nnew"};
        return test::http_files({{"/cores/.index", "missing.elf\ncut.elf\n"}})(target);
    });
    fetch("Core Updater");
    for (const std::string name : {"missing.elf", "cut.elf"}) {
        fetch(name);
        EXPECT_EQ(test::read_text("cores/" + name), "old");
    }

    // Another list does not show this one's lines in place of its own.
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Add Content"});
    fetch("Download Content");
    // The server has no index for content, so this list must come out empty and not with the cores
    // of the last one.
    EXPECT_EQ(shown(), texts{"No entries to display."});
}

TEST_F(Updater, TheMenuGoesOnWithASilentServerOrNone)
{
    // The server accepts the request but does not answer. finish_tasks() would wait for it, so the
    // rows are entered without fetch() and only a few frames are run.
    open_updater([](const std::string &) { return test::http_reply{.stalls = true}; });
    enter({"Core Updater"});
    run(10);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_TRUE(holds(shown(), "Load Content"));

    settings().network.buildbot_url.clear();
    enter({"Online Updater", "Core Updater"});
    run(2);
    // One B is enough here, as without an address no list opens above the updater's screen. With
    // the silent server there was one to leave first.
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    EXPECT_TRUE(holds(shown(), "Load Content"));
}

} // namespace
