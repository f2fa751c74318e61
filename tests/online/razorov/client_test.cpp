// The achievements client in a running frontend, against a service on loopback.
#include "menu/menu_displaylist.h"
#include "menu/menu_driver.h"
#include "online/razorov.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"
#include "support/http_server.h"
#include "support/menu_fixture.h"
#include "support/test_files.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr zelto_input_t BUTTON = input_bit(0);

// Address 0 is the test core's frame count, 0xC its buttons, and 0x10 the start of its save memory,
// which counts the frames with a button held.
constexpr char SETS[] = R"({"Achievements": [
    {"ID": 11, "Flags": 3, "MemAddr": "1=1", "Title": "Old", "Description": "Earned before"},
    {"ID": 12, "Flags": 3, "MemAddr": "0xH10>=2", "Title": "Twice", "Description": "Press twice"},
    {"ID": 13, "Flags": 5, "MemAddr": "0xMC=1", "Title": "Once", "Description": "Press once"}]})";

// With characters that would break a query, and too long for any fixed buffer once encoded.
const std::string PASSWORD = "hunter2 &" + std::string(22, '=');
// The 31 characters grow to 79: 13 for the start and three for each of the 22 equals signs.
const std::string ENCODED_PASSWORD =
    "hunter2%20%26" + string_replace_substring(std::string(22, '='), "=", "%3d");
const std::string USER = "&u=A.b%26%c3%a9";
const std::string TOKEN = "&t=s3cret%2b";

class Achievements : public MenuTest {
protected:
    // The frontend is stopped first so that its last log lines count too. Both texts are stems
    // that percent-encoding leaves alone, so a password or token is found in the log whether raw
    // or encoded.
    void TearDown() override
    {
        stop();
        EXPECT_FALSE(logged("hunter2"));
        EXPECT_FALSE(logged("s3cret"));
    }

    // Extra settings come last so that they can override the ones above, as "razorov_enable =
    // false" does.
    void start_game(const std::string &settings = "")
    {
        ASSERT_TRUE(start({"-v", "--log-file", "log", GAME},
                          "razorov_enable = true\nrazorov_username = \"A.b&é\"\n"
                          "razorov_password = \"" +
                              PASSWORD + "\"\n" + "razorov_server_url = \"" + server.url("/") +
                              "\"\n" + settings));
    }

    // The next requests of this kind get these replies, in place of the usual one.
    void reply_to(const std::string &kind, const std::vector<test::http_reply> &replies)
    {
        // The server's handler takes replies under the same lock. Equal keys in a multimap keep
        // their insertion order, so the replies go out in the order given.
        const std::lock_guard guard(lock_);
        for (const test::http_reply &reply : replies)
            scripted_.emplace(kind, reply);
    }

    // Matches the start of what follows PREFIX, so "login&u=other" narrows the kind to one account
    // and an empty kind gives all requests.
    texts queries(const std::string &kind = "") const
    {
        texts found;
        for (const std::string &target : server.requests()) {
            if (target.starts_with(PREFIX + kind))
                found.push_back(target.substr(PREFIX.size()));
        }
        return found;
    }

    static bool logged(const std::string &text)
    {
        return test::read_text("log").find(text) != std::string::npos;
    }

