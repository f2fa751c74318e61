// The requests that the achievements service understands. All of this is for the main thread and
// logs its own failures, never with the password or the token.
#pragma once

#include "online/razorov/documents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How long the game may be kept waiting for the service, in microseconds.
constexpr int64_t RAZOROV_BUDGET = 5'000'000;

// Shows a text after those that are waiting, for long enough to read a sentence.
void razorov_show_notice(std::string_view text);

// What a login has earned. The token is sent to no other server and under no other name.
struct razorov_session_t {
    std::string server;
    std::string username;
    std::string token;
};

// ---- Requests that block. Those with a `budget` deduct their time from it.

// The game that has this digest, in hexadecimal; 0 when the service knows none or does not answer.
unsigned razorov_get_game_id(const std::string &digest);

// Logs in with the account in the settings, unless `session` has that account's token already.
// Tells the player about a failure.
bool razorov_login(razorov_session_t &session, int64_t &budget);

// The game's achievements, those that the player has earned marked as such if the service tells.
std::optional<razorov_sets_t> razorov_get_sets(const razorov_session_t &session, unsigned game_id,
                                               int64_t &budget);

// ---- Reports, sent in the background and repeated, ever more slowly, until they go through or the
// program ends.

void razorov_playing(const razorov_session_t &session, unsigned game_id);
void razorov_unlocker(const razorov_session_t &session, unsigned achievement_id, bool hardcore);
