// From the menu into the content library: scans, playlists and databases.
#include "library/playlist.h"
#include "menu/menu_displaylist.h"
#include "menu/screens/screen_fixture.h"
#include "support/database_values.h"

using test::scratch_path;

namespace {

// Contents with well-known checksums.
constexpr char DIGITS[] = "123456789";
// The CRC-32 of DIGITS is CBF43926 and that of FOX is 414FA339. SetUp stores the same values as
// bytes, highest first, so files with these contents are recognized by the scans whatever they are
// called.
constexpr char FOX[] = "The quick brown fox jumps over the lazy dog";

// The bar separates several developers in one field, and the quotes enclose values in
// configuration files. A name has to come through lists and playlists with both intact.
constexpr char AWKWARD_NAME[] = "Apple | \"Pie\"";
// Queries enclose their strings in single quotes, as in {'name':'Old'}, so the apostrophe has to
// survive the search for this developer.
constexpr char AWKWARD_DEVELOPER[] = "O'Brien [UK]";

// The six lines of an entry.
std::string entry(const std::string &path, const std::string &label, const std::string &core)
{
    // The lines are path, label, core path, core name, and two that stay empty. An entry that
    // still has to find its core says DETECT for both path and name.
    return path + "\n" + label + "\n" + core + "\n" + (core == "DETECT" ? core : "Name") + "\n\n\n";
}

// Reads the playlist anew from its file, so it tells what was written and not what the menu holds
// in memory. An entry without a label gives a text that begins with ": ".
texts cores_in(const std::string &playlist_file)
{
    texts cores;
    const auto playlist = content_playlist_init(playlist_file, COLLECTION_SIZE);
    for (const content_playlist_entry_t &stored : playlist->entries)
        cores.push_back(stored.label + ": " + stored.core_path);
    return cores;
}

class Library : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        const auto text = [](const char *value) { return vmsgpack_dom_string(value); };
        const auto number = [](unsigned value) { return vmsgpack_dom_uint(value); };
        // Makes the playlists folder exist while it has no playlist in it yet.
        make_file("playlists/.keep");
        // The records are written out of alphabetical order, so a sorted list shows that the menu
        // did the sorting. "moon" has no checksum, which means that it can be reached through the
        // database but by no scan.
        test::write_database(
            make_file("databases/Games v1.1.rdb"),
            {test::record({{"name", text("Zebra Run")},
                           {"crc", vmsgpack_dom_binary("\xCB\xF4\x39\x26")},
                           {"developer", text("Acme|O'Brien [UK]")},
                           {"publisher", text("Left|Right")},
                           {"releaseyear", number(1994)},
                           {"rumble", number(1)}}),
             test::record({{"name", text(AWKWARD_NAME)},
                           {"crc", vmsgpack_dom_binary("\x41\x4F\xA3\x39")},
                           {"developer", text(AWKWARD_DEVELOPER)},
                           {"releaseyear", number(1995)}}),
             test::record({{"name", text("moon")}, {"releaseyear", number(1994)}})});
    }
};

TEST_F(Library, AScannedGameIsGivenACoreAndStarted)
{
    const std::string core = install_core("only", "rom");
    const std::string zebra = make_file("roms/1.rom", DIGITS);
    // Two of the four files are expected in the collection. unknown.rom matches no checksum, and
    // moon.txt has the bytes of 1.rom but an extension that the installed core does not name.
    make_file("roms/2.rom", FOX);
    make_file("roms/unknown.rom");
    make_file("roms/moon.txt", DIGITS);
    open_menu();
    enter({"Add Content", "Scan Directory"});
    // The folder holds files but no subfolders, and a directory scan lists only the latter.
    EXPECT_EQ(shown(), (texts{"<Scan This Directory>", "..", "No items."}));
    enter({"<Scan This Directory>"});
    finish_tasks();

    open_menu();
    enter({"Load Content", "Select From Collection", "Games v1.1.lpl"});
    EXPECT_EQ(shown(), (texts{AWKWARD_NAME, "Zebra Run"}));
    enter({"Zebra Run"});
    // The entry's own screen has one row that starts the game and one, with its label, that leads
    // to its record in the database.
    EXPECT_EQ(shown(), (texts{"Run", "Zebra Run"}));
    enter({"Zebra Run"});
    EXPECT_TRUE(holds(shown(), "Releasedate Year : 1994"));
    press(ZELTO_DEVICE_ID_JOYPAD_B);

    // The entry says DETECT, so running it first asks for a core. The choice is written to this
    // entry alone; the other one keeps DETECT.
    enter({"Run", "The only core"});
    EXPECT_EQ(cores_in("playlists/Games v1.1.lpl"),
              (texts{AWKWARD_NAME + std::string(": DETECT"), "Zebra Run: " + core}));
    run(2);
    // The entry now has a core, so the second run needs no further choice.
    enter({"Run"});
    EXPECT_EQ(successor(), (texts{core, "--", zebra}));
}