    // Gives up after 12,000 tries of 5 ms, a minute of sleep. A failed ASSERT leaves this function
    // but not the test that called it.
    static void await_log(const std::string &text)
    {
        for (int waited_ms = 0; waited_ms < 60'000 && !logged(text); waited_ms += 5)
            usleep(5000);
        ASSERT_TRUE(logged(text)) << text;
    }

    // All that waits to be shown, each text once.
    static texts messages()
    {
        texts waiting;
        while (!waiting.emplace_back(message()).empty())
            continue;
        waiting.pop_back();
        waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
        return waiting;
    }

    // The rows, an achievement's with its number.
    static std::string menu()
    {
        file_list_t list;
        menu_displaylist_info_t screen = {.list = &list};
        razorov_ctl(RAZOROV_CTL_POPULATE_MENU, &screen);
        std::string rows;
        // Rows without an achievement have type 0xFFFF; type 0x40001 gives 1. Empty rows leave
        // bare bars: "Unlocked:||Old0|" is a heading, an empty row and achievement 0.
        for (const item_file &row : list.list)
            rows += row.path + (row.type == 0xFFFF ? "" : std::to_string(row.type - 0x40000)) + "|";
        return string_replace_substring(rows, " Achievements", "");
    }

    static bool is_loaded() { return razorov_ctl(RAZOROV_CTL_TEST); }

private:
    inline static const std::string PREFIX = "/dorequest.php?r=";

    test::http_reply answer(const std::string &target)
    {
        const std::string kind = target.substr(PREFIX.size(), target.find('&') - PREFIX.size());
        const std::lock_guard guard(lock_);
        // Extracting the oldest entry uses it up, so the usual reply returns once the scripted
        // ones are spent.
        if (scripted_.contains(kind))
            return scripted_.extract(scripted_.lower_bound(kind)).mapped();

        // The 12 in the unlocks is a game's number that equals the ID of Twice; reading it as an
        // unlock would break the menus expected below.
        const std::map<std::string, std::string> usual = {
            {"gameid", R"({"GameID": 1234})"},
            {"login", R"({"Token": "s3cret+"})"},
            {"patch", SETS},
            {"unlocks", R"({"UserUnlocks": [11], "GameID": 12})"},
        };
        // Other kinds get a text with the token in it, so a client that logged replies as they
        // came would fail TearDown().
        return test::http_answer(usual.contains(kind) ? usual.at(kind) : "s3cret+ sent " + target);
    }

    std::mutex lock_;
    std::multimap<std::string, test::http_reply> scripted_;

protected:
    // Declared last, so destroyed first: its handler uses scripted_ and lock_, which must outlive
    // it.
    test::http_server server{[this](const std::string &target) { return answer(target); }};
};

TEST_F(Achievements, AreLoadedEarnedAndReportedOnce)
{
    start_game();
    // The save memory counts 1 after this frame, one short of Twice; the three frames below pass
    // 2, and the notice still comes once.
    run(1, BUTTON);
    EXPECT_EQ(menu(), "Unlocked:||Old0||Locked:||Twice1|");
    messages();
    run(3, BUTTON);
    EXPECT_EQ(messages(), (texts{"Twice", "Press twice"}));
    EXPECT_EQ(menu(), "Unlocked:||Old0|Twice1||Locked:||");

    config_get_ptr()->razorov.test_unofficial = true;
    config_get_ptr()->razorov.hardcore_mode_enable = true;
    EXPECT_EQ(menu(), "Unlocked:||Old0|Twice1||Locked:||Once2|");
    // The condition of Once was met in the earlier frames too, but earned nothing while
    // test_unofficial was off. Its report carries h=1 because hardcore mode came on after Twice
    // was earned with h=0.
    run(1, BUTTON);
    await_log("RAZOROV awarded achievement 13: ");

    const texts sent = queries();
    EXPECT_TRUE(sent.at(0).starts_with("gameid&m="));
    EXPECT_EQ(
        texts(sent.begin() + 1, sent.end()),
        (texts{"login" + USER + "&p=" + ENCODED_PASSWORD,
               "patch" + USER + "&g=1234&f=3&l=1" + TOKEN, "unlocks" + USER + TOKEN + "&g=1234&h=0",
               "postactivity" + USER + TOKEN + "&a=3&m=1234",
               "awardachievement" + USER + TOKEN + "&a=12&h=0",
               "awardachievement" + USER + TOKEN + "&a=13&h=1"}));
}

TEST_F(Achievements, TheTokenOutlastsTheGameButNotTheAccount)
{
    start_game();
    await_log("posted playing game 1234");
    ASSERT_TRUE(load(GAME));
    // The second load fetches the set again but does not log in again, as the token is kept; a new
    // user name asks for a fresh one.
    EXPECT_EQ(queries("patch").size(), 2u);
    EXPECT_EQ(queries("login").size(), 1u);

    config_get_ptr()->razorov.username = "other";
    zelto_game_info game = {.path = GAME};
    EXPECT_TRUE(razorov_ctl(RAZOROV_CTL_LOAD, &game));
    EXPECT_EQ(queries("login&u=other").size(), 1u);
}

TEST_F(Achievements, DescriptionsAreFoundByNumberUntilTheGameIsClosed)
{
    const auto description = [](size_t number) {
        // The stale text shows that a failed request also clears it: "none" is expected, not
        // "stalenone".
        razorov_ctx_desc_t request = {number, "stale"};
        const bool found = razorov_ctl(RAZOROV_CTL_GET_DESCRIPTION, &request);
        return request.s + (found ? "" : "none");
    };
    start_game();
    EXPECT_EQ(description(1), "Press twice");
    // Number 2 is found though test_unofficial is off: the numbers run through both lists, the
    // core one first.
    EXPECT_EQ(description(2), "Press once");
    EXPECT_EQ(description(3), "none");

    EXPECT_TRUE(razorov_ctl(RAZOROV_CTL_UNLOAD));
    EXPECT_FALSE(razorov_ctl(RAZOROV_CTL_UNLOAD));
    EXPECT_EQ(description(0), "none");
    EXPECT_EQ(menu(), "Unlocked:|||Locked:||");
}

TEST_F(Achievements, TheQuickMenuListsThemAndShowsTheirDescriptions)
{
    // The service's texts must not be taken for the menu's own labels.
    reply_to("patch",
             {test::http_answer(string_replace_substring(SETS, "Press twice", "quit_kestavane"))});
    start_game("lumo_show_start_screen = false");
    run();
    press(KESTA_MENU_TOGGLE);
    enter({"Quick Menu", "Achievement List"});
    const texts rows = {"Unlocked Achievements:", "", "Old",  "",
                        "Locked Achievements:",   "", "Twice"};
    EXPECT_EQ(shown(), rows);

    enter({"Twice"});
    // run() gives -1 when the frontend quits, so this shows that the description was displayed and
    // not obeyed as the quit label.
    EXPECT_GE(run(2), 0);
    EXPECT_EQ(menu_handle()->menu_state.msg, "quit_kestavane");
    press(ZELTO_DEVICE_ID_JOYPAD_A);
    run();
    EXPECT_EQ(shown(), rows);
    EXPECT_EQ(selected(), "Twice");
}

TEST_F(Achievements, AFailedReportIsRepeatedAndHoldsUpNeitherOthersNorTheExit)
{
    const test::http_reply refusal = test::http_answer("", 500);
    // Far more refusals than the test can use up, so the activity report keeps failing while the
    // award must still get through.
    reply_to("postactivity", std::vector(1000, refusal));
    reply_to("awardachievement", {refusal});
    start_game();
    run(2, BUTTON);
    await_log("RAZOROV awarded achievement 12: ");
    EXPECT_TRUE(logged("&a=12&h=0: ?\n"));
    EXPECT_TRUE(logged("RAZOROV error awarding achievement 12, will retry...\n"));

    stop();
    // One refused and one accepted. The activity report stays under ten tries, so the exit does
    // not wait for it to succeed.
    EXPECT_EQ(queries("awardachievement").size(), 2u);
    EXPECT_LT(queries("postactivity").size(), 10u);
}

TEST_F(Achievements, ASilentServiceDoesNotHoldUpTheExitForGood)
{
    reply_to("postactivity", {{.stalls = true}});
    start_game();
    // The request must have reached the server before stop(), or there would be no open reply to
    // give up on.
    while (queries("postactivity").empty())
        usleep(5000);
    stop();
}

TEST_F(Achievements, ALoadThatFailsSaysWhyAndLeavesNothing)
{
    start_game();
    auto &account = config_get_ptr()->razorov;
    const auto attempt = [] {
        messages();
        zelto_game_info game = {.path = GAME};
        EXPECT_FALSE(razorov_ctl(RAZOROV_CTL_LOAD, &game));
        EXPECT_FALSE(is_loaded());
        EXPECT_EQ(menu(), "Unlocked:|||Locked:||");
        texts notices = messages();
        std::ranges::sort(notices);
        return notices;
    };
    const std::string not_loaded = "Error loading achievements";

    // A good body with a failure status, an empty body, and SETS without its last brace: sizeof
    // counts the terminator, so minus 2 drops one character.
    for (const auto &reply : {test::http_answer(SETS, 503), test::http_answer(""),
                              test::http_answer(std::string(SETS, sizeof SETS - 2))}) {
        reply_to("patch", {reply});
        EXPECT_EQ(attempt(), texts{not_loaded});
    }

    reply_to("gameid", {test::http_answer(R"({"GameID": 0})"),
                        test::http_answer(R"({"GameID": "0000000000001234"})")});
    EXPECT_EQ(attempt(), texts{"This game doesn't feature achievements"});

    // The kept token belongs to the old name, so each attempt has to log in. Null, empty and
    // 32-character tokens all count as a failed login.
    account.username = "other";
    for (const auto &reply :
         {test::http_answer(R"({"Token": null})"), test::http_answer(R"({"Token": ""})"),
          test::http_answer("{\"Token\": \"" + std::string(32, 't') + "\"}"), test::http_reply{}}) {
        reply_to("login", {reply});
        EXPECT_EQ(attempt(), (texts{"Could not log in to the achievements service", not_loaded,
                                    "Please make sure your account information is correct"}));
    }

    account.password = "";
    EXPECT_EQ(attempt(),
              (texts{not_loaded, "Missing account information for the achievements service",
                     "Please fill in your account information in Settings"}));

    // Both failures below must come before the first request, so the count of gameid queries may
    // not move.
    const size_t asked = queries("gameid").size();
    test_core::behaviour.exposes_memory = false;
    EXPECT_EQ(attempt(), texts{"This core doesn't support achievements"});
    test_core::behaviour.exposes_memory = true;
    account.server_url = "";
    EXPECT_EQ(attempt(), texts{not_loaded});
    EXPECT_EQ(queries("gameid").size(), asked);
}

TEST_F(Achievements, WithoutTheListOfUnlocksAllCountAsLocked)
{
    reply_to("unlocks", {test::http_answer("", 500)});
    start_game();
    // Read before a frame is run, since Old's condition 1=1 would hold on the first one.
    EXPECT_EQ(menu(), "Unlocked:|||Locked:||Old0|Twice1|");
}

TEST_F(Achievements, NothingIsSentWhileTheyAreSwitchedOff)
{
    start_game("razorov_enable = false");
    EXPECT_FALSE(is_loaded());
    EXPECT_EQ(queries(), texts{});
}

TEST_F(Achievements, CheatsStopThemUntilAReset)
{
    start_game();
    // Switching cheats off again is not enough: the button is held for three frames and Twice
    // stays locked until the reset.
    for (bool cheating : {true, false})
        razorov_ctl(RAZOROV_CTL_APPLY_CHEATS, &cheating);
    run(3, BUTTON);
    EXPECT_EQ(menu(), "Unlocked:||Old0||Locked:||Twice1|");

    event_cmd_ctl(EVENT_CMD_RESET);
    run(3, BUTTON);
    EXPECT_EQ(menu(), "Unlocked:||Old0|Twice1||Locked:||");
}

TEST_F(Achievements, HardcoreModeRestartsTheGameWithoutRewind)
{
    const auto set_hardcore = [](bool on) {
        config_get_ptr()->razorov.hardcore_mode_enable = on;
        event_cmd_ctl(EVENT_CMD_RAZOROV_HARDCORE_MODE_TOGGLE);
    };
    start_game("rewind_enable = true");
    run(20);
    set_hardcore(true);
    EXPECT_EQ(messages(), texts{"Hardcore Mode Enabled: savestate & rewind were disabled."});
    run(5);
    run(3, input_bit(KESTA_REWIND));
    // 5 + 3 frames since the restart: the held rewind ran forwards, and the first 20 frames are
    // gone.
    EXPECT_EQ(machine().frame, 8u);

    set_hardcore(false);
    run(10);
    run(5, input_bit(KESTA_REWIND));
    // Counting went on from 8 to 18; with rewind still disabled it would now be 23.
    EXPECT_LT(machine().frame, 18u);
    EXPECT_GT(machine().frame, 8u);
}

} // namespace
