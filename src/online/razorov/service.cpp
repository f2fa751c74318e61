/*
 * Builds the service's requests, sends them over HTTP and picks the wanted values out of the
 * answers. Each request passes through `fetch`, the one place where the secret is encoded and
 * joined to the rest of the URL. Blocking calls made for a login share the caller's budget, so a
 * slow login leaves less time for the achievement sets. Reports go through `keep_trying` instead,
 * which puts them on the background worker and repeats them there. `razorov_login` must have
 * filled the session before the calls that take it as const, as they send its token unchecked.
 */
#include "online/razorov/service.h"

#include "online/net_http_special.h"
#include "runtime/config/settings.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/net/net_http.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <functional>

namespace {

// At 60 frames a second this is 5 seconds.
constexpr unsigned LONG_NOTICE_FRAMES = 300;
constexpr size_t MAX_TOKEN_LENGTH = 31;
constexpr size_t MAX_GAME_ID_LENGTH = 15;

constexpr int64_t FIRST_RETRY_PAUSE = 1'000'000;
constexpr int64_t LONGEST_RETRY_PAUSE = 64 * FIRST_RETRY_PAUSE;

// ---- Sending

// A URL in three pieces, so that it can be logged without the password or token in its middle.
struct request_t {
    // Sent as it stands, like `tail`, so whoever builds a request must encode any free text in
    // these two.
    std::string head;
    std::string secret = {}; // not yet encoded
    std::string tail = {};
};

std::string loggable(const request_t &request)
{
    return request.head + request.tail;
}

// A service may quote the request in its answer.
std::string loggable(std::string_view answer, const request_t &request)
{
    // The encoded form must go first. If the secret is "a%", its encoded form is "a%25", and
    // removing the plain form first would leave "25" behind.
    return string_replace_substring(
        string_replace_substring(answer, net_http_urlencode(request.secret), ""), request.secret,
        "");
}

std::string address_of(std::string_view server, const char *name)
{
    // The test counts as 1 or 0, so a single closing slash is dropped and the path below does not
    // begin with two.
    server.remove_suffix(server.ends_with('/'));
    return std::string(server) + "/dorequest.php?r=" + name;
}

std::string address_of(const razorov_session_t &session, const char *name)
{
    return address_of(session.server, name) + "&u=" + net_http_urlencode(session.username);
}

// The usual shape: the user, the token, and then the arguments.
request_t request_as(const razorov_session_t &session, const char *name, std::string arguments)
{
    // `arguments` follows the token directly and therefore has to begin with "&".
    return {address_of(session, name) + "&t=", session.token, std::move(arguments)};
}

const char *reason_for(net_http_get_result result)
{
    switch (result) {
    case NET_HTTP_GET_MALFORMED_URL:
        return "malformed url";
    case NET_HTTP_GET_CONNECT_ERROR:
        return "connect error";
    case NET_HTTP_GET_TIMEOUT:
        return "timeout";
    default:
        return "?";
    }
}

// Gives the answer, or nothing after any failure. The time spent comes off `budget`, so requests
// made in a row with the same variable share one allowance.
std::optional<std::string> fetch(const request_t &request, int64_t &budget)
{
    std::string answer;
    const net_http_get_result result = net_http_get(
        answer, request.head + net_http_urlencode(request.secret) + request.tail, &budget);
    if (result == NET_HTTP_GET_OK)
        return answer;

    KESTA_LOG("RAZOROV error getting %s: %s\n", loggable(request).c_str(), reason_for(result));
    KESTA_LOG("RAZOROV http result was (null)\n");
    return std::nullopt;
}

// With a budget of its own.
std::optional<std::string> fetch(const request_t &request)
{
    // Starts afresh on each call, so a repeated report gets the full time for each attempt.
    int64_t budget = RAZOROV_BUDGET;
    return fetch(request, budget);
}

// Runs `attempt` on the background worker until it succeeds. It must own all that it uses: by then
// the game may be closed and the settings changed.
void keep_trying(std::function<bool()> attempt, int64_t pause = 0)
{
    // The pauses run 0, 1,000,000, 2,000,000, 4,000,000 and so on up to 64,000,000, where they
    // stay. The clamp's lower bound is what gets the doubling away from 0. Each repeat is a new
    // job with a copy of `attempt`, so nothing here waits in a loop.
    kesta_main_async_job_add(
        [attempt = std::move(attempt), pause] {
            if (!attempt())
                keep_trying(attempt, std::clamp(2 * pause, FIRST_RETRY_PAUSE, LONGEST_RETRY_PAUSE));
        },
        pause);
}

// ---- Single requests

// Empty when the service gives none.
std::string get_token(const razorov_session_t &account, const std::string &password,
                      int64_t &budget)
{
    // A failed request becomes an empty answer, so that it ends in the same check as an answer
    // without a token.
    const std::string answer =
        fetch({address_of(account, "login") + "&p=", password}, budget).value_or("");
    const std::optional<razorov_value_t> token = razorov_get_value(answer, "Token");
    // Anything but a string of at most 31 characters counts as no token, and `razorov_login` takes
    // the empty result for a failed login.
    if (!token || !token->is_string || token->text.size() > MAX_TOKEN_LENGTH)
        return "";
    return std::string(token->text);
}

// A failure here is only logged. The sets are still usable, but achievements earned earlier may
// then remain active in them.
void deactivate_unlocked(razorov_sets_t &sets, const razorov_session_t &session, unsigned game_id,
                         int64_t &budget)
{
    const std::optional<std::string> answer =
        fetch(request_as(session, "unlocks", string_format("&g=%u&h=0", game_id)), budget);
    if (answer && razorov_deactivate_unlocks(sets, *answer))
        KESTA_LOG("RAZOROV deactivated unlocked achievements\n");
    else
        KESTA_LOG("RAZOROV error deactivating unlocked achievements\n");
}

// The result tells `keep_trying` whether to stop. Any answer that arrives counts as success, as
// its content is not examined.
bool post_activity(const request_t &request, unsigned game_id)
{
    if (!fetch(request)) {
        KESTA_LOG("RAZOROV error posting playing game %u activity, will retry\n", game_id);
        return false;
    }
    KESTA_LOG("RAZOROV posted playing game %u activity\n", game_id);
    return true;
}

bool post_award(const request_t &request, unsigned id)
{
    // Both the request and the answer are logged through `loggable`, since either may contain the
    // token.
    KESTA_LOG("RAZOROV awarding achievement %u: %s\n", id, loggable(request).c_str());
    const std::optional<std::string> answer = fetch(request);
    if (!answer) {
        KESTA_LOG("RAZOROV error awarding achievement %u, will retry...\n", id);
        return false;
    }
    KESTA_LOG("RAZOROV awarded achievement %u: %s\n", id, loggable(*answer, request).c_str());
    return true;
}

} // namespace