TEST_F(Library, OneFileOfAnyKindCanBeScanned)
{
    // No installed core names this extension, yet a file that is picked by hand is looked up all
    // the same. 2.odd would match as well, but it was not picked.
    make_file("roms/1.odd", DIGITS);
    make_file("roms/2.odd", FOX);
    open_menu();
    enter({"Add Content", "Scan File", "1.odd"});
    finish_tasks();
    EXPECT_EQ(cores_in("playlists/Games v1.1.lpl"), texts{"Zebra Run: DETECT"});
}

TEST_F(Library, AScanThatCannotWriteItsCollectionSaysSo)
{
    const std::string game = make_file("roms/1.odd", DIGITS);
    // A file below this name turns the playlist's own path into a folder, so it cannot be opened
    // for writing. Unlike missing permissions, this also stops a privileged user.
    make_file("playlists/Games v1.1.lpl/in the way");
    open_menu();
    enter({"Add Content", "Scan File", "1.odd"});
    finish_tasks();
    EXPECT_EQ(message(), "Failed: Scanning '" + game + "'");
}

TEST_F(Library, ThePlaylistsCoreIsStoredInTheEntryThatWasStarted)
{
    const std::string core = install_core("only", "rom");
    // Entries without a label sort as empty ones, in their order, and are shown by their paths'
    // names among the others. The first one's path spells a row's label.
    make_file("quit_kestavane");
    make_file("playlists/mine.lpl", entry("quit_kestavane", "", "DETECT") +
                                        entry(make_file("z.rom"), "Zed", "DETECT") +
                                        entry(make_file("b.rom"), "", "DETECT") +
                                        entry(make_file("a.rom"), "Apple", "DETECT"));
    // The two lists are matched by position: other.lpl has DETECT and mine.lpl, the second name,
    // has the second core.
    open_menu("playlist_names = \"other.lpl;mine.lpl\"\nplaylist_cores = \"DETECT;" + core + "\"");
    enter({"Load Content", "Select From Collection", "mine.lpl"});
    // The rows are sorted by the texts on display, but the playlist by its labels.
    // "quit_kestavane" is thus the third row and the first entry, and a row's position cannot be
    // used as the entry's index.
    EXPECT_EQ(shown(), (texts{"Apple", "b", "quit_kestavane", "Zed"}));
    enter({"quit_kestavane", "Run"});
    EXPECT_EQ(successor(), (texts{core, "--", "quit_kestavane"}));
    // The two entries without a label come first. Only the started one has received the core; "b",
    // which has an empty label as well, must not be mistaken for it.
    EXPECT_EQ(cores_in("playlists/mine.lpl"),
              (texts{": " + core, ": DETECT", "Apple: DETECT", "Zed: DETECT"}));
}