void razorov_show_notice(std::string_view text)
{
    runloop_msg_queue_push(text, 0, LONG_NOTICE_FRAMES, false);
}

// Needs no login: the server comes from the settings, and neither user name nor token is sent.
// Failed requests, missing or overlong values and texts that are not a number all end as 0.
unsigned razorov_get_game_id(const std::string &digest)
{
    KESTA_LOG("RAZOROV getting game id for hash %s\n", digest.c_str());
    const std::string answer =
        fetch({address_of(config_get_ptr()->razorov.server_url, "gameid") + "&m=" + digest})
            .value_or("");
    const std::optional<razorov_value_t> id = razorov_get_value(answer, "GameID");
    if (!id || id->text.size() > MAX_GAME_ID_LENGTH) {
        KESTA_LOG("RAZOROV error getting game_id\n");
        return 0;
    }
    KESTA_LOG("RAZOROV got game id %s\n", std::string(id->text).c_str());
    return string_to_integer<unsigned>(id->text).value_or(0);
}

bool razorov_login(razorov_session_t &session, int64_t &budget)
{
    const auto &account = config_get_ptr()->razorov;
    // Server and user name must both match the settings, as the token belongs to that pair. A
    // changed password alone does not cause a new login.
    if (!session.token.empty() && session.server == account.server_url &&
        session.username == account.username)
        return true;

    if (account.username.empty() || account.password.empty()) {
        razorov_show_notice("Missing account information for the achievements service");
        razorov_show_notice("Please fill in your account information in Settings");
        KESTA_LOG("RAZOROV username and/or password not informed\n");
        return false;
    }

    // Server and name are set first because `get_token` builds its address from them. The token is
    // emptied at the same time, so after a failure the session has none and the next call tries
    // again.
    session = {.server = account.server_url, .username = account.username, .token = ""};
    session.token = get_token(session, account.password, budget);
    if (session.token.empty()) {
        razorov_show_notice("Could not log in to the achievements service");
        razorov_show_notice("Please make sure your account information is correct");
        KESTA_LOG("RAZOROV error getting user token.\n");
        return false;
    }
    return true;
}

std::optional<razorov_sets_t> razorov_get_sets(const razorov_session_t &session, unsigned game_id,
                                               int64_t &budget)
{
    // The token closes this URL, so the whole query goes into `head` and `tail` stays empty.
    const std::optional<std::string> answer = fetch(
        {address_of(session, "patch") + string_format("&g=%u&f=3&l=1&t=", game_id), session.token},
        budget);
    if (!answer) {
        KESTA_LOG("RAZOROV error getting achievements for game id %u\n", game_id);
        return std::nullopt;
    }
    KESTA_LOG("RAZOROV got achievements for game id %u\n", game_id);

    std::optional<razorov_sets_t> sets = razorov_parse_sets(*answer);
    // Asked only once the sets could be parsed, and paid for from what the first request left of
    // the budget.
    if (sets)
        deactivate_unlocked(*sets, session, game_id, budget);
    return sets;
}

void razorov_playing(const razorov_session_t &session, unsigned game_id)
{
    // The request is built at once and copied into the job, so a later change of the session does
    // not affect its repeats.
    const request_t request =
        request_as(session, "postactivity", string_format("&a=3&m=%u", game_id));
    keep_trying([request, game_id] { return post_activity(request, game_id); });
}

void razorov_unlocker(const razorov_session_t &session, unsigned achievement_id, bool hardcore)
{
    // `hardcore` is sent as 1 or 0.
    const request_t request = request_as(session, "awardachievement",
                                         string_format("&a=%u&h=%d", achievement_id, hardcore));
    keep_trying([request, achievement_id] { return post_award(request, achievement_id); });
}