TEST_F(Library, TheHistoryStartsTheChosenEntryUnlessItsFileIsGone)
{
    const std::string second = make_file("second.rom");
    // Each entry has a core of its own, so the program that is started tells which entry was
    // taken.
    const std::string history =
        make_file("history.lpl", entry(make_file("first.rom"), "", "/a") + entry(second, "", "/b") +
                                     entry("gone.rom", "Gone", "/c"));
    open_menu("content_history_path = " + history);
    enter({"Load Recent"});
    EXPECT_EQ(shown(), (texts{"first (Name)", "second (Name)", "Gone (Name)"}));
    enter({"Gone (Name)", "Run"});
    // Nothing may be executed for a file that does not exist, although the entry has a core.
    EXPECT_EQ(successor(), texts());

    // successor() has shut everything down, so the second half needs a new menu over the same
    // history.
    open_menu("content_history_path = " + history);
    enter({"Load Recent", "second (Name)", "Run"});
    EXPECT_EQ(successor(), (texts{"/b", "--", second}));
}

TEST_F(Library, AnEntryOfTheHistoryLeadsToItsOwnDatabase)
{
    // The game started with the program is in the open history, not yet in its file.
    const std::string history =
        make_file("history.lpl", make_file("a.rom") + "\nAlpha\n/a\nA\n\nGames v1.1.lpl\n" +
                                     make_file("b.rom") + "\nBeta\n/b\nB\n\nOther.lpl\n");
    // The running game goes to the front of the open history and moves Alpha to the second place.
    // In the file the second entry is still Beta, so looking the row up there would lead to
    // Other.lpl, which has no database.
    open_quick_menu("content_history_path = " + history);
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Load Recent"});
    ASSERT_EQ(shown().size(), 3u);
    enter({"Alpha (A)"});
    // The row "Alpha" appears because its sixth line names Games v1.1.lpl and a database of that
    // name exists.
    EXPECT_EQ(shown(), (texts{"Run", "Alpha"}));
}

TEST_F(Library, TheRunningGamesEntryOffersTheQuickMenu)
{
    make_file("roms/played.tst");
    open_menu();
    enter({"Load Content", "Select File", "played.tst"});
    run(3);
    press(KESTA_MENU_TOGGLE);
    ASSERT_TRUE(menu_is_open());
    EXPECT_EQ(selected(), "Resume Content");
    press(ZELTO_DEVICE_ID_JOYPAD_B);
    enter({"Load Recent", "played (Test Core)"});
    // The entry of the game that is already running offers to resume it, where another entry would
    // begin with "Run".
    EXPECT_EQ(shown().front(), "Resume Content");
}

TEST_F(Library, TheAssociationListsStayInStep)
{
    // The semicolon separates the names in the setting, so "b;c.lpl" cannot be stored there, and
    // the lists expected below do not have it.
    for (const char *name : {"a.lpl", "b;c.lpl", "d.lpl"})
        make_file(std::string("playlists/") + name);
    // There are two names but one core, so a.lpl starts without a partner. The gap has to be
    // filled with DETECT before d.lpl can be appended, or /new would fall to a.lpl.
    open_menu("playlist_names = \"old.lpl;a.lpl\"\nplaylist_cores = /old");
    enter({"Settings", "Playlists"});
    EXPECT_EQ(shown().back(), "d");
    menu_playlist_associate_core("d.lpl", "/new");
    // A playlist that is not among the names is not added by this call, and the lists stay as they
    // are.
    menu_playlist_associate_core("unlisted.lpl", "/none");
    EXPECT_EQ(settings().playlist_names, "old.lpl;a.lpl;d.lpl");
    EXPECT_EQ(settings().playlist_cores, "/old;DETECT;/new");

    // A core path of 4095 characters is too long to be stored. The pair is then dropped from both
    // lists, since removing one half would shift the partners of all that follow.
    menu_playlist_associate_core("a.lpl", std::string(4095, 'x'));
    EXPECT_EQ(settings().playlist_names, "old.lpl;d.lpl");
    EXPECT_EQ(settings().playlist_cores, "/old;/new");
}

TEST_F(Library, ARecordsLinesLeadToTheGamesThatShareThem)
{
    open_menu("menu_show_advanced_settings = true");
    enter({"Information", "Database Manager", "Games v1.1.rdb"});
    EXPECT_EQ(title(), "Database Selection - Games v1.1.rdb");
    // The order ignores case: sorted by bytes, the small "moon" would come after "Zebra Run".
    EXPECT_EQ(shown(), (texts{AWKWARD_NAME, "moon", "Zebra Run"}));

    enter({"Zebra Run"});
    EXPECT_EQ(title(), "Database Info  - Zebra Run");
    // The bar splits the developers into two rows, while the publisher with a bar in its name
    // stays in one.
    EXPECT_EQ(shown(), (texts{"Name: Zebra Run", "Publisher: Left|Right", "Developer: Acme",
                              "Developer: O'Brien [UK]", "Releasedate Year : 1994",
                              "Rumble supported: True", "CRC32: CBF43926"}));

    // Each row leads to the records that share its value. The publisher is searched for with its
    // bar, and O'Brien is found both as the only developer and as the second of two.
    const std::pair<const char *, texts> searches[] = {
        {"Publisher: Left|Right", {"Zebra Run"}},
        {"Releasedate Year : 1994", {"moon", "Zebra Run"}},
        {"Developer: O'Brien [UK]", {AWKWARD_NAME, "Zebra Run"}},
    };
    for (const auto &[line, games] : searches) {
        enter({line});
        EXPECT_EQ(shown(), games) << line;
        // Each result contains Zebra Run, so entering it brings back a screen that has the next
        // row to search for.
        enter({"Zebra Run"});
    }
    enter({"Developer: O'Brien [UK]"});
    EXPECT_EQ(title(), "Database Cursor List - Filter: Developer  - O'Brien [UK]");
    enter({AWKWARD_NAME});
    EXPECT_TRUE(holds(shown(), "Releasedate Year : 1995"));
}

TEST_F(Library, AFileChosenInASubfolderIsOpenedThere)
{
    // Playlist and database exist twice under the same name. Opening the upper one by mistake
    // would show "New" or the three records from SetUp instead of "Old".
    make_file("playlists/mine.lpl", entry("/new.rom", "New", "DETECT"));
    make_file("playlists/old/mine.lpl", entry("/old.rom", "Old", "DETECT"));
    test::write_database(make_file("databases/old/Games v1.1.rdb"),
                         {test::record({{"name", vmsgpack_dom_string("Old")}})});
    // The database is named relative to the databases folder, so the cursor has to include the
    // subfolder.
    make_file("cursors/old/all.dbc", "rdb = \"old/Games v1.1.rdb\"\nquery = \"{'name':'Old'}\"");
    for (const texts &way : {texts{"Load Content", "Select From Collection", "old", "mine.lpl"},
                             texts{"Information", "Database Manager", "old", "Games v1.1.rdb"},
                             texts{"Information", "Cursor Manager", "old", "all.dbc"}}) {
        open_menu();
        enter(way);
        EXPECT_EQ(shown(), texts{"Old"}) << way.back();
        stop();
    }
}

TEST_F(Library, ACursorShowsItsQueryAndAFailedOneCanBeLeft)
{
    // Without a query line this is the whole of "no query.dbc"; the other cursors append theirs to
    // it.
    const std::string database = "rdb = \"Games v1.1.rdb\"\n";
    make_file("cursors/1994.dbc", database + "query = \"{'releaseyear':1994}\"");
    make_file("cursors/no match.dbc", database + "query = \"{'releaseyear':1}\"");
    make_file("cursors/bad query.dbc", database + "query = \"{{\"");
    make_file("cursors/no query.dbc", database);
    make_file("cursors/no database.dbc", "rdb = gone.rdb\nquery = \"{}\"");
    open_menu();
    enter({"Information", "Cursor Manager"});
    // The four fail in different ways: a valid query without a match, one that cannot be parsed,
    // none at all, and a database that does not exist. One press of B must lead back to the
    // cursors each time, or the next name could not be entered.
    for (const char *failing :
         {"no match.dbc", "bad query.dbc", "no query.dbc", "no database.dbc"}) {
        enter({failing});
        EXPECT_FALSE(holds(shown(), "moon")) << failing;
        press(ZELTO_DEVICE_ID_JOYPAD_B);
    }
    // The working cursor comes last, to show that the failures before it left nothing behind.
    enter({"1994.dbc"});
    EXPECT_EQ(shown(), (texts{"moon", "Zebra Run"}));
}

} // namespace
